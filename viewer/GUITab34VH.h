#pragma once
#include "viewer/PaneViewBase.h"

namespace kelview {

// The view of the four strip layouts: "3v" (637), "3h" (636), "4v" (639) and "4h" (638), three or
// four panes in a column or a row. UI thread only.
class CGUITab34VH : public CPaneViewBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 785;
    // Picture cells in pane order.
    static constexpr int kCells[4] = {1511, 1510, 1509, 1488};

    CGUITab34VH(Send send, ViewerState* state, const SlotMap* slotMap, int layoutId, QSize size,
                QWidget* parent);
};

}  // namespace kelview
