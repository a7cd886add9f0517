/*
 * Runs a whole hub on the UI thread and checks how its messages, layouts, view buttons, camera
 * frames, tray icon and exit work together. Tests act through SendMessage or by clicking and
 * typing into the current view, then compare the hub's state with what the buttons show. Settings,
 * devices and broken files are mostly prepared before Start; where a file is damaged afterwards,
 * the test is about a running hub. Frames and log lines come from other work going on meanwhile,
 * so they are waited for with WaitUntil, while the effects of a message are checked as soon as it
 * returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "HubFixture.h"
#include "core/SysDataStore.h"
#include "hub/MainDlg.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/SkinHoverButton.h"
#include "ui/toolkit/SkinImageButton.h"
#include "ui/toolkit/TrayIcon.h"
#include "ui/views/GUITabST.h"

namespace fs = std::filesystem;

namespace {
class HubTest : public HubFixture {};

TEST_F(HubTest, OutOfRangeParametersAreRefusedNeverUsedAsIndexes) {
    // No camera is configured here, so the second loop sends its commands to a hub whose slots are
    // empty.
    Start();
    const uint32_t slotCommands[] = {UWM_START_RECORD,      UWM_STOP_RECORD,    UWM_START_ALERT,
                                     UWM_STOP_ALERT,        UWM_START_MONITOR,  UWM_STOP_MONITOR,
                                     UWM_SNAPSHOT,          UWM_CAMERA_REMOVED, UWM_DELAY_RECORD_10S,
                                     UWM_DELAY_SNAPSHOT_5S, UWM_SELECT_CAMERA,  UWM_CAMERA_BASIC_SETTING,
                                     UWM_WIZ_CAMERA_ADDED};
    for (uint32_t m : slotCommands) {
        // 16 is the first number past the slots. 1 << 40 has only zeros in its lower 32 bits: a
        // handler that narrowed it before the check would take it for slot 0 and accept it.
        for (int64_t bad : {int64_t{16}, int64_t{99}, int64_t{-7}, int64_t{1} << 40}) {
            if (m == UWM_SELECT_CAMERA && bad < 0) continue;  // negative selects the last filled slot
            EXPECT_EQ(hub->SendMessage(m, 0, bad), kHubRefused) << std::hex << m << " " << bad;
        }
    }
    // Every number of the vocabulary reaches a handler without harm.
    for (uint32_t m = 0x867; m <= 0x8c6; ++m) {
        // These three would end the hub, change its layout or put the window away in the middle of
        // the loop. For the others no result is compared; it is enough that the hub comes through
        // and still answers the two calls below.
        if (m == UWM_EXIT_APP || m == UWM_SET_VIEW_MODE || m == UWM_MINIMIZE) continue;
        hub->SendMessage(m, 0, 0);
    }
    EXPECT_EQ(hub->SendMessage(UWM_NORMALIZE_VIEW_NUMBER, 0, 1), 2);
    EXPECT_EQ(hub->SendMessage(UWM_NORMALIZE_VIEW_NUMBER, 0, 0), 0);
}

// The worker's call returns only when the UI thread has handled the message. This thread therefore
// has to process events until `done` is set; joining straight away would leave both threads
// waiting for each other.
TEST_F(HubTest, SendFromAWorkerRunsOnTheUiThreadAndReturnsTheResult) {
    Start();
    std::atomic<int64_t> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = hub->SendMessage(UWM_NORMALIZE_VIEW_NUMBER, 0, 1);
        done = true;
    });
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 2);
}

TEST_F(HubTest, EveryLayoutGetsItsWindowSizeAndViewClass) {
    Start();
    // Both sides must be large enough, since the large layouts need 1024 x 768.
    const bool large = QApplication::primaryScreen()->size().width() >= 1024 &&
                       QApplication::primaryScreen()->size().height() >= 768;
    for (int n = 1; n <= kLayoutCount; ++n) {
        SCOPED_TRACE(n);
        const LayoutRow* want = &LayoutForViewNumber(n);
        // On a smaller screen the row's fallback is what must appear. The 1 sent with the message
        // asks for that quietly; with 0 the switch is refused, as the next test shows.
        if (want->needsLargeScreen && !large) want = &LayoutForViewNumber(want->fallbackViewNumber);
        ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, n), kHubDone);
        EXPECT_EQ(hub->LayoutKey(), want->key);
        EXPECT_EQ(hub->size(), QSize(want->windowWidth, want->windowHeight));
        ASSERT_NE(hub->CurrentView(), nullptr);
        // The number the view carries as its control id tells which of the three view classes was
        // built.
        const int viewTemplate = want->viewClass == ViewClass::Single  ? 782
                                 : want->viewClass == ViewClass::Split ? 785
                                                                       : 783;
        EXPECT_EQ(ControlIdOf(hub->CurrentView()), viewTemplate);
        EXPECT_TRUE(hub->IsViewTimerRunning());
    }
    // Numbers outside the table mean the standard layout.
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 0), kHubDone);
    EXPECT_EQ(hub->LayoutKey(), "st");
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 16), kHubDone);
    EXPECT_EQ(hub->LayoutKey(), "st");
}

TEST_F(HubTest, LargeLayoutOnASmallScreenAsksOrFallsBack) {
    if (QApplication::primaryScreen()->size().width() >= 1024) GTEST_SKIP() << "the screen is large";
    Start();
    // With 0 as first parameter the hub refuses and stays in the standard layout; with 1, below,
    // it takes the smaller layout named by the table and reports success.
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 14), kHubRefused);
    EXPECT_EQ(hub->LayoutKey(), "st");
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, 10), kHubDone);
    EXPECT_EQ(hub->LayoutKey(), "mult800-9");
}

TEST_F(HubTest, ABrokenShapeFileRefusesTheSwitchAndKeepsTheLayout) {
    Start();
    // The files are spoiled after the start, so the hub can only notice when a switch reads them.
    // One is missing and the other ends after three bytes, which are two different ways for the
    // reading to fail.
    fs::remove(dir / "3vf.dat");
    {
        std::ofstream truncated(dir / "4hf.dat", std::ios::binary | std::ios::trunc);
        // The length is given because the bytes contain a zero, at which a plain string would end.
        truncated.write("\x02\x00\x04", 3);
    }
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 2), kHubRefused);
    EXPECT_NE(hub->LastMessage().find("Cannot find the system file:"), std::string::npos);
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 5), kHubRefused);
    // A refused switch has to leave the old view in place: the new shape must be read before
    // anything of the current layout is given up.
    EXPECT_EQ(hub->LayoutKey(), "st");
    ASSERT_NE(hub->CurrentView(), nullptr);
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 3), kHubDone);  // the program goes on
}

TEST_F(HubTest, MissingShapeFileAtStartUpEndsWithTheMessage) {
    fs::remove(dir / "LongStf.dat");
    // The hub is built here by hand because Start would fail the test when OnInitDialog returns
    // false, which is the result wanted.
    hub = std::make_unique<CMainDlg>();
    EXPECT_FALSE(hub->OnInitDialog());
    EXPECT_EQ(hub->LastMessage(),
              "Read the background image files failed.Please run the setup program again.");
}

TEST_F(HubTest, SingleViewButtonsFollowTheHubAndCommandTheCurrentSlot) {
    ConfigureTestCameras(2);
    Start();
    // The slots have to hold cameras 0 and 1 in this order, or the checks on slot 1 below would
    // prove nothing.
    ASSERT_EQ(hub->State().slotCamera[0], 0);
    ASSERT_EQ(hub->State().slotCamera[1], 1);
    auto* startAlert = Control<CSkinHoverButton>(1012);
    auto* stopAlert = Control<CSkinHoverButton>(1014);
    ASSERT_TRUE(startAlert && stopAlert);
    // A latched button is one that cannot be pressed now, so of Start and Stop the one that would
    // change nothing is latched.
    EXPECT_TRUE(stopAlert->IsLatched());  // nothing runs: only Start can be pressed
    EXPECT_FALSE(startAlert->IsLatched());

    // Moving to slot 1 tells a button that commands the current slot from one that commands slot
    // 0, which is why slot 0 is checked to stay off.
    hub->SendMessage(UWM_NEXT_CAMERA);
    EXPECT_EQ(hub->State().currentSlot, 1);
    QTest::mouseClick(startAlert, Qt::LeftButton);
    EXPECT_EQ(hub->State().slotAlertOn[1], 1);
    EXPECT_EQ(hub->State().slotAlertOn[0], 0);
    EXPECT_TRUE(startAlert->IsLatched());
    EXPECT_FALSE(stopAlert->IsLatched());
    QTest::mouseClick(stopAlert, Qt::LeftButton);
    EXPECT_EQ(hub->State().slotAlertOn[1], 0);

    // Recording: Start records the current slot and leaves Stop the one to press.
    auto* startRecord = Control<CSkinHoverButton>(1010);
    auto* stopRecord = Control<CSkinHoverButton>(1016);
    QTest::mouseClick(startRecord, Qt::LeftButton);
    EXPECT_EQ(hub->State().slotRecording[1], 1);
    EXPECT_EQ(hub->State().slotRecording[0], 0);
    EXPECT_TRUE(startRecord->IsLatched());
    QTest::mouseClick(stopRecord, Qt::LeftButton);
    EXPECT_EQ(hub->State().slotRecording[1], 0);
    EXPECT_FALSE(startRecord->IsLatched());
}

TEST_F(HubTest, EmptySlotLocksEveryActionAndGreysTheSnapshot) {
    Start();  // no camera
    // With no camera in the slot even Start is latched, unlike a stopped camera, where Start is
    // free.
    for (int id : {1010, 1016, 1012, 1014, 1013, 1015, 1091, 1092, 1093, 1094, 1095, 1096})
        EXPECT_TRUE(Control<CSkinHoverButton>(id)->IsLatched()) << id;
    // The snapshot button does not latch, so its greyed look and its refusal of clicks are
    // separate states and both are checked.
    auto* shot = Control<CSkinImageButton>(1076);
    EXPECT_TRUE(shot->IsDisabledLook());
    EXPECT_FALSE(shot->isEnabled());
}

TEST_F(HubTest, DelayedStartCountsDownThenSendsItsCommand) {
    ConfigureTestCameras(1);
    Start();
    auto* indicator = Control<CSkinButtonBase>(2189);
    QTest::mouseClick(Control<CSkinHoverButton>(1093), Qt::LeftButton);  // alert in 10 s
    EXPECT_EQ(hub->State().delayPending[HubSlotState::kDelayAlert][0], 1);
    EXPECT_TRUE(hub->IsTimerSet(IDT_COUNTDOWN));
    EXPECT_FALSE(indicator->isHidden());
    // While the delay runs, the countdown takes the place of the alert's Start button.
    EXPECT_TRUE(Control<CSkinHoverButton>(1012)->isHidden());
    // The ticks are sent by hand, so ten seconds need not pass. Nine of them bring 10 down to 1
    // with the alert still off; the tenth starts it, clears the pending mark and stops the timer.
    for (int i = 0; i < 9; ++i) hub->SendMessage(UWM_COUNTDOWN_TICK);
    EXPECT_EQ(indicator->text().toStdString(), "1  ");
    EXPECT_EQ(hub->State().slotAlertOn[0], 0);
    hub->SendMessage(UWM_COUNTDOWN_TICK);
    EXPECT_EQ(hub->State().slotAlertOn[0], 1);
    EXPECT_EQ(hub->State().delayPending[HubSlotState::kDelayAlert][0], 0);
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_FALSE(hub->IsTimerSet(IDT_COUNTDOWN));
}

TEST_F(HubTest, LiveFramesArriveFromTestCameras) {
    ConfigureTestCameras(2);
    Start();
    ASSERT_EQ(hub->DeviceCount(), 2);
    ASSERT_TRUE(WaitUntil([&] { return !hub->m_deviceFrames.Latest(0).Empty(); }));
    const Frame first = hub->m_deviceFrames.Latest(0);
    // Comparing the picture's bytes shows that new frames keep coming, not just that one arrived.
    EXPECT_TRUE(WaitUntil([&] { return hub->m_deviceFrames.Latest(0).data != first.data; }))
        << "the frame buffer changes between two grabs";
    // The view got a picture of the shown camera.
    EXPECT_TRUE(WaitUntil([&] { return !hub->CurrentView()->PictureOfSlot(0).isNull(); }));
    // Switching layouts while frames flow.
    for (int n : {3, 6, 8, 1, 2, 15}) EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, n), kHubDone);
}

// Adding all attached cameras keeps the running ones' pictures: a black frame would read as
// motion at the next check and be saved as a snapshot.
TEST_F(HubTest, AddingAllCamerasKeepsTheRunningCamerasPictures) {
    ConfigureTestCameras(1);
    // Set after ConfigureTestCameras, which had put 1 here: two devices are attached but only the
    // first is in the settings.
    setenv("KELVANE_TEST_CAMERAS", "2", 1);
    Start();
    auto black = [](const Frame& f) {
        return f.Empty() || std::all_of(f.data.begin(), f.data.end(), [](uint8_t b) { return b == 0; });
    };
    // A device has no picture until its first grab, so without this wait a black frame would say
    // nothing about a reset.
    ASSERT_TRUE(WaitUntil([&] { return !black(hub->m_deviceFrames.Latest(0)); }));
    hub->SendMessage(UWM_ADD_ALL_CAMERAS);
    // Looked at right after the message, without waiting, because the next grab would cover up a
    // picture that had been reset.
    EXPECT_FALSE(black(hub->m_deviceFrames.Latest(0))) << "the running camera's picture was reset";
    // Two and not three: the camera already configured is not added a second time.
    EXPECT_EQ(hub->m_store.m_sysData.m_cameras.size(), 2u);
}

// The tray icon carries the program's picture; only a left or right press brings the window back.
TEST_F(HubTest, TheTrayRestoresOnALeftOrRightPressOnly) {
    EXPECT_FALSE(CResourceRegistry::Instance().Icon(kTrayIconId).isNull());
    Start();
    hub->show();
    const struct {
        int64_t mouse;
        bool restores;
    } cases[] = {
        {0x200, false},  // a move
        {kTrayLeftDoubleClick, false},
        {kTrayMiddlePress, false},
        {kTrayLeftPress, true},
        {kTrayRightPress, true},
    };
    for (const auto& c : cases) {
        // Hidden anew in each round, so that a window brought back by an earlier press does not
        // count for this one.
        hub->hide();
        hub->SendMessage(UWM_TRAY_NOTIFY, 0, c.mouse);
        EXPECT_EQ(hub->isVisible(), c.restores) << c.mouse;
    }
    // Without a tray to come back from, minimising never hides the window.
    hub->m_store.m_sysData.m_general.m_bMinimizeToTray = 1;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        hub->SendMessage(UWM_MINIMIZE);
        EXPECT_TRUE(hub->isVisible());
    }
}

TEST_F(HubTest, EscapeInTheViewTakesTheExitPathAndSaves) {
    // ConfigureTestCameras is not called, as it would write SysData.dat itself and the check for
    // the file would pass without a save.
    Start();
    hub->show();
    setenv("KELVANE_AUTO_ANSWER", "cancel", 1);
    // The key goes to the view, which has the focus in use, and not to the window. The answer is
    // looked up anew for each question, so changing the variable between the two presses is
    // enough.
    QTest::keyClick(hub->CurrentView(), Qt::Key_Escape);
    EXPECT_TRUE(hub->isVisible()) << "a declined exit keeps everything running";
    setenv("KELVANE_AUTO_ANSWER", "ok", 1);
    QTest::keyClick(hub->CurrentView(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(hub->isVisible());
    EXPECT_TRUE(fs::exists(dir / "SysData.dat"));
    EXPECT_EQ(hub->CurrentView(), nullptr);
}
}  // namespace

namespace {
// Not compared with anything: pictures of every layout for a person to look at, on a screen that
// takes the large ones.
// The log writer's failures reached standard error only: its folder and reason are in the log
// (kept in memory until the file takes lines again).
TEST_F(HubTest, ALogFolderThatCannotBeWrittenIsNamedInTheLog) {
    Start();
    const std::filesystem::path log = dir / "log";
    // The writer must have used its folder once before it is taken away, so that the failure meets
    // a log already running.
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::is_empty(log); }));
    std::filesystem::remove_all(log);
    // A plain file now has the folder's name, so a path below it fails with "Not a directory", and
    // the folder cannot simply be made again.
    std::ofstream(log) << "x";
    // Gives the writer something to write, and with it the occasion to fail.
    hub->AddLog("a line for the writer");
    EXPECT_TRUE(WaitUntil([&] {
        return Logged("The folder " + log.string() + " cannot be written (Not a directory). Recordings");
    }));
}

TEST_F(HubTest, ScreenshotOfEveryLayout) {
    ConfigureTestCameras(2);
    // Before Start and larger than 1024 x 768, so that no layout is replaced by its fallback;
    // TearDown takes the size back.
    OnScreenOf({1280, 1024});
    Start();
    const fs::path out = fs::path(KV_BIN_DIR).parent_path() / "screens";
    fs::create_directories(out);
    for (int n = 1; n <= kLayoutCount; ++n) {
        ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, n), kHubDone);
        ASSERT_TRUE(FramesTaken(3));  // a few pictures arrive
        QImage shot = hub->grab().toImage();
        // The region the window has on screen: outside it, transparent.
        QImage shaped(shot.size(), QImage::Format_ARGB32);
        shaped.fill(Qt::transparent);
        QPainter p(&shaped);
        // An empty mask means that the window has no shape of its own, so the whole picture is
        // kept; used as a clip it would leave nothing.
        p.setClipRegion(hub->mask().isEmpty() ? QRegion(shot.rect()) : hub->mask());
        p.drawImage(0, 0, shot);
        // The painter has to let go of the image before it is saved.
        p.end();
        const std::string name = "layout-" + std::to_string(n) + "-" + hub->LayoutKey() + ".png";
        EXPECT_TRUE(shaped.save(QString::fromStdString((out / name).string())));
    }
}
}  // namespace
