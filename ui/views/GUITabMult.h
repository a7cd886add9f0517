#pragma once
#include "ui/views/PaneView.h"

// The multi view of the grid layouts: 1, 4, 9 or 16 panes in a window of 800 x 600 (background 838)
// or 1024 x 748 (839), each pane with a column of four service places at its right edge.
class CGUITabMult : public CPaneView {
    Q_OBJECT
public:
    CGUITabMult(const HubLink& hub, const LayoutRow& layout, QWidget* parent);

private:
    ViewPlan MakePlan() const;
};
