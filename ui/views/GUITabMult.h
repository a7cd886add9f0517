#pragma once
#include "ui/views/PaneView.h"

// The multi view of the "mult800" and "mult1024" layouts: 1, 4, 9 or 16 panes in a square grid.
class CGUITabMult : public CPaneView {
    Q_OBJECT
public:
    CGUITabMult(const HubLink& hub, const LayoutRow& layout, QWidget* parent);

protected:
    QRect PaneRect(int pane) const override;
    int ExitViewNumber() const override { return m_layout.viewNumber; }
};
