#pragma once
#include "ui/views/PaneView.h"

// The split view of the "3v", "3h", "4v" and "4h" layouts: three or four panes in a row or column.
class CGUITab34VH : public CPaneView {
    Q_OBJECT
public:
    CGUITab34VH(const HubLink& hub, const LayoutRow& layout, QWidget* parent);

protected:
    QRect PaneRect(int pane) const override;
    int FilledPanes() const override { return m_layout.skinId == 638 || m_layout.skinId == 639 ? 4 : 3; }
    int ExitViewNumber() const override { return m_layout.viewNumber; }
};
