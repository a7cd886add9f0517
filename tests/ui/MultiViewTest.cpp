/*
 * Drives the multi-pane camera view against a FakeHub. A test sets cameras, slots and flags in the
 * hub, opens a grid by its view number, then clicks buttons or calls the view as the hub would,
 * and compares the recorded commands, the visible buttons, the drawn texts or the painted pixels.
 * The hub's state has to be set before Open(), which builds the view from it. A start or stop
 * click changes the slot's flag in the fake hub, and the view's buttons must then follow that
 * flag.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "FakeHub.h"
#include "UiTestApp.h"
#include "engine/layout/LayoutTable.h"
#include "platform/app/Clock.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageButton.h"
#include "ui/toolkit/SkinMenu.h"
#include "ui/views/GUITabMult.h"

namespace {
using Call = FakeHub::Call;
using B = CPaneView::PaneButton;
// View numbers of the grids.
constexpr int k800x4 = 6, k800x9 = 7, k800x16 = 8, k1024x4 = 9, k1024x9 = 10, k1024x16 = 11, k800x1 = 12,
              k1024x1 = 13;
constexpr int kAllGrids[] = {k800x1, k800x4, k800x9, k800x16, k1024x1, k1024x4, k1024x9, k1024x16};

// Holds the hub and the one view under test. Panes are places in the grid, slots are the hub's
// camera places, and which slot a pane shows depends on the current slot.
class MultiView : public ::testing::Test {
protected:
    void SetUp() override { UiApp(); }
    // One test replaces the clock with a fixed time. Clearing it here, after every test and even
    // after a failed assertion, keeps that time out of the next one.
    void TearDown() override { SetClockForTest({}); }

    // The new view is built before the old one is destroyed. Commands sent while opening are
    // dropped, so a test sees just what its own actions send. The reference holds until the next
    // Open().
    CGUITabMult& Open(int viewNumber) {
        view = std::make_unique<CGUITabMult>(hub.Link(), LayoutForViewNumber(viewNumber), nullptr);
        view->show();
        hub.calls.clear();
        return *view;
    }
    // Asks the view for the id instead of calculating it, because the ids do not always rise with
    // the pane number.
    CSkinImageButton* Button(int pane, B which) {
        return FindControl<CSkinImageButton>(view.get(), view->PaneButtonId(pane, which));
    }
    CSkinImageButton* Control(int id) { return FindControl<CSkinImageButton>(view.get(), id); }
    // Visibility relative to the view: it tells whether the button itself was hidden, whatever the
    // state of the window on the screen.
    bool Shown(int pane, B which) { return Button(pane, which)->isVisibleTo(view.get()); }
    // The grey look and Qt's enabled state are separate, so a button counts as greyed only when
    // both agree.
    bool Greyed(CSkinImageButton* b) { return b->IsDisabledLook() && !b->isEnabled(); }

    // Declared before the view so that it is destroyed after it: the view's link points into this
    // object.
    FakeHub hub;
    std::unique_ptr<CGUITabMult> view;
};

TEST_F(MultiView, EachGridFillsItsPanesFromTheCurrentSlot) {
    struct Case {
        int viewNumber, cameras, current;
        std::vector<int> shown;
    };
    // The slots run on from the current one and wrap after the last camera: with 5 cameras and
    // current slot 3, four panes show 3, 4, 0, 1. A camera is not shown twice; the panes left over
    // get -1, as in 1, 0, -1 and so on for two cameras.
    const Case cases[] = {
        {k1024x16, 16, 5, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4}},
        {k800x4, 3, 0, {0, 1, 2, -1}},
        {k800x9, 2, 1, {1, 0, -1, -1, -1, -1, -1, -1, -1}},
        {k800x1, 5, 3, {3}},
        {k1024x4, 5, 3, {3, 4, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewNumber);
        hub.Cameras(c.cameras);
        hub.state.currentSlot = c.current;
        EXPECT_EQ(Open(c.viewNumber).PaneSlots(), c.shown);
    }
}

TEST_F(MultiView, PanesBeyondTheGridAreHiddenWithTheirButtons) {
    hub.Cameras(3);
    // Set before Open(), like the rest of the hub; the tests here that expect monitor buttons all
    // enable it.
    hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
    Open(k800x4);
    for (int pane = 0; pane < 16; ++pane) {
        SCOPED_TRACE(pane);
        // The view has sixteen pane widgets in the four-pane grid too, with ids 1952 to 1967, and
        // those past the grid are merely hidden.
        EXPECT_EQ(FindControl(view.get(), 1952 + pane)->isVisibleTo(view.get()), pane < 4);
        if (pane >= 4) {
            for (int b = 0; b < B::kPaneButtonCount; ++b) {
                EXPECT_FALSE(Shown(pane, static_cast<B>(b))) << b;
            }
        }
    }
    // The fourth pane is in the grid but has no camera.
    for (B b : {B::kRecordStart, B::kAlertStart, B::kMonitorStart, B::kSnapshot}) {
        EXPECT_TRUE(Shown(3, b));
        EXPECT_TRUE(Greyed(Button(3, b)));
        // The click must send nothing; the empty call list is checked after the loop.
        QTest::mouseClick(Button(3, b), Qt::LeftButton);
    }
    EXPECT_TRUE(hub.calls.empty());
    // A hub asking for more panes than the grid has changes nothing beyond it.
    view->AssignCameras(0, 16);
    view->RefreshButtons();
    EXPECT_EQ(view->PaneSlots().size(), 4u);
    EXPECT_FALSE(Shown(4, B::kRecordStart));
}

// The stop ids of these two panes run backwards: 21532 belongs to pane 8 and 21531 to pane 9. A
// handler that took them in rising order would stop the neighbour's camera.
TEST_F(MultiView, MonitoringStopsOfPanesEightAndNineActOnTheirOwnPanes) {
    hub.Cameras(12);
    hub.state.currentSlot = 2;  // pane k shows slot k + 2
    hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
    // Both neighbouring slots are being monitored, so stopping the wrong one would show: the click
    // on pane 8 must clear slot 10 and leave slot 11 at 1.
    hub.state.slotMonitoring[10] = hub.state.slotMonitoring[11] = 1;
    Open(k800x9);
    EXPECT_EQ(view->PaneButtonId(8, B::kMonitorStop), 21532);
    EXPECT_EQ(view->PaneButtonId(9, B::kMonitorStop), 21531);
    ASSERT_TRUE(Shown(8, B::kMonitorStop));
    QTest::mouseClick(Control(21532), Qt::LeftButton);
    EXPECT_EQ(hub.calls, (std::vector<Call>{{UWM_STOP_MONITOR, 0, 10}}));
    EXPECT_TRUE(Shown(8, B::kMonitorStart));
    EXPECT_FALSE(Shown(8, B::kMonitorStop));
    EXPECT_EQ(hub.state.slotMonitoring[11], 1);
}

// Recording sends the pane as the first value and the slot as the second, while a monitoring stop
// sends 0 and the slot.
TEST_F(MultiView, RecordCommandsCarryThePaneIndex) {
    hub.Cameras(16);
    hub.state.currentSlot = 9;
    Open(k1024x16);
    for (int pane : {0, 6, 15}) {
        hub.calls.clear();
        QTest::mouseClick(Button(pane, B::kRecordStart), Qt::LeftButton);
        // The stop can follow at once because the fake hub has already set the slot's recording
        // flag while answering the start.
        QTest::mouseClick(Button(pane, B::kRecordStop), Qt::LeftButton);
        // With current slot 9 the panes 0, 6 and 15 show slots 9, 15 and 8; the last one has
        // wrapped round: 24 % 16 = 8.
        const int64_t slot = (pane + 9) % 16;
        const auto w = static_cast<uint64_t>(pane);
        EXPECT_EQ(hub.calls, (std::vector<Call>{{UWM_START_RECORD, w, slot}, {UWM_STOP_RECORD, w, slot}}));
    }
}

TEST_F(MultiView, DelayedStartHidesBothButtonsOfItsPlaceAndCountsThere) {
    struct Case {
        int viewNumber, pane;
        const char* action;
        HubSlotState::DelayAction flag;
        B start;
        int seconds;
        QPoint at;
        const char* text;
    };
    const Case cases[] = {
        {k1024x9, 4, "record", HubSlotState::kDelayRecord, B::kRecordStart, 5, {658, 268}, "05"},
        {k800x4, 2, "snap", HubSlotState::kDelaySnapshot, B::kSnapshot, 10, {344, 430}, "10"},
        {k800x16, 13, "monitor", HubSlotState::kDelayMonitor, B::kMonitorStart, 9, {354, 476}, "09"},
        {k800x1, 0, "alert", HubSlotState::kDelayAlert, B::kAlertStart, 20, {707, 83}, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewNumber);
        hub = FakeHub();
        hub.Cameras(16);
        hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
        // The current slot is left at its start value and there are sixteen cameras, so here pane
        // and slot have the same number.
        const int slot = c.pane;
        // The service runs: its Stop button is the one showing, and goes too.
        hub.state.slotRecording[slot] = hub.state.slotAlertOn[slot] = hub.state.slotMonitoring[slot] = 1;
        Open(c.viewNumber);
        // Relies on each Stop following its Start in the PaneButton enum. A snapshot has no stop,
        // so its single button stands for both.
        const B stop = c.start == B::kSnapshot ? B::kSnapshot : static_cast<B>(c.start + 1);
        ASSERT_TRUE(Shown(c.pane, stop));

        // Only this case's flag is set in the hub, although all four setters are called below. The
        // countdown must appear at the place of the action it names, with two digits: 5 seconds
        // give "05".
        hub.state.delayPending[c.flag][slot] = 1;
        view->SetRecordDelayPending(slot, true);
        view->SetAlertDelayPending(slot, true);
        view->SetMonitorDelayPending(slot, true);
        view->SetSnapshotDelayPending(slot, true);
        view->DrawDelayCountdown(c.seconds, c.action, slot);
        EXPECT_FALSE(Shown(c.pane, c.start));
        EXPECT_FALSE(Shown(c.pane, stop));
        EXPECT_EQ(view->TextAt(c.at), c.text);

        // Clearing the hub's flag and refreshing is enough: the Stop button returns, since the
        // service still runs, and the countdown text goes.
        hub.state.delayPending[c.flag][slot] = 0;
        view->RefreshButtons();
        EXPECT_TRUE(Shown(c.pane, stop));
        EXPECT_EQ(view->TextAt(c.at), "");
    }
}

// In the grids with several panes the left arrow asks for the next camera; in the single-pane
// grids it asks for the previous one.
TEST_F(MultiView, FrameButtonsSendTheirCommandsAndTheLeftArrowDependsOnTheGrid) {
    struct Case {
        int viewNumber;
        uint32_t leftMessage;
    };
    const Case cases[] = {{k800x4, UWM_NEXT_CAMERA},  {k800x9, UWM_NEXT_CAMERA},  {k800x1, UWM_PREV_CAMERA},
                          {k1024x4, UWM_NEXT_CAMERA}, {k1024x9, UWM_NEXT_CAMERA}, {k1024x1, UWM_PREV_CAMERA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewNumber);
        Open(c.viewNumber);
        CSkinImageButton* left = Control(1947);
        CSkinImageButton* right = Control(1950);
        // The ids stay with their meaning, 1947 for next and 1950 for previous, but their sides
        // change with the grid. The left arrow is therefore found by position.
        if (left->x() > right->x()) std::swap(left, right);
        for (CSkinImageButton* b : {Control(1943), Control(1946), Control(1944), Control(1945), left})
            QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(hub.calls, (std::vector<Call>{{UWM_EXIT_APP, 0, c.viewNumber},
                                                {UWM_SHOW_HELP, 0, 0},
                                                {UWM_MINIMIZE, 0, 0},
                                                {UWM_SELECT_VIEW, 0, 0},
                                                {c.leftMessage, 0, 0}}));
        // Each arrow's tip says what it does.
        EXPECT_EQ(Control(1947)->toolTip(), "View the next camera");
        EXPECT_EQ(Control(1950)->toolTip(), "View the previous camera");
    }
}

// A tour moves the cameras along the panes, and these grids already show all sixteen. Opening one
// must stop a running tour in the hub's state and hide both arrows and both tour buttons.
TEST_F(MultiView, SixteenCameraGridsHaveNoTour) {
    for (int n : {k800x16, k1024x16}) {
        hub.Cameras(16);
        hub.state.cycling = 1;
        Open(n);
        EXPECT_EQ(hub.state.cycling, 0);
        for (int id : {1947, 1950, 1948, 1949}) EXPECT_FALSE(Control(id)->isVisibleTo(view.get())) << id;
    }
}

TEST_F(MultiView, OpeningKeepsARunningTourAndItsPeriod) {
    // The clock stands at 9000 and the tour began at 8990. An opening that restarted the tour
    // would set its start to 9000, which is what tells the two apart.
    SetClockForTest([] { return int64_t{9000}; });
    hub.Cameras(4);
    hub.state.cycling = 1;
    hub.state.cycleStart = 8990;
    Open(k800x4);
    EXPECT_EQ(hub.state.cycling, 1);
    EXPECT_EQ(hub.state.cycleStart, 8990);
    EXPECT_FALSE(Control(1948)->isVisibleTo(view.get()));
    EXPECT_TRUE(Control(1949)->isVisibleTo(view.get()));
    // While the tour runs the arrows are greyed, and stopping it gives them back.
    EXPECT_TRUE(Greyed(Control(1947)));
    EXPECT_TRUE(Greyed(Control(1950)));

    QTest::mouseClick(Control(1949), Qt::LeftButton);
    EXPECT_EQ(hub.state.cycling, 0);
    EXPECT_FALSE(Greyed(Control(1947)));
    // A start by hand begins a new period, so the start time is now the clock's 9000 and no longer
    // 8990.
    QTest::mouseClick(Control(1948), Qt::LeftButton);
    EXPECT_EQ(hub.state.cycling, 1);
    EXPECT_EQ(hub.state.cycleStart, 9000);
}

TEST_F(MultiView, TourCountdownStandsAtTheGridsPoint) {
    struct Case {
        int viewNumber;
        QPoint at;
    };
    for (const Case& c :
         {Case{k800x9, {1, 35}}, Case{k800x4, {2, 35}}, Case{k800x1, {2, 35}}, Case{k1024x9, {24, 35}}}) {
        SCOPED_TRACE(c.viewNumber);
        hub.Cameras(4);
        Open(c.viewNumber);
        EXPECT_EQ(view->TextAt(c.at), "") << "a stopped tour shows nothing when the view opens";
        // The text is the time left, 15 - 6 = 9, padded with blanks to three characters.
        view->DrawCycleCountdown(15, 6);
        EXPECT_EQ(view->TextAt(c.at), "9  ");
        // Starts the tour and stops it again, because it is the stop that writes the four blanks
        // over the countdown. Before anything is drawn the text is empty, not blank.
        QTest::mouseClick(Control(1948), Qt::LeftButton);
        QTest::mouseClick(Control(1949), Qt::LeftButton);
        EXPECT_EQ(view->TextAt(c.at), "    ");
    }
}

TEST_F(MultiView, CameraPicturesFillTheirPanesInEveryGrid) {
    struct Case {
        int viewNumber, pane;
        QRect rect;
    };
    const Case cases[] = {
        {k800x1, 0, {28, 32, 677, 513}},    {k800x4, 3, {392, 295, 322, 246}},
        {k800x9, 5, {511, 206, 216, 162}},  {k800x16, 5, {193, 164, 161, 121}},
        {k1024x1, 0, {48, 28, 877, 686}},   {k1024x4, 2, {42, 375, 419, 335}},
        {k1024x9, 8, {687, 485, 291, 218}}, {k1024x16, 15, {759, 540, 212, 163}},
    };
    // One flat colour, so stretching 40x30 to any pane leaves every pixel the same and the colours
    // can be compared exactly.
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewNumber);
        hub.Cameras(16);
        Open(c.viewNumber);
        EXPECT_EQ(FindControl(view.get(), 1952 + c.pane)->geometry(), c.rect);
        view->ShowPictures({{c.pane, green}});
        const QImage shot = view->grab().toImage();
        // bottomRight() is the last pixel inside the rectangle. For {28, 32, 677, 513} it is (704,
        // 544), so (705, 545) is already outside and must not be green.
        for (QPoint p : {c.rect.topLeft(), c.rect.center(), c.rect.bottomRight()})
            EXPECT_EQ(shot.pixelColor(p), QColor(Qt::green)) << p.x() << "," << p.y();
        EXPECT_NE(shot.pixelColor(c.rect.bottomRight() + QPoint(1, 1)), QColor(Qt::green));
        // The pane's buttons stand beside the picture, not on it.
        EXPECT_FALSE(c.rect.intersects(Button(c.pane, B::kRecordStart)->geometry()));
    }
}

// Pictures belong to slots, not to panes. When the cameras move, a pane must show its new slot's
// last picture, or black if there was none, instead of keeping the old slot's picture.
TEST_F(MultiView, PanesShowTheirNewSlotsPicturesWhenTheCamerasMove) {
    hub.Cameras(3);
    Open(k800x4);
    QImage red(32, 24, QImage::Format_BGR888), blue(32, 24, QImage::Format_BGR888);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    view->ShowPictures({{0, red}, {1, blue}});
    auto shownAt = [&](int pane) { return view->grab().toImage().pixelColor(view->PaneRect(pane).center()); };
    EXPECT_EQ(shownAt(0), QColor(Qt::red));
    EXPECT_EQ(shownAt(1), QColor(Qt::blue));
    EXPECT_EQ(shownAt(2), QColor(Qt::black)) << "no picture yet";
    // The tour moves on one camera: each pane shows the picture its new slot last had.
    view->AssignCameras(1, 3);
    ASSERT_EQ(view->PaneSlots(), (std::vector<int>{1, 2, 0, -1}));
    EXPECT_EQ(shownAt(0), QColor(Qt::blue));
    EXPECT_EQ(shownAt(1), QColor(Qt::black));
    EXPECT_EQ(shownAt(2), QColor(Qt::red));
    EXPECT_EQ(shownAt(3), QColor(Qt::black)) << "an empty pane";
    // A new picture reaches only the pane that shows its slot.
    view->ShowPictures({{2, red}});
    EXPECT_EQ(shownAt(1), QColor(Qt::red));
    EXPECT_EQ(shownAt(0), QColor(Qt::blue));
}

TEST_F(MultiView, MenusCarryTheBackgroundAndLeaveOutTheOwnGrid) {
    struct Case {
        int viewNumber, background;
    };
    for (const Case& c : {Case{k800x4, 838}, Case{k1024x16, 839}}) {
        hub.state.currentSlot = 2;
        Open(c.viewNumber);
        // Emits the menu's signal directly, so the menu need not be opened. The first item must
        // send the grid's background number, the second the current slot.
        emit view->SystemMenu()->Command(32860);
        emit view->SystemMenu()->Command(32870);
        EXPECT_EQ(hub.calls,
                  (std::vector<Call>{{UWM_GENERAL_SETTING, 0, c.background}, {UWM_MOTION_SETTING, 0, 2}}));
    }
    // View-type items by view number: the grid's own is missing.
    const std::pair<int, int> own[] = {{k800x1, 33172},  {k800x4, 33104},  {k800x9, 33106},
                                       {k800x16, 33108}, {k1024x1, 33173}, {k1024x4, 33105},
                                       {k1024x9, 33107}, {k1024x16, 33109}};
    for (const auto& [n, id] : own) {
        Open(n);
        CSkinMenu* menu = view->ViewTypeMenu();
        // The fixed count goes with the search below: the grid's own item must be missing, and the
        // menu must still have its 14 entries.
        EXPECT_EQ(menu->ItemCount(), 14);
        for (int pos = 0; pos < menu->ItemCount(); ++pos) EXPECT_NE(menu->CommandAt(pos), id) << n;
    }
}

// With no camera the panes in use stay visible but cannot start a recording. Escape must still ask
// to exit, with the view number as the last value and no other command.
TEST_F(MultiView, EveryGridOpensWithoutACamera) {
    for (int n : kAllGrids) {
        SCOPED_TRACE(n);
        hub = FakeHub();
        Open(n);
        for (int pane = 0; pane < view->PanesInUse(); ++pane) {
            EXPECT_TRUE(Greyed(Button(pane, B::kRecordStart)));
            EXPECT_FALSE(Shown(pane, B::kRecordStop));
        }
        QTest::keyClick(view.get(), Qt::Key_Escape);
        EXPECT_EQ(hub.calls, (std::vector<Call>{{UWM_EXIT_APP, 0, n}}));
    }
}
}  // namespace
