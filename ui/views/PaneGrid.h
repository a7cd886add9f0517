#pragma once
#include <QPoint>
#include <QSize>
#include <vector>

// Where the panes of a multi-camera layout stand in its skin, the same in both programs' views: the
// pane size, each pane's corner and the corner of its column of buttons, pane order.
struct PaneGrid {
    int skinId;  // 838 (800 wide) or 839 (1024 wide)
    int panes;   // 1, 4, 9 or 16
    QSize paneSize;
    std::vector<QPoint> paneCorners;
    std::vector<QPoint> columnOrigins;
};

// The grid of `panes` panes in the skin `skinId`; an unknown count gives the four-pane grid of the
// skin (of 838 for an unknown skin).
const PaneGrid& PaneGridOf(int skinId, int panes);
