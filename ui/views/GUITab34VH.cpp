/*
 * Turns fixed tables into a ViewPlan, from which the CPaneView base builds the view. The layout's
 * skin id is mapped to a Strip, and that one index picks the geometry, the places and pictures of
 * the frame buttons and a few differences in behaviour. Control ids stay the same in the four
 * strips. Presses are not handled here: the plan only pairs ids with hub messages.
 */
#include "ui/views/GUITab34VH.h"

#include "ui/hub/HubMessages.h"
#include "ui/views/StripLayout.h"

namespace {
// Place and pictures of one frame button in one strip. Rows that give three pictures leave the
// fourth 0 by aggregate initialisation, which means no disabled picture.
struct Placed {
    int x, y, w, h;
    int pictures[4];  // normal, pressed, hover, disabled (0: none)
};
// The entries of `at` are indexed by Strip, so their order must be that of the enum.
struct FrameRow {
    int id;
    Placed at[kStrips];
};
constexpr int kMenuId = 1795, kHelpId = 1522, kMinimizeId = 1523, kViewModeId = 1524, kExitId = 1521;
constexpr int kArrow1528 = 1528, kArrow1529 = 1529, kTourStartId = 1546, kTourStopId = 1547;

// The tour start and stop buttons have the same rectangle in each strip, so the two must not be
// visible together. The arrows are the rows with a disabled picture.
constexpr FrameRow kFrameButtons[] = {
    {kMenuId,
     {{40, 164, 42, 15, {644, 645, 645}},
      {1, 530, 46, 18, {640, 641, 641}},
      {21, 292, 45, 18, {646, 647, 647}},
      {2, 439, 46, 18, {642, 643, 643}}}},
    {kHelpId,
     {{221, -1, 73, 17, {666, 667, 665}},
      {2, 1, 38, 20, {679, 681, 678}},
      {193, -4, 78, 29, {653, 654, 651}},
      {3, 3, 38, 20, {679, 681, 678}}}},
    {kMinimizeId,
     {{294, -1, 78, 17, {670, 671, 669}},
      {40, 1, 44, 20, {683, 684, 682}},
      {271, -4, 79, 29, {657, 658, 655}},
      {41, 3, 44, 20, {683, 684, 682}}}},
    {kViewModeId,
     {{372, -1, 72, 17, {673, 674, 672}},
      {84, 1, 40, 20, {686, 687, 685}},
      {350, -4, 73, 29, {660, 661, 659}},
      {85, 3, 40, 20, {686, 687, 685}}}},
    {kExitId,
     {{444, -1, 79, 17, {663, 664, 662}},
      {124, 1, 39, 20, {676, 677, 675}},
      {423, -4, 80, 29, {649, 650, 648}},
      {125, 3, 39, 20, {676, 677, 675}}}},
    {kArrow1528,
     {{101, 163, 40, 16, {731, 727, 727, 864}},
      {127, 526, 35, 25, {724, 725, 725, 872}},
      {168, 288, 35, 21, {749, 750, 750, 863}},
      {128, 438, 35, 20, {741, 742, 742, 875}}}},
    {kArrow1529,
     {{176, 163, 35, 16, {729, 730, 730, 865}},
      {52, 526, 40, 25, {726, 728, 728, 873}},
      {93, 288, 37, 21, {747, 748, 748, 871}},
      {53, 438, 40, 20, {739, 740, 740, 874}}}},
    {kTourStartId,
     {{141, 163, 35, 16, {732, 733, 733}},
      {92, 526, 35, 25, {720, 721, 721}},
      {130, 288, 38, 21, {751, 752, 752}},
      {93, 438, 35, 20, {743, 830, 830}}}},
    {kTourStopId,
     {{141, 163, 35, 16, {756, 735, 735}},
      {92, 526, 35, 25, {722, 723, 723}},
      {130, 288, 38, 21, {757, 758, 758}},
      {93, 438, 35, 20, {745, 830, 830}}}},
};

// Control ids by pane, in the order of CPaneView::PaneButton.
constexpr int kPaneIds[4] = {1511, 1510, 1509, 1488};
// One row per pane; the columns are record start and stop, alert start and stop, monitor start and
// stop, then snapshot. The ids do not follow a formula, and kToolTips lists them again, so a
// changed id has to be changed in both tables.
constexpr int kPaneButtonIds[4][CPaneView::kPaneButtonCount] = {
    {1518, 1535, 1515, 1534, 1512, 1537, 1525},
    {1519, 1536, 1516, 1540, 1513, 1541, 1526},
    {1520, 1538, 1517, 1539, 1514, 1542, 1527},
    {1532, 1545, 1531, 1544, 1530, 1543, 1533},
};

// Measures of one strip layout: the pane rectangles, and for each pane the top-left corner of its
// first button, from which the other places are counted by `step`.
struct StripGeometry {
    QRect panes[4];  // empty: no such pane
    QSize buttonSize;
    int step;
    QPoint rowOrigins[4];
    QPoint cycleCountdown;
};
// A default QRect is empty, which marks the missing fourth pane of the three-pane strips.
constexpr QRect kNoPane;
// Indexed by Strip, like the frame buttons. Three-pane rows list three row origins; the fourth
// becomes QPoint(0, 0) and belongs to the pane without a rectangle.
const StripGeometry kGeometry[kStrips] = {
    {{QRect(1, 22, 180, 122), QRect(181, 22, 180, 122), QRect(361, 22, 180, 122), QRect(541, 22, 180, 122)},
     QSize(22, 18),
     40,
     {QPoint(17, 145), QPoint(211, 145), QPoint(391, 145), QPoint(571, 145)},
     QPoint(0, 145)},
    {{QRect(2, 28, 160, 106), QRect(2, 150, 160, 106), QRect(2, 272, 160, 106), QRect(2, 394, 160, 106)},
     QSize(19, 15),
     31,
     {QPoint(34, 135), QPoint(34, 257), QPoint(34, 379), QPoint(34, 501)},
     QPoint(7, 502)},
    {{QRect(6, 44, 232, 218), QRect(238, 44, 232, 218), QRect(470, 44, 232, 218), kNoPane},
     QSize(22, 18),
     40,
     {QPoint(43, 267), QPoint(278, 267), QPoint(503, 267)},
     QPoint(20, 28)},
    {{QRect(2, 28, 160, 113), QRect(2, 162, 160, 113), QRect(2, 296, 160, 113), kNoPane},
     QSize(17, 14),
     31,
     {QPoint(35, 144), QPoint(35, 277), QPoint(35, 410)},
     QPoint(4, 409)},
};

// Texts are looked up by control id, so the order of the rows is free. The repeated texts are the
// same service in the four panes.
constexpr std::pair<int, const char*> kToolTips[] = {
    {1518, "Start the video record"},
    {1519, "Start the video record"},
    {1520, "Start the video record"},
    {1532, "Start the video record"},
    {1512, "Start the Remote Video Monitoring"},
    {1513, "Start the Remote Video Monitoring"},
    {1514, "Start the Remote Video Monitoring"},
    {1530, "Start the Remote Video Monitoring"},
    {1515, "Start to fire the alert"},
    {1516, "Start to fire the alert"},
    {1517, "Start to fire the alert"},
    {1531, "Start to fire the alert"},
    {1535, "Stop the video record"},
    {1536, "Stop the video record"},
    {1538, "Stop the video record"},
    {1545, "Stop the video record"},
    {1537, "Stop the Remote Video Monitoring"},
    {1541, "Stop the Remote Video Monitoring"},
    {1542, "Stop the Remote Video Monitoring"},
    {1543, "Stop the Remote Video Monitoring"},
    {1534, "Stop the alert service for the camera"},
    {1540, "Stop the alert service for the camera"},
    {1539, "Stop the alert service for the camera"},
    {1544, "Stop the alert service for the camera"},
    {1525, "Snap the camera shot"},
    {1526, "Snap the camera shot"},
    {1527, "Snap the camera shot"},
    {1533, "Snap the camera shot"},
    {kMenuId, "System Menu"},
    {kExitId, "Exit"},
    {kMinimizeId, "Minimize"},
    {kViewModeId, "View Mode"},
    {kHelpId, "Help"},
    {kTourStartId, "Start cycling"},
    {kTourStopId, "Stop cycling"},
};
}  // namespace

