/*
 * Builds the horizontal and vertical strip views of three or four camera panes from constant
 * tables. The constructor turns the layout id into a Strip, which picks the column of the
 * per-layout tables, and hands the resulting panes and command buttons to CPaneViewBase. Controls
 * are added first, their ids are then tied to connecting and cycling, and the state is applied
 * last. Reordering Strip without the tables would still compile but mix up the layouts.
 */
#include "viewer/GUITab34VH.h"

#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/views/StripLayout.h"

namespace kelview {
namespace {
// The braces in kBar fill these by position, so pressed comes before hover there: {663, 664, 662,
// 0} has 664 pressed and 662 hover.
struct Pictures {
    int normal, pressed, hover, disabled;
};
// One command button in all four layouts; rect and pictures are both indexed by Strip. 1546 and
// 1547 have equal rectangles in every column, so the two overlap and must be moved together.
struct Bar {
    int id;
    QRect rect[4];  // "4h", "4v", "3h", "3v"
    Pictures pictures[4];
    const char* tip;
};
// Command buttons by layout, in the order "4h", "4v", "3h", "3v".
const Bar kBar[] = {
    {1795,
     {{40, 164, 42, 15}, {1, 530, 46, 18}, {21, 292, 45, 18}, {2, 439, 46, 18}},
     {{644, 645, 645, 0}, {640, 641, 641, 0}, {646, 647, 647, 0}, {642, 643, 643, 0}},
     "System Menu"},
    {1521,
     {{444, -1, 79, 17}, {124, 1, 39, 20}, {423, -4, 80, 29}, {125, 3, 39, 20}},
     {{663, 664, 662, 0}, {676, 677, 675, 0}, {649, 650, 648, 0}, {676, 677, 675, 0}},
     "Exit"},
    {1522,
     {{221, -1, 73, 17}, {2, 1, 38, 20}, {193, -4, 78, 29}, {3, 3, 38, 20}},
     {{666, 667, 665, 0}, {679, 681, 678, 0}, {653, 654, 651, 0}, {679, 681, 678, 0}},
     "Help"},
    {1524,
     {{372, -1, 72, 17}, {84, 1, 40, 20}, {350, -4, 73, 29}, {85, 3, 40, 20}},
     {{673, 674, 672, 0}, {686, 687, 685, 0}, {660, 661, 659, 0}, {686, 687, 685, 0}},
     "View Mode"},
    {1523,
     {{294, -1, 78, 17}, {40, 1, 44, 20}, {271, -4, 79, 29}, {41, 3, 44, 20}},
     {{670, 671, 669, 0}, {683, 684, 682, 0}, {657, 658, 655, 0}, {683, 684, 682, 0}},
     "Minimize"},
    {1529,
     {{176, 163, 35, 16}, {52, 526, 40, 25}, {93, 288, 37, 21}, {53, 438, 40, 20}},
     {{729, 730, 730, 865}, {726, 728, 728, 873}, {747, 748, 748, 871}, {739, 740, 740, 874}},
     "View the previous camera"},  // the tooltips follow the layout's commands
    {1528,
     {{101, 163, 40, 16}, {127, 526, 35, 25}, {168, 288, 35, 21}, {128, 438, 35, 20}},
     {{731, 727, 727, 864}, {724, 725, 725, 872}, {749, 750, 750, 863}, {741, 742, 742, 875}},
     "View the next camera"},
    {1546,
     {{141, 163, 35, 16}, {92, 526, 35, 25}, {130, 288, 38, 21}, {93, 438, 35, 20}},
     {{732, 733, 733, 0}, {720, 721, 721, 0}, {751, 752, 752, 0}, {743, 830, 830, 0}},
     "Start cycling"},
    {1547,
     {{141, 163, 35, 16}, {92, 526, 35, 25}, {130, 288, 38, 21}, {93, 438, 35, 20}},
     {{756, 735, 735, 0}, {722, 723, 723, 0}, {757, 758, 758, 0}, {745, 830, 830, 0}},
     "Stop cycling"},
};

// Pane geometry of one layout: arrays are indexed by pane, and the sizes are shared by all its
// panes.
struct PaneRow {
    QSize button;
    QPoint record[4], snapshot[4];
    QSize cellSize;
    QPoint cell[4];
};
// Rows are in Strip order. The three-pane rows leave the fourth points out, which makes them (0,
// 0); the constructor's loop must stop before them.
const PaneRow kPanes[4] = {
    {{22, 18},
     {{17, 145}, {211, 145}, {391, 145}, {571, 145}},
     {{97, 145}, {291, 145}, {471, 145}, {651, 145}},
     {180, 122},
     {{1, 22}, {181, 22}, {361, 22}, {541, 22}}},
    {{19, 15},
     {{34, 135}, {34, 257}, {34, 379}, {34, 501}},
     {{96, 135}, {96, 257}, {96, 379}, {96, 501}},
     {160, 106},
     {{2, 28}, {2, 150}, {2, 272}, {2, 394}}},
    {{22, 18},
     {{43, 267}, {278, 267}, {503, 267}},
     {{123, 267}, {358, 267}, {583, 267}},
     {232, 218},
     {{6, 44}, {238, 44}, {470, 44}}},
    {{17, 14},
     {{35, 144}, {35, 277}, {35, 410}},
     {{97, 144}, {97, 277}, {97, 410}},
     {160, 113},
     {{2, 28}, {2, 162}, {2, 296}}},
};
// These three are indexed by pane, not by layout. The fourth pane's ids do not continue the run,
// so an id cannot be computed from the pane number.
const int kStart[4] = {1518, 1519, 1520, 1532};
const int kStop[4] = {1535, 1536, 1538, 1545};
const int kSnap[4] = {1525, 1526, 1527, 1533};
// From here on the index is the Strip again.
const QPoint kCountdown[4] = {{0, 145}, {7, 502}, {20, 28}, {4, 409}};
const QPoint kOrigin[4] = {{19, 10}, {18, 9}, {22, 8}, {17, 10}};
const int kViewNumber[4] = {5, 4, 3, 2};
}  // namespace

CGUITab34VH::CGUITab34VH(Send send, ViewerState* state, const SlotMap* slotMap, int layoutId, QSize size,
                         QWidget* parent)
    : CPaneViewBase(std::move(send), state, slotMap, false, layoutId, size, parent) {
    // Any id other than 637, 638 and 639 ends up as k3h, with three panes.
    const Strip l = StripOf(layoutId);
    const bool four = l == k4h || l == k4v;
    const PaneRow& row = kPanes[l];
    std::vector<PanePlace> panes;
    // Start and stop share the record rectangle. For layout 637, pane 1 gets the cell (2, 162) of
    // 160 x 113 and the record button (35, 277) of 17 x 14.
    for (int k = 0; k < (four ? 4 : 3); ++k)
        panes.push_back({kCells[k], kStart[k], kStop[k], kSnap[k], QRect(row.cell[k], row.cellSize),
                         QRect(row.record[k], row.button), QRect(row.snapshot[k], row.button)});
    AddPanes(panes, "Snap the camera shot");

    // In "4h" the left arrow is 1528 and steps forward; elsewhere 1529 is the left one.
    const uint32_t left1528 = l == k4h ? UWM_NEXT_CAMERA : UWM_PREV_CAMERA;
    const uint32_t left1529 = l == k4h ? UWM_PREV_CAMERA : UWM_NEXT_CAMERA;
    std::vector<BarButton> bar;
    for (const Bar& b : kBar) {
        const Pictures& p = b.pictures[l];
        uint32_t message = 0;
        int64_t lParam = 0;
        // Ids without a case, 1795, 1546 and 1547, keep message 0 and lParam 0.
        switch (b.id) {
            case 1521:
                message = UWM_EXIT_APP;
                // Only this lParam varies with the layout: 639 is k4v and sends 4.
                lParam = kViewNumber[l];
                break;
            case 1522:
                message = UWM_SHOW_HELP;
                lParam = 638;
                break;
            case 1523:
                message = UWM_MINIMIZE;
                lParam = 638;
                break;
            case 1524:
                message = UWM_VIEWER_SELECT_VIEW;
                break;
            case 1528:
                message = left1528;
                break;
            case 1529:
                message = left1529;
                break;
            default:
                break;
        }
        bar.push_back({b.id, b.rect[l], p.normal, p.pressed, p.hover, p.disabled, b.tip, message, lParam});
    }
    // The connect pair exists in the horizontal strips only.
    const QRect connectRect = l == k4h ? QRect(231, 163, 50, 17) : QRect(213, 292, 50, 17);
    // Both buttons take the same rectangle. The vertical strips compute one too but never use it.
    if (l == k4h || l == k3h) {
        bar.push_back(
            {2022, connectRect, 1005, 1006, 1005, 0, "Connect with the remote lookwright", UWM_CONNECT, 636});
        bar.push_back({2023, connectRect, 1004, 1007, 1004, 0, "Disconnect from the remote lookwright",
                       UWM_DISCONNECT, 636});
    }
    AddBar(bar);
    // Must keep the same condition as the block that adds 2022 and 2023, or it would name buttons
    // this view does not have.
    if (l == k4h || l == k3h) SetConnectButtons(2022, 2023);
    SetCycleButtons(1546, 1547, 1528, 1529);
    BuildMenus(636);
    SetCountdownPos(kCountdown[l]);
    SetBackgroundOrigin(kOrigin[l]);
    // A new view restarts the cycling period when cycling is on.
    SetCycling(state->cycling);
    RefreshButtons();
}

}  // namespace kelview
