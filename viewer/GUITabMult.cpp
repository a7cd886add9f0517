#include "viewer/GUITabMult.h"

#include "ui/views/PaneGrid.h"

namespace kelview {
namespace {
int ViewNumber(int n, bool large) {
    switch (n) {
        case 1:
            return large ? 13 : 12;
        case 9:
            return large ? 10 : 7;
        case 16:
            return large ? 11 : 8;
        default:
            return large ? 9 : 6;
    }
}
}  // namespace

CGUITabMult::CGUITabMult(Send send, ViewerState* state, const SlotMap* slotMap, int layoutId, QSize size,
                         const std::string& cameras, QWidget* parent)
    : CPaneViewBase(std::move(send), state, slotMap, true, layoutId, size, parent) {
    const bool large = layoutId == 839;
    const int n = cameras == "1" ? 1 : cameras == "9" ? 9 : cameras == "16" ? 16 : 4;
    const PaneGrid& grid = PaneGridOf(large ? 839 : 838, n);
    const QSize button = n <= 4 ? QSize(33, 27) : QSize(22, 18);
    const int below = n <= 4 ? 84 : 56;
    std::vector<PanePlace> panes;
    for (int k = 0; k < n; ++k) {
        const QPoint record = grid.columnOrigins[static_cast<size_t>(k)];
        panes.push_back({kFirstCell + k, 51476 + k, 51492 + k, 1927 + k,
                         QRect(grid.paneCorners[static_cast<size_t>(k)], grid.paneSize),
                         QRect(record, button), QRect(record + QPoint(0, below), button)});
    }
    AddPanes(panes, "Snap the shot of the camera");

    auto place = [&](QPoint p838, QPoint p839, QSize size) { return QRect(large ? p839 : p838, size); };
    // In the one-camera layouts the forward and back buttons change places.
    const QPoint arrow40 = large ? QPoint(200, 720) : QPoint(150, 548);
    const QPoint arrow35 = large ? QPoint(275, 720) : QPoint(225, 548);
    const bool one = n == 1;
    std::vector<BarButton> bar = {
        {1951, place({45, 553}, {65, 721}, {48, 16}), 339, 339, 338, 0, "System Menu", 0, 0},
        {2023, place({300, 552}, {400, 724}, {50, 17}), 1005, 1006, 1005, 0,
         "Connect with the remote lookwright", UWM_CONNECT, 636},
        {2024, place({300, 552}, {400, 724}, {50, 17}), 1004, 1007, 1004, 0,
         "Disconnect from the remote lookwright", UWM_DISCONNECT, 636},
        {1946, place({250, 8}, {390, 0}, {73, 19}), 332, 432, 333, 0, "Help", UWM_SHOW_HELP, 0},
        {1944, place({324, 8}, {464, 0}, {73, 19}), 334, 433, 335, 0, "Minimize", UWM_MINIMIZE, 0},
        {1945, place({398, 8}, {538, 0}, {74, 19}), 330, 434, 331, 0, "View Mode", UWM_VIEWER_SELECT_VIEW, 0},
        {1943, place({473, 8}, {613, 0}, {78, 19}), 336, 431, 337, 0, "Exit", UWM_EXIT_APP,
         ViewNumber(n, large)},
    };
    if (n != 16) {
        const QRect wide(one ? arrow35 : arrow40, one ? QSize(35, 25) : QSize(40, 25));
        const QRect narrow(one ? arrow40 : arrow35, one ? QSize(40, 25) : QSize(35, 25));
        const QPoint cycle = large ? QPoint(240, 720) : QPoint(190, 548);
        bar.push_back({1947, wide, one ? 856 : 854, one ? 857 : 855, one ? 857 : 855, one ? 861 : 860,
                       "View the next camera", UWM_NEXT_CAMERA, 0});
        bar.push_back({1950, narrow, one ? 854 : 856, one ? 855 : 857, one ? 855 : 857, one ? 860 : 861,
                       "View the previous camera", UWM_PREV_CAMERA, 0});
        bar.push_back({1948, QRect(cycle, QSize(35, 25)), 858, 858, 858, 0, "Start cycling", 0, 0});
        bar.push_back({1949, QRect(cycle, QSize(35, 25)), 859, 859, 859, 0, "Stop cycling", 0, 0});
        SetCycleButtons(1948, 1949, 1947, 1950);
    }
    AddBar(bar);
    SetConnectButtons(2023, 2024);
    BuildMenus(838);
    SetCountdownPos(large ? QPoint(24, 35) : n == 9 ? QPoint(1, 35) : QPoint(2, 35));
    SetBackgroundOrigin(large ? QPoint(0, 0) : QPoint(26, 0));
    // A 16-camera layout switches cycling off; the others keep it without restarting its period.
    if (n == 16) state->cycling = false;
    ShowCycling(state->cycling);
    RefreshButtons();
}

}  // namespace kelview
