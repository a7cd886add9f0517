// The split and multi-camera views on their own: which slot each pane shows, and the look of the
// pane buttons that follows.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/ui/UiTestApp.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "viewer/GUITab34VH.h"
#include "viewer/GUITabMult.h"

namespace {
using namespace kelview;

class ViewerPaneViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UiApp(); }
    std::vector<int> Slots(const CPaneViewBase& view) {
        std::vector<int> assigned;
        for (int k = 0; k < view.PaneCount(); ++k) assigned.push_back(view.PaneSlot(k));
        return assigned;
    }
    ViewerState state;
    CPaneViewBase::SlotMap slotMap{};
    CPaneViewBase::Send send = [](uint32_t, uint64_t, int64_t) -> int64_t { return 0; };
};

TEST_F(ViewerPaneViewTest, PanesTakeTheRunningSlotWrappingAtTheCameraCount) {
    struct Case {
        int layoutId;
        const char* cameras;  // "" for a split view
        int first, count;
        std::vector<int> assigned;
    };
    const std::vector<Case> cases = {
        {636, "", 4, 5, {4, 0, 1}},         // "3h"
        {639, "", 0, 3, {0, 1, 2, -1}},     // "4v"
        {838, "4", 3, 5, {3, 4, 0, 1}},     //
        {838, "4", 0, 2, {0, 1, -1, -1}},   //
        {839, "4", 15, 16, {15, 0, 1, 2}},  //
        {838, "1", 2, 3, {2}},              //
        {838, "9", 0, 0, std::vector<int>(9, -1)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CPaneViewBase> view;
        if (*c.cameras)
            view = std::make_unique<CGUITabMult>(send, &state, &slotMap, c.layoutId, QSize(752, 585),
                                                 c.cameras, nullptr);
        else
            view =
                std::make_unique<CGUITab34VH>(send, &state, &slotMap, c.layoutId, QSize(700, 300), nullptr);
        view->AssignCameras(c.first, c.count);
        EXPECT_EQ(Slots(*view), c.assigned) << c.layoutId << " " << c.cameras << " " << c.first;
    }
}

// An empty pane's record and snapshot buttons are disabled with their disabled look; the
// multi-camera view also counts a pane whose slot has no camera as empty.
TEST_F(ViewerPaneViewTest, EmptyPanesDisableTheirButtons) {
    slotMap.fill(-1);
    for (int s = 0; s < 3; ++s) slotMap[s] = s;
    CGUITab34VH split(send, &state, &slotMap, 639, QSize(164, 549), nullptr);
    split.AssignCameras(0, 3);
    split.RefreshButtons();
    EXPECT_FALSE(FindControl<QWidget>(&split, 1532)->isEnabled());  // pane 3's record start
    EXPECT_FALSE(FindControl<QWidget>(&split, 1533)->isEnabled());
    EXPECT_TRUE(FindControl<QWidget>(&split, 1518)->isEnabled());
    split.AssignCameras(0, 4);
    split.RefreshButtons();
    EXPECT_TRUE(FindControl<QWidget>(&split, 1532)->isEnabled());  // the split view reads no slot map

    CGUITabMult mult(send, &state, &slotMap, 838, QSize(752, 585), "4", nullptr);
    mult.AssignCameras(0, 4);
    mult.RefreshButtons();
    EXPECT_TRUE(FindControl<QWidget>(&mult, 51476 + 2)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(&mult, 51476 + 3)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(&mult, 1927 + 3)->isEnabled());

    // A recording slot shows its stop button instead of its start button.
    state.recording[1] = 1;
    mult.RefreshButtons();
    EXPECT_FALSE(FindControl<QWidget>(&mult, 51476 + 1)->isVisibleTo(&mult));
    EXPECT_TRUE(FindControl<QWidget>(&mult, 51492 + 1)->isVisibleTo(&mult));
}

// The countdown shows the seconds left, two blanks after a single digit.
TEST_F(ViewerPaneViewTest, CountdownText) {
    CGUITabMult view(send, &state, &slotMap, 838, QSize(752, 585), "4", nullptr);
    struct Case {
        int period, elapsed;
        const char* text;
    };
    for (const Case& c : {Case{10, 0, "0  "}, Case{10, 3, "7  "}, Case{10, 9, "1  "}, Case{30, 5, "25"}}) {
        view.DrawCycleCountdown(c.period, c.elapsed);
        EXPECT_EQ(view.CountdownText(), c.text) << c.period << " " << c.elapsed;
    }
}

// The 16-camera layouts have no arrows or cycling and switch cycling off; the one-camera layouts
// swap the arrows; the exit button remembers the layout.
TEST_F(ViewerPaneViewTest, MultiViewBarByPaneCount) {
    state.cycling = true;
    CGUITabMult sixteen(send, &state, &slotMap, 838, QSize(752, 585), "16", nullptr);
    EXPECT_FALSE(state.cycling);
    EXPECT_EQ(FindControl<QWidget>(&sixteen, 1947), nullptr);
    EXPECT_EQ(FindControl<QWidget>(&sixteen, 1948), nullptr);

    CGUITabMult one(send, &state, &slotMap, 838, QSize(752, 585), "1", nullptr);
    EXPECT_GT(FindControl<QWidget>(&one, 1947)->x(), FindControl<QWidget>(&one, 1950)->x());
    EXPECT_EQ(FindControl<QWidget>(&one, 1947)->toolTip(), "View the next camera");
    CGUITabMult four(send, &state, &slotMap, 838, QSize(752, 585), "4", nullptr);
    EXPECT_LT(FindControl<QWidget>(&four, 1947)->x(), FindControl<QWidget>(&four, 1950)->x());

    std::vector<std::pair<uint32_t, int64_t>> sent;
    CGUITabMult large(
        [&](uint32_t m, uint64_t, int64_t l) -> int64_t {
            sent.push_back({m, l});
            return 0;
        },
        &state, &slotMap, 839, QSize(1024, 745), "4", nullptr);
    FindControl<QAbstractButton>(&large, 1943)->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(uint32_t{UWM_EXIT_APP}, int64_t{9}));
}
}  // namespace