// The plan is made after the base constructor has run, because MakePlan reads m_layout from the
// base.
CGUITab34VH::CGUITab34VH(const HubLink& hub, const LayoutRow& layout, QWidget* parent)
    : CPaneView(hub, layout, parent) {
    Build(MakePlan());
}

CPaneView::ViewPlan CGUITab34VH::MakePlan() const {
    const Strip strip = StripOf(m_layout.skinId);
    const StripGeometry& g = kGeometry[strip];
    ViewPlan plan;
    plan.templateId = 785;
    plan.panesInUse = strip == k4h || strip == k4v ? 4 : 3;
    // Four panes are planned even when three are in use, so the fourth keeps its control ids; it
    // just has an empty rectangle.
    for (int k = 0; k < 4; ++k) {
        PanePlan pane;
        pane.paneId = kPaneIds[k];
        std::copy(std::begin(kPaneButtonIds[k]), std::end(kPaneButtonIds[k]), pane.buttonIds);
        pane.rect = g.panes[k];
        pane.buttonOrigin = g.rowOrigins[k];
        // Buttons run to the right in stacked strips too; only the pane rectangles tell the two
        // directions apart.
        pane.buttonStep = QPoint(g.step, 0);
        pane.buttonSize = g.buttonSize;
        // Each countdown starts at the corner of its button: pane 0 of "4h" starts at x 17 with
        // step 40, giving 17, 57, 97 and 137, at y 145.
        for (int place = 0; place < 4; ++place)
            pane.countdown[place] = pane.buttonOrigin + pane.buttonStep * place;
        // The middle panes of "4v" draw their countdowns a pixel off their buttons.
        if (strip == k4v && (k == 1 || k == 2))
            for (QPoint& at : pane.countdown) at += QPoint(1, -1);
        plan.panes.push_back(pane);
    }
    for (const FrameRow& row : kFrameButtons) {
        const Placed& at = row.at[strip];
        plan.frameButtons.push_back({row.id,
                                     QRect(at.x, at.y, at.w, at.h),
                                     {at.pictures[0], at.pictures[1], at.pictures[2], at.pictures[3]}});
    }
    // The left arrow moves to the next camera: 1528 stands left in "4h", 1529 in the others.
    const bool leftIs1528 = strip == k4h;
    // Pairs each frame button with its message and argument. In "4h" 1528 is at x 101 and 1529 at
    // 176; in "4v" they are at 127 and 52, so the messages swap to keep "next" on the left. The
    // menu and tour buttons have no entry here and are named separately below.
    plan.frameCommands = {
        {kExitId, {UWM_EXIT_APP, m_layout.viewNumber}},
        {kHelpId, {UWM_SHOW_HELP, 638}},
        {kMinimizeId, {UWM_MINIMIZE, 638}},
        {kViewModeId, {UWM_SELECT_VIEW, 0}},
        {kArrow1528, {leftIs1528 ? UWM_NEXT_CAMERA : UWM_PREV_CAMERA, 0}},
        {kArrow1529, {leftIs1528 ? UWM_PREV_CAMERA : UWM_NEXT_CAMERA, 0}},
    };
    plan.toolTips.assign(std::begin(kToolTips), std::end(kToolTips));
    plan.systemMenuId = kMenuId;
    plan.tourStartId = kTourStartId;
    plan.tourStopId = kTourStopId;
    plan.arrowIds[0] = kArrow1528;
    plan.arrowIds[1] = kArrow1529;
    plan.cycleCountdown = g.cycleCountdown;
    plan.tourAtStart = TourAtStart::Restart;
    return plan;
}
