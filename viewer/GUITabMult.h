#pragma once
#include "viewer/PaneViewBase.h"

namespace kelview {

// The view of the eight multi-camera layouts: 1, 4, 9 or 16 panes in the 800 x 600 (838) or the
// 1024 x 748 (839) window. The 16-pane layouts have no arrows and no cycling. UI thread only.
class CGUITabMult : public CPaneViewBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 783;
    static constexpr int kFirstCell = 1952;

    // `cameras` is "1", "4", "9" or "16".
    CGUITabMult(Send send, ViewerState* state, const SlotMap* slotMap, int layoutId, QSize size,
                const std::string& cameras, QWidget* parent);
};

}  // namespace kelview