namespace {
// Each arrow's tooltip says what a click on it does, in every layout with arrows.
TEST_F(ViewerPaneViewTest, ArrowTooltipsNameTheirCommand) {
    struct Case {
        int layoutId;
        const char* cameras;  // "" for a split view
        int arrowA, arrowB;
    };
    const Case cases[] = {{638, "", 1528, 1529}, {639, "", 1528, 1529},  {636, "", 1528, 1529},
                          {637, "", 1528, 1529}, {838, "1", 1947, 1950}, {838, "4", 1947, 1950},
                          {839, "9", 1947, 1950}};
    for (const Case& c : cases) {
        uint32_t sent = 0;
        CPaneViewBase::Send record = [&sent](uint32_t message, uint64_t, int64_t) -> int64_t {
            sent = message;
            return 0;
        };
        std::unique_ptr<CPaneViewBase> view;
        if (*c.cameras)
            view = std::make_unique<CGUITabMult>(record, &state, &slotMap, c.layoutId, QSize(752, 585),
                                                 c.cameras, nullptr);
        else
            view =
                std::make_unique<CGUITab34VH>(record, &state, &slotMap, c.layoutId, QSize(700, 300), nullptr);
        for (int id : {c.arrowA, c.arrowB}) {
            auto* arrow = FindControl<CSkinImageHandButton>(view.get(), id);
            ASSERT_NE(arrow, nullptr) << c.layoutId << " " << id;
            sent = 0;
            emit arrow->Command(id);
            ASSERT_TRUE(sent == UWM_NEXT_CAMERA || sent == UWM_PREV_CAMERA) << c.layoutId << " " << id;
            EXPECT_EQ(arrow->toolTip().toStdString(),
                      sent == UWM_NEXT_CAMERA ? "View the next camera" : "View the previous camera")
                << c.layoutId << " " << c.cameras << " " << id;
        }
    }
}
}  // namespace
