/*
 * Computes the ViewPlan of a grid view, from which the CPaneView base builds the controls. The
 * skin id chooses between two window sizes and the pane count chooses the grid; PaneGridOf
 * supplies pane corners and button columns for that pair. Button ids are counted up from a base
 * number per service, and the tooltip ranges repeat those numbers. The 16-pane grid has no cycling
 * controls, and the 1-pane grid swaps its arrows.
 */
#include "ui/views/GUITabMult.h"

#include "ui/hub/HubMessages.h"
#include "ui/views/PaneGrid.h"

namespace {
constexpr int kMenuId = 1951, kHelpId = 1946, kMinimizeId = 1944, kViewModeId = 1945, kExitId = 1943;
constexpr int kNextId = 1947, kPreviousId = 1950, kTourStartId = 1948, kTourStopId = 1949;
constexpr int kSkin1024 = 839;

// Control ids of pane k's buttons, in the order of CPaneView::PaneButton.
void PaneButtonIds(int k, int (&ids)[CPaneView::kPaneButtonCount]) {
    // Valid for k from 0 to 15. Each service has its own block of 16 ids, so pane 15 starts
    // recording with 51491, the last id of the matching tooltip range in MakePlan.
    ids[CPaneView::kRecordStart] = 51476 + k;
    ids[CPaneView::kRecordStop] = 51492 + k;
    ids[CPaneView::kAlertStart] = 31491 + k;
    ids[CPaneView::kAlertStop] = 31508 + k;
    ids[CPaneView::kMonitorStart] = 21507 + k;
    // The template numbers these two the other way round.
    ids[CPaneView::kMonitorStop] = k == 8 ? 21532 : k == 9 ? 21531 : 21523 + k;
    ids[CPaneView::kSnapshot] = 1927 + k;
}

// Both ends are included: 1927 to 1942 adds 16 entries.
void AddRange(std::vector<std::pair<int, const char*>>& tips, int first, int last, const char* text) {
    for (int id = first; id <= last; ++id) tips.emplace_back(id, text);
}
}  // namespace

CGUITabMult::CGUITabMult(const HubLink& hub, const LayoutRow& layout, QWidget* parent)
    : CPaneView(hub, layout, parent) {
    Build(MakePlan());
}

