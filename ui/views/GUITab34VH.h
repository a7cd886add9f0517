#pragma once
#include "ui/views/PaneView.h"

// The split view of the strip layouts "4h", "4v", "3h" and "3v": three or four panes side by side
// or stacked, each with a row of four service places under it.
class CGUITab34VH : public CPaneView {
    Q_OBJECT
public:
    CGUITab34VH(const HubLink& hub, const LayoutRow& layout, QWidget* parent);

private:
    ViewPlan MakePlan() const;
};
