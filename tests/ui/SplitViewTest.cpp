/*
 * Drives the four split camera views over a fake hub and checks what they show and send. A test
 * sets the hub's state, then Open builds the view and empties the call log, so hub.calls holds
 * only what the test's own actions send. Pane index and camera slot are different numbers: a pane
 * shows a slot, and the commands name that slot. When a test changes the hub's state behind an
 * open view, it calls RefreshButtons before it looks at the buttons again.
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
#include "ui/views/GUITab34VH.h"

namespace {
using Call = FakeHub::Call;
using B = CPaneView::PaneButton;
// The numbers that LayoutForViewNumber takes. Layouts 2 and 3 have three panes, 4 and 5 have four.
// The number also comes back in the exit command and, added to 33098, as a command of the view
// type menu.
constexpr int k3v = 2, k3h = 3, k4v = 4, k4h = 5;

// Holds one hub and at most one view; the helpers look controls up by id in the view that was
// opened last.
class SplitView : public ::testing::Test {
protected:
    void SetUp() override { UiApp(); }
    // Takes away a fixed clock set by a tour test, so that it does not reach the next test.
    void TearDown() override { SetClockForTest({}); }

    // Opens the view of layout `viewNumber` over the fake hub, as the hub would.
    CGUITab34VH& Open(int viewNumber) {
        view = std::make_unique<CGUITab34VH>(hub.Link(), LayoutForViewNumber(viewNumber), nullptr);
        view->show();
        // Drops whatever the view sent while it was built and shown.
        hub.calls.clear();
        return *view;
    }
    // Takes a pane index, not a slot; the view turns pane and button into the control's id, so
    // tests need no table of ids.
    CSkinImageButton* Button(int pane, B which) {
        return FindControl<CSkinImageButton>(view.get(), view->PaneButtonId(pane, which));
    }
    CSkinImageButton* Control(int id) { return FindControl<CSkinImageButton>(view.get(), id); }
    // Asks whether the button is hidden within the view, whatever the state of the view's own
    // window.
    bool Shown(int pane, B which) { return Button(pane, which)->isVisibleTo(view.get()); }
    // Wants both the grey picture and the disabled state, so a button that merely looks grey but
    // still takes clicks fails.
    bool Greyed(CSkinImageButton* b) { return b->IsDisabledLook() && !b->isEnabled(); }
    void Click(int pane, B which) { QTest::mouseClick(Button(pane, which), Qt::LeftButton); }

    // Declared before the view, so it is destroyed after it and the view's link to the hub holds
    // to the end.
    FakeHub hub;
    std::unique_ptr<CGUITab34VH> view;
};

TEST_F(SplitView, PanesShowSlotsFromTheCurrentOneAndWrapAtTheCount) {
    struct Case {
        int viewNumber, cameras, current;
        std::vector<int> shown;
    };
    // Pane k shows slot (current + k) % cameras while k is below the number of cameras, and -1
    // beyond that. With 5 cameras and current slot 3 the panes show 3, 4, 0, 1; with 2 cameras and
    // slot 1 they show 1, 0 and nothing.
    const Case cases[] = {
        {k3v, 2, 1, {1, 0, -1}},    {k3h, 2, 1, {1, 0, -1}},    {k4h, 16, 15, {15, 0, 1, 2}},
        {k4v, 5, 3, {3, 4, 0, 1}},  {k3h, 16, 14, {14, 15, 0}}, {k4h, 0, 0, {-1, -1, -1, -1}},
        {k4v, 3, 0, {0, 1, 2, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.viewNumber << ", " << c.cameras << " cameras");
        hub.Cameras(c.cameras);
        hub.state.currentSlot = c.current;
        EXPECT_EQ(Open(c.viewNumber).PaneSlots(), c.shown);
    }
    // The hub reassigns on its own: a slot outside 0..15 never reaches a pane.
    view->AssignCameras(-1, 3);
    // The last case left a four-pane view open. A start of -1 gives the same panes as a start of
    // 0, and the fourth stays empty with 3 cameras.
    EXPECT_EQ(view->PaneSlots(), (std::vector<int>{0, 1, 2, -1}));
    view->AssignCameras(2, 40);
    EXPECT_EQ(view->PaneSlots(), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(SplitView, EveryPaneButtonCommandsItsOwnPanesSlot) {
    hub.Cameras(6);
    hub.state.currentSlot = 4;  // panes show 4, 5, 0, 1: pane index and slot differ
    // Without this the monitor Start buttons would be greyed and their clicks would send nothing.
    // It is set before Open because the view reads it while opening.
    hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
    Open(k4h);
    struct Case {
        // The expected wParam differs by button: the record commands carry the pane's index, the
        // others a fixed 0 or 1.
        B button;
        uint32_t message;
        int64_t wParam;  // -1: the pane's index
    };
    // Starts first, so that the Stop buttons they reveal are pressed next.
    const Case cases[] = {
        {B::kRecordStart, UWM_START_RECORD, -1},  {B::kRecordStop, UWM_STOP_RECORD, -1},
        {B::kAlertStart, UWM_START_ALERT, 0},     {B::kAlertStop, UWM_STOP_ALERT, 0},
        {B::kMonitorStart, UWM_START_MONITOR, 1}, {B::kMonitorStop, UWM_STOP_MONITOR, 0},
        {B::kSnapshot, UWM_SNAPSHOT, 0},
    };
    // Slots for 6 cameras from slot 4: 4, 5, then round to 0 and 1.
    const int slotOfPane[] = {4, 5, 0, 1};
    for (int pane = 0; pane < 4; ++pane) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "pane " << pane << ", button " << c.button);
            // A Stop button passes here only because the click on its Start, one case earlier,
            // swapped the pair.
            ASSERT_TRUE(Shown(pane, c.button));
            hub.calls.clear();
            Click(pane, c.button);
            const uint64_t w = c.wParam < 0 ? static_cast<uint64_t>(pane) : static_cast<uint64_t>(c.wParam);
            // The whole list is compared, so a click must send exactly one command. Record start
            // in pane 2, for example, sends wParam 2 and slot 0.
            EXPECT_EQ(hub.calls, (std::vector<Call>{{c.message, w, slotOfPane[pane]}}));
        }
    }
}

// Looks at the buttons at the moment the hub receives a command. Record and alert have already
// swapped by then; monitoring still shows the pressed button and swaps only after the hub has
// answered.
TEST_F(SplitView, RecordAndAlertSwapBeforeTheCommandMonitoringAfterSuccess) {
    hub.Cameras(3);
    hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
    Open(k3h);
    struct Case {
        B start, stop;
        bool swappedWhileSent;
    };
    const Case cases[] = {
        {B::kRecordStart, B::kRecordStop, true},
        {B::kAlertStart, B::kAlertStop, true},
        {B::kMonitorStart, B::kMonitorStop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        bool stopShownWhileSent = false;
        // Called by the fake hub while it handles the command, before the click returns.
        hub.during = [&](const Call&) { stopShownWhileSent = Shown(1, c.stop) && !Shown(1, c.start); };
        Click(1, c.start);
        EXPECT_EQ(stopShownWhileSent, c.swappedWhileSent);
        EXPECT_TRUE(Shown(1, c.stop));
        EXPECT_FALSE(Shown(1, c.start));

        hub.during = [&](const Call&) { stopShownWhileSent = Shown(1, c.stop); };
        Click(1, c.stop);
        // The answer is reversed for Stop: record and alert have already hidden it, so false is
        // expected, while monitoring still shows it.
        EXPECT_EQ(stopShownWhileSent, !c.swappedWhileSent);
        EXPECT_TRUE(Shown(1, c.start));
        EXPECT_FALSE(Shown(1, c.stop));
        // The other panes are not touched.
        EXPECT_TRUE(Shown(0, c.start));
        EXPECT_TRUE(Shown(2, c.start));
    }
}

TEST_F(SplitView, RefusedCommandsLeaveThePairAsTheHubSaysNotAsPressed) {
    hub.Cameras(4);
    hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
    Open(k4v);
    // Every command is refused from here on, so a swap made before sending has to be undone.
    hub.answer = [](const Call&) { return kHubRefused; };
    for (B start : {B::kRecordStart, B::kAlertStart, B::kMonitorStart}) {
        SCOPED_TRACE(start);
        Click(2, start);
        EXPECT_TRUE(Shown(2, start));
        // Relies on the enum placing each Stop right after its Start; the loop further down steps
        // back by one in the same way.
        EXPECT_FALSE(Shown(2, static_cast<B>(start + 1)));
    }
    // Running services whose stop the hub refuses keep their Stop button.
    hub.state.slotRecording[2] = hub.state.slotAlertOn[2] = hub.state.slotMonitoring[2] = 1;
    // The hub's state was changed directly, so the view has to read it again before it shows the
    // Stop buttons.
    view->RefreshButtons();
    for (B stop : {B::kRecordStop, B::kAlertStop, B::kMonitorStop}) {
        SCOPED_TRACE(stop);
        Click(2, stop);
        EXPECT_TRUE(Shown(2, stop));
        EXPECT_FALSE(Shown(2, static_cast<B>(stop - 1)));
    }
}

// With 3 cameras the fourth pane has no slot. Its Start and snapshot buttons stay visible but
// greyed, its Stop buttons are hidden, and clicks on it send nothing.
TEST_F(SplitView, EmptyPanesAreGreyedAndSendNothing) {
    hub.Cameras(3);
    hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
    Open(k4h);
    ASSERT_EQ(view->PaneSlots()[3], -1);
    for (B b : {B::kRecordStart, B::kAlertStart, B::kMonitorStart, B::kSnapshot}) {
        EXPECT_TRUE(Shown(3, b)) << b;
        EXPECT_TRUE(Greyed(Button(3, b))) << b;
        Click(3, b);
    }
    for (B b : {B::kRecordStop, B::kAlertStop, B::kMonitorStop}) EXPECT_FALSE(Shown(3, b)) << b;
    EXPECT_TRUE(hub.calls.empty());
    // Pane 2 has a camera, which shows that the greying goes by pane and not by view.
    EXPECT_FALSE(Greyed(Button(2, B::kSnapshot)));

    // A slot whose camera went away empties its pane too.
    hub.state.slotCamera[1] = -1;
    view->RefreshButtons();
    EXPECT_TRUE(Greyed(Button(1, B::kRecordStart)));

    // Once a camera arrives the pane is usable again.
    hub.Cameras(4);
    // Reassigning comes first: pane 3 holds -1 until this gives it slot 3, and the refresh then
    // sets the buttons by slot.
    view->AssignCameras(0, 4);
    view->RefreshButtons();
    for (int pane : {1, 3})
        for (B b : {B::kRecordStart, B::kAlertStart, B::kMonitorStart, B::kSnapshot})
            EXPECT_FALSE(Greyed(Button(pane, b))) << pane << " " << b;
    Click(3, B::kSnapshot);
    EXPECT_EQ(hub.calls, (std::vector<Call>{{UWM_SNAPSHOT, 0, 3}}));
}

// The web server switch outranks the slot's own state: slot 0 is publishing, yet its pane shows a
// greyed Start and no Stop.
TEST_F(SplitView, WithTheWebServerOffMonitoringStartStaysGreyedEvenWhilePublishing) {
    hub.Cameras(2);
    hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 0;
    hub.state.slotMonitoring[0] = 1;
    Open(k3v);
    for (int pane : {0, 1}) {
        EXPECT_TRUE(Shown(pane, B::kMonitorStart));
        EXPECT_TRUE(Greyed(Button(pane, B::kMonitorStart)));
        EXPECT_FALSE(Shown(pane, B::kMonitorStop));
    }
    hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
    // With the switch on, the slot's state counts again: pane 0 gets its Stop, and pane 1, which
    // is not publishing, gets a usable Start.
    view->RefreshButtons();
    EXPECT_TRUE(Shown(0, B::kMonitorStop));
    EXPECT_FALSE(Shown(0, B::kMonitorStart));
    EXPECT_FALSE(Greyed(Button(1, B::kMonitorStart)));
}

// A button gives way to its countdown only when the view has been told of the delay and the hub's
// flag for that action is set. The test tells the view of all four delays but sets one flag, so
// just one button may vanish.
TEST_F(SplitView, DelayedStartHidesItsButtonAndCountsInItsPlace) {
    struct Case {
        int viewNumber, pane;
        const char* action;
        HubSlotState::DelayAction flag;
        B hidden;
        int seconds;
        QPoint at;
        const char* text;
    };
    // The point depends on layout, pane and action. The seconds are written with two digits, so 7
    // reads 07, and 0 still reads 00.
    const Case cases[] = {
        {k4v, 1, "snap", HubSlotState::kDelaySnapshot, B::kSnapshot, 7, {128, 256}, "07"},
        {k4v, 3, "record", HubSlotState::kDelayRecord, B::kRecordStart, 10, {34, 501}, "10"},
        {k4h, 2, "alert", HubSlotState::kDelayAlert, B::kAlertStart, 9, {431, 145}, "09"},
        {k3h, 1, "monitor", HubSlotState::kDelayMonitor, B::kMonitorStart, 15, {358, 267}, "15"},
        {k3v, 2, "record", HubSlotState::kDelayRecord, B::kRecordStart, 0, {35, 410}, "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.viewNumber << " " << c.action);
        // Starts from a new hub, so that no flag of the last case is left over. The old view stays
        // until Open replaces it.
        hub = FakeHub();
        hub.Cameras(4);
        hub.state.currentSlot = 1;  // pane k shows slot (k + 1) % 4
        hub.store->m_sysData.m_remoteMonitor.m_bEnabled = 1;
        Open(c.viewNumber);
        // With 4 cameras and current slot 1, pane 3 wraps round to slot 0.
        const int slot = (c.pane + 1) % 4;

        hub.state.delayPending[c.flag][slot] = 1;
        view->SetRecordDelayPending(slot, true);
        view->SetAlertDelayPending(slot, true);
        view->SetMonitorDelayPending(slot, true);
        view->SetSnapshotDelayPending(slot, true);
        EXPECT_FALSE(Shown(c.pane, c.hidden));
        // Takes the slot, not the pane; the view finds the pane that shows it.
        view->DrawDelayCountdown(c.seconds, c.action, slot);
        EXPECT_EQ(view->TextAt(c.at), c.text);
        // Only the pending action lost its button.
        int hiddenStarts = 0;
        for (B b : {B::kRecordStart, B::kAlertStart, B::kMonitorStart, B::kSnapshot})
            hiddenStarts += Shown(c.pane, b) ? 0 : 1;
        EXPECT_EQ(hiddenStarts, 1);
        // A refresh while it counts keeps the button hidden and the digits.
        view->RefreshButtons();
        EXPECT_FALSE(Shown(c.pane, c.hidden));
        EXPECT_EQ(view->TextAt(c.at), c.text);

        // The hub clears its flag, then tells the view and refreshes it: the button is back.
        hub.state.delayPending[c.flag][slot] = 0;
        // Only the record delay is withdrawn in the view. For the other actions the cleared hub
        // flag and the refresh are enough to bring the button back and remove the digits.
        view->SetRecordDelayPending(slot, false);
        view->RefreshButtons();
        EXPECT_TRUE(Shown(c.pane, c.hidden));
        EXPECT_EQ(view->TextAt(c.at), "");
    }
}

// Slot 5 is a valid slot that no pane of this view shows, while -1 and 99 are no slots at all; all
// three must leave the panes as they were.
TEST_F(SplitView, CountdownForASlotNoPaneShowsChangesNothing) {
    hub.Cameras(8);
    Open(k3h);  // panes show 0, 1, 2
    hub.state.delayPending[HubSlotState::kDelayRecord][5] = 1;
    view->SetRecordDelayPending(5, true);
    view->DrawDelayCountdown(9, "record", 5);
    view->DrawDelayCountdown(9, "record", -1);
    view->DrawDelayCountdown(9, "record", 99);
    // Where the record countdown of each pane would stand in this layout.
    const QPoint recordPlaces[] = {{43, 267}, {278, 267}, {503, 267}};
    for (int pane = 0; pane < 3; ++pane) {
        EXPECT_TRUE(Shown(pane, B::kRecordStart));
        EXPECT_EQ(view->TextAt(recordPlaces[pane]), "");
    }
    // A key the view does not know draws nothing either.
    hub.state.delayPending[HubSlotState::kDelayRecord][0] = 1;
    view->DrawDelayCountdown(9, "video", 0);
    EXPECT_EQ(view->TextAt({43, 267}), "");
    // Pending without the hub's flag: nothing hidden.
    view->SetAlertDelayPending(0, true);
    EXPECT_TRUE(Shown(0, B::kAlertStart));
}

TEST_F(SplitView, CountdownDigitsArePaintedWhiteOnBlackAtTheirPoint) {
    hub.Cameras(2);
    Open(k4v);
    hub.state.delayPending[HubSlotState::kDelaySnapshot][1] = 1;
    view->SetSnapshotDelayPending(1, true);
    // Counts the pure white pixels in a 20 x 16 area at the snapshot countdown of pane 1.
    auto whitePixels = [&] {
        const QImage shot = view->grab(QRect(128, 256, 20, 16)).toImage();
        int white = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) white += shot.pixelColor(x, y) == Qt::white;
        return white;
    };
    // The delay is already pending here, so the digits come from the draw call and not from the
    // setter.
    EXPECT_EQ(whitePixels(), 0);
    view->DrawDelayCountdown(7, "snap", 1);
    EXPECT_GT(whitePixels(), 5);
    // The corner lies outside the digits' strokes and so shows the background behind them.
    EXPECT_EQ(view->grab(QRect(128, 256, 1, 1)).toImage().pixelColor(0, 0), QColor(Qt::black));
}

TEST_F(SplitView, TourButtonsStartAndStopTheHubsTour) {
    // A fixed clock lets the start time that the view writes be compared exactly.
    SetClockForTest([] { return int64_t{1'000'000}; });
    struct Case {
        int viewNumber;
        QPoint countdown;
    };
    for (const Case& c :
         {Case{k4h, {0, 145}}, Case{k3h, {20, 28}}, Case{k4v, {7, 502}}, Case{k3v, {4, 409}}}) {
        SCOPED_TRACE(c.viewNumber);
        hub = FakeHub();
        Open(c.viewNumber);
        // No camera: no tour.
        QTest::mouseClick(Control(1546), Qt::LeftButton);
        EXPECT_EQ(hub.state.cycling, 0);
        EXPECT_TRUE(Control(1546)->isVisibleTo(view.get()));

        hub.Cameras(3);
        // The view was opened without cameras and is not refreshed in between, yet the tour now
        // starts.
        QTest::mouseClick(Control(1546), Qt::LeftButton);
        EXPECT_EQ(hub.state.cycling, 1);
        EXPECT_EQ(hub.state.cycleStart, 1'000'000);
        EXPECT_FALSE(Control(1546)->isVisibleTo(view.get()));
        EXPECT_TRUE(Control(1547)->isVisibleTo(view.get()));
        // The two camera arrows are greyed for as long as the tour runs.
        EXPECT_TRUE(Greyed(Control(1528)));
        EXPECT_TRUE(Greyed(Control(1529)));
        // Period first, then the time already passed: 30 and 5 leave 25.
        view->DrawCycleCountdown(30, 5);
        EXPECT_EQ(view->TextAt(c.countdown), "25");
        view->DrawCycleCountdown(10, 3);
        // The padding belongs to the text: a one-digit rest is followed by two spaces, and
        // stopping the tour leaves four spaces rather than an empty text.
        EXPECT_EQ(view->TextAt(c.countdown), "7  ");

        QTest::mouseClick(Control(1547), Qt::LeftButton);
        EXPECT_EQ(hub.state.cycling, 0);
        EXPECT_EQ(view->TextAt(c.countdown), "    ");
        EXPECT_TRUE(Control(1546)->isVisibleTo(view.get()));
        EXPECT_FALSE(Control(1547)->isVisibleTo(view.get()));
        EXPECT_FALSE(Greyed(Control(1528)));
        EXPECT_FALSE(Greyed(Control(1529)));
        EXPECT_TRUE(hub.calls.empty()) << "the tour buttons send nothing";
    }
}

// A view opened during a tour keeps it running but moves its start from 100 to the present time,
// 5000, so the current camera gets a full period again.
TEST_F(SplitView, OpeningWithARunningTourRestartsItsPeriod) {
    SetClockForTest([] { return int64_t{5000}; });
    hub.Cameras(3);
    hub.state.cycling = 1;
    hub.state.cycleStart = 100;
    Open(k3h);
    EXPECT_EQ(hub.state.cycling, 1);
    EXPECT_EQ(hub.state.cycleStart, 5000);
    EXPECT_FALSE(Control(1546)->isVisibleTo(view.get()));
    EXPECT_TRUE(Greyed(Control(1528)));
    // A period of 0 counts nothing down.
    view->DrawCycleCountdown(0, 0);
    EXPECT_EQ(view->TextAt({20, 28}), "");
}

// The two arrows have their ids swapped in the k4h layout, but in all four layouts the left one
// asks for the next camera and the right one for the previous.
TEST_F(SplitView, FrameButtonsSendTheirCommands) {
    struct Case {
        int viewNumber;
        int leftArrow, rightArrow;
    };
    for (const Case& c :
         {Case{k4h, 1528, 1529}, Case{k4v, 1529, 1528}, Case{k3h, 1529, 1528}, Case{k3v, 1529, 1528}}) {
        SCOPED_TRACE(c.viewNumber);
        hub = FakeHub();
        Open(c.viewNumber);
        // Ties the ids to their places on screen, so that left and right in the table are proved
        // and not just assumed.
        ASSERT_LT(Control(c.leftArrow)->x(), Control(c.rightArrow)->x());
        for (int id : {1521, 1522, 1523, 1524, c.leftArrow, c.rightArrow})
            QTest::mouseClick(Control(id), Qt::LeftButton);
        // The calls follow the order of the clicks: ids 1521 to 1524 exit, show help, minimise and
        // choose a view, then come the arrows. Only the exit command carries the layout's number.
        EXPECT_EQ(hub.calls, (std::vector<Call>{{UWM_EXIT_APP, 0, c.viewNumber},
                                                {UWM_SHOW_HELP, 0, 638},
                                                {UWM_MINIMIZE, 0, 638},
                                                {UWM_SELECT_VIEW, 0, 0},
                                                {UWM_NEXT_CAMERA, 0, 0},
                                                {UWM_PREV_CAMERA, 0, 0}}));
        // Each arrow's tip says what it does.
        EXPECT_EQ(Control(c.leftArrow)->toolTip(), "View the next camera");
        EXPECT_EQ(Control(c.rightArrow)->toolTip(), "View the previous camera");
    }
}

// Both keys only send the exit command and do not close the view themselves.
TEST_F(SplitView, EnterAndEscapeAskTheHubToExitAndTheViewStays) {
    Open(k3v);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(hub.calls, (std::vector<Call>{{UWM_EXIT_APP, 0, k3v}, {UWM_EXIT_APP, 0, k3v}}));
    EXPECT_TRUE(view->isVisible());
}

TEST_F(SplitView, SystemMenuItemsSendWithTheBackgroundOrTheCurrentSlot) {
    hub.Cameras(4);
    hub.state.currentSlot = 3;
    Open(k4v);
    CSkinMenu* menu = view->SystemMenu();
    ASSERT_TRUE(menu && menu->HasMenu());
    struct Item {
        int id;
        const char* text;
        uint32_t message;
        int64_t lParam;
    };
    // The order counts, since each row is checked at its own position; rows with id 0 are
    // separators. The camera settings carry the current slot, 3, and the other commands a fixed
    // number.
    const Item items[] = {
        {32860, " General Setting", UWM_GENERAL_SETTING, 639},
        {0, "", 0, 0},
        {32873, " Camera Basic Setting", UWM_CAMERA_BASIC_SETTING, 3},
        {32870, " Camera Motion Detection Setting", UWM_MOTION_SETTING, 3},
        {32871, " Camera Alert Type Setting", UWM_ALERT_TYPE_SETTING, 3},
        {32872, " Camera Alert Fire Setting", UWM_ALERT_FIRE_SETTING, 3},
        {32869, " Camera Event Scheduler Setting", UWM_EVENT_SCHEDULER_SETTING, 3},
        {33180, " Camera Video Setting", UWM_CAMERA_VIDEO_SETTING, 3},
        {0, "", 0, 0},
        {32875, " Remote Video Monitor Setting", UWM_REMOTE_MONITOR_SETTING, 639},
        {33184, " Data Backup Setting", UWM_BACKUP_SETTING, 702},
        {0, "", 0, 0},
        {33188, " Welcome Wizard", UWM_WELCOME_WIZARD, 639},
        {0, "", 0, 0},
        {32874, " Camera Manager", UWM_CAMERA_MANAGER, 639},
        {33176, " File Manager", UWM_FILE_MANAGER, 639},
        {33177, " Log Browser", UWM_LOG_BROWSER, 639},
        {32922, " Help", UWM_SHOW_HELP, 639},
        {0, "", 0, 0},
        {32923, " Exit", UWM_EXIT_APP, 0},
    };
    // Stops the test on a different count, so that the loop cannot read past the end of the table.
    ASSERT_EQ(menu->ItemCount(), static_cast<int>(std::size(items)));
    for (int pos = 0; pos < menu->ItemCount(); ++pos) {
        const Item& item = items[pos];
        SCOPED_TRACE(item.text);
        ASSERT_EQ(menu->CommandAt(pos), item.id);
        if (item.id == 0) continue;
        EXPECT_EQ(menu->TextOf(item.id).toStdString(), item.text);
        hub.calls.clear();
        // Emits the menu's signal directly, so the mapping from item to hub command is checked
        // without popping the menu up.
        emit menu->Command(item.id);
        EXPECT_EQ(hub.calls, (std::vector<Call>{{item.message, 0, item.lParam}}));
    }
    // The system-menu button pops it up beside itself.
    QTest::mouseClick(Control(1795), Qt::LeftButton);
    EXPECT_TRUE(menu->isVisible());
    // The left edge must be 3 pixels right of the button's own; the vertical place is not
    // compared.
    EXPECT_EQ(menu->x(), Control(1795)->mapToGlobal(QPoint(3, 5)).x());
    menu->hide();
}

// The entry of a layout is 33098 plus its number, so layout 2 must not offer 33100 and layout 5
// must not offer 33103. The count stays at 14 for all four.
TEST_F(SplitView, ViewTypeMenuLeavesOutTheOwnLayout) {
    for (int n : {k3v, k3h, k4v, k4h}) {
        Open(n);
        CSkinMenu* menu = view->ViewTypeMenu();
        EXPECT_EQ(menu->ItemCount(), 14);
        for (int pos = 0; pos < menu->ItemCount(); ++pos) EXPECT_NE(menu->CommandAt(pos), 33098 + n) << n;
    }
}

// Sends one red picture for slot 1 and samples the painted view. Both corners and the centre of
// pane 1 must be red, so the 32 x 24 picture is enlarged to the full pane with no bars left at the
// sides.
TEST_F(SplitView, CameraPicturesFillTheirPanes) {
    struct Case {
        int viewNumber;
        QRect pane1;
    };
    for (const Case& c : {Case{k4h, {181, 22, 180, 122}}, Case{k4v, {2, 150, 160, 106}},
                          Case{k3h, {238, 44, 232, 218}}, Case{k3v, {2, 162, 160, 113}}}) {
        SCOPED_TRACE(c.viewNumber);
        hub = FakeHub();
        hub.Cameras(2);
        Open(c.viewNumber);
        ASSERT_EQ(view->PaneSlots()[1], 1);
        auto* pane = FindControl(view.get(), 1510);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->geometry(), c.pane1);
        QImage red(32, 24, QImage::Format_RGB32);
        red.fill(Qt::red);
        view->ShowPictures({{1, red}});
        const QImage shot = view->grab().toImage();
        // bottomRight is the last pixel inside the rectangle: the pane at 181, 22 with size 180 x
        // 122 ends at 360, 143.
        for (QPoint p : {c.pane1.topLeft(), c.pane1.center(), c.pane1.bottomRight()})
            EXPECT_EQ(shot.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
        // One pixel outside the corner and the middle of pane 0 must not be red: the picture stays
        // within its pane and goes to its own slot only.
        EXPECT_NE(shot.pixelColor(c.pane1.topLeft() - QPoint(1, 1)), QColor(Qt::red));
        EXPECT_NE(shot.pixelColor(view->PaneRect(0).center()), QColor(Qt::red));
    }
}

TEST_F(SplitView, ThreePaneLayoutsHideTheFourthPane) {
    // There are cameras enough for every pane, so the fourth is missing because of the layout and
    // not for want of a camera.
    hub.Cameras(16);
    for (int n : {k3h, k3v}) {
        Open(n);
        EXPECT_EQ(view->PaneSlots().size(), 3u);
        EXPECT_FALSE(FindControl(view.get(), 1488)->isVisibleTo(view.get()));
        // These seven are hidden outright, unlike the buttons of an empty pane, whose Start and
        // snapshot buttons stay visible but greyed.
        for (int id : {1532, 1545, 1531, 1544, 1530, 1543, 1533})
            EXPECT_FALSE(Control(id)->isVisibleTo(view.get())) << id;
    }
    Open(k4h);
    // The same pane shows in a four-pane layout, so the checks above do not pass merely because
    // the id is never visible.
    EXPECT_TRUE(FindControl(view.get(), 1488)->isVisibleTo(view.get()));
    EXPECT_EQ(view->PaneSlots(), (std::vector<int>{0, 1, 2, 3}));
}
}  // namespace