CPaneView::ViewPlan CGUITabMult::MakePlan() const {
    // A skin other than 839 is laid out as the 800 pixel window.
    const bool wide = m_layout.skinId == kSkin1024;
    const PaneGrid& grid = PaneGridOf(wide ? kSkin1024 : 838, m_layout.paneCount);
    const bool small = grid.panes >= 9;  // smaller buttons in the 9- and 16-camera grids
    ViewPlan plan;
    plan.templateId = 783;
    plan.panesInUse = grid.panes;
    plan.pendingHidesStop = true;
    // Sixteen panes are planned whatever the grid. Those past grid.panes get ids but keep a
    // default rectangle and origin, and the test below also keeps the grid's vectors from being
    // read past their used part.
    for (int k = 0; k < 16; ++k) {
        PanePlan pane;
        pane.paneId = 1952 + k;
        PaneButtonIds(k, pane.buttonIds);
        if (k < grid.panes) {
            pane.rect = QRect(grid.paneCorners[static_cast<size_t>(k)], grid.paneSize);
            pane.buttonOrigin = grid.columnOrigins[static_cast<size_t>(k)];
        }
        // Places run downwards: in a 9-pane grid they lie 0, 28, 56 and 84 pixels below the
        // origin, in a 4-pane grid 0, 42, 84 and 126.
        pane.buttonStep = QPoint(0, small ? 28 : 42);
        pane.buttonSize = small ? QSize(22, 18) : QSize(33, 27);
        for (int place = 0; place < 4; ++place)
            pane.countdown[place] = pane.buttonOrigin + pane.buttonStep * place;
        plan.panes.push_back(pane);
    }

    // Takes the two window sizes side by side, so a moved button needs both rectangles changed.
    auto rect = [wide](QRect at800, QRect at1024) { return wide ? at1024 : at800; };
    // With 16 panes the arrows and tour buttons get empty rectangles, but stay in the plan with
    // their ids.
    const bool tour = grid.panes != 16;
    // In the 1-camera grids the two arrows trade places (and so what the left one does).
    const bool single = grid.panes == 1;
    const QRect left = tour ? rect({150, 548, 40, 25}, {200, 720, 40, 25}) : QRect();
    const QRect right = tour ? rect({225, 548, 35, 25}, {275, 720, 35, 25}) : QRect();
    const QRect tourRect = tour ? rect({190, 548, 35, 25}, {240, 720, 35, 25}) : QRect();
    // The arrow pictures belong to the place, not to the command: the left button has 854 and 855
    // whether it is next or previous. The two tour buttons share one rectangle.
    plan.frameButtons = {
        {kMenuId, rect({45, 553, 48, 16}, {65, 721, 48, 16}), {339, 339, 338, 0}},
        {kHelpId, rect({250, 8, 73, 19}, {390, 0, 73, 19}), {332, 432, 333, 0}},
        {kMinimizeId, rect({324, 8, 73, 19}, {464, 0, 73, 19}), {334, 433, 335, 0}},
        {kViewModeId, rect({398, 8, 74, 19}, {538, 0, 74, 19}), {330, 434, 331, 0}},
        {kExitId, rect({473, 8, 78, 19}, {613, 0, 78, 19}), {336, 431, 337, 0}},
        {single ? kPreviousId : kNextId, left, {854, 855, 855, 860}},
        {single ? kNextId : kPreviousId, right, {856, 857, 857, 861}},
        {kTourStartId, tourRect, {858, 858, 858, 0}},
        {kTourStopId, tourRect, {859, 859, 859, 0}},
    };
    plan.frameCommands = {
        {kExitId, {UWM_EXIT_APP, m_layout.viewNumber}},
        {kHelpId, {UWM_SHOW_HELP, 0}},
        {kMinimizeId, {UWM_MINIMIZE, 0}},
        {kViewModeId, {UWM_SELECT_VIEW, 0}},
        {kNextId, {UWM_NEXT_CAMERA, 0}},
        {kPreviousId, {UWM_PREV_CAMERA, 0}},
    };
    // These ranges must match the numbers in PaneButtonIds; an id outside them would have no
    // tooltip.
    AddRange(plan.toolTips, 51476, 51491, "Start the video record");
    AddRange(plan.toolTips, 21507, 21522, "Start the Remote Video Monitoring for the camera");
    AddRange(plan.toolTips, 31491, 31506, "Start the alert service of the camera");
    AddRange(plan.toolTips, 51492, 51507, "Stop the video record");
    AddRange(plan.toolTips, 21523, 21538, "Stop the Remote Video Monitoring for the camera");
    AddRange(plan.toolTips, 31508, 31523, "Stop the alert service for the camera");
    AddRange(plan.toolTips, 1927, 1942, "Snap the shot of the camera");
    plan.toolTips.insert(plan.toolTips.end(), {{kMenuId, "System Menu"},
                                               {kExitId, "Exit"},
                                               {kMinimizeId, "Minimize"},
                                               {kViewModeId, "View Mode"},
                                               {kHelpId, "Help"},
                                               {kTourStartId, "Start cycling"},
                                               {kTourStopId, "Stop cycling"}});
    plan.systemMenuId = kMenuId;
    plan.tourStartId = kTourStartId;
    plan.tourStopId = kTourStopId;
    plan.arrowIds[0] = kNextId;
    plan.arrowIds[1] = kPreviousId;
    plan.cycleCountdown = wide ? QPoint(24, 35) : grid.panes == 9 ? QPoint(1, 35) : QPoint(2, 35);
    plan.tourAtStart = tour ? TourAtStart::Keep : TourAtStart::Off;
    return plan;
}
