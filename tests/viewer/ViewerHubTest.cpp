// The viewer's hub with its single view, against kelvane's real web server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "platform/app/Clock.h"
#include "platform/app/TempFile.h"
#include "platform/media/Jpeg.h"
#include "tests/apps/ProgramRun.h"
#include "tests/kit/FakeClock.h"
#include "tests/netserver/HttpTestServer.h"
#include "tests/viewer/ScriptedServer.h"
#include "tests/viewer/ViewerHubFixture.h"
#include "tests/viewer/ViewerTestDir.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinMenu.h"
#include "viewer/GUITabST.h"
#include "viewer/MainDlg.h"
#include "viewer/PaneViewBase.h"
#include "viewer/StaleMark.h"
#include "viewer/ViewerMessages.h"

namespace {
using namespace kelview;
using namespace kelview_test;
class ViewerHubTest : public ViewerHubFixture {};

TEST_F(ViewerHubTest, ConnectShowsRecordsAndSnapsTheServersCameras) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ASSERT_NE(hub->SingleView(), nullptr);
    ConnectAndWait(*hub);
    ASSERT_TRUE(hub->State().connected);
    EXPECT_TRUE(hub->TimerRunning());
    EXPECT_EQ(hub->SlotCamera(0), 0);
    EXPECT_EQ(hub->SlotCamera(1), 1);
    EXPECT_EQ(hub->SlotCamera(2), -1);

    hub->SendMessage(UWM_START_RECORD, 0, 0);
    ASSERT_EQ(hub->State().recording[0], 1);
    const std::string video = hub->VideoFile(0);
    EXPECT_EQ(video.rfind((Dir() / "video_output" / "1-").string(), 0), 0u) << video;
    // A second start leaves the running recording alone.
    hub->SendMessage(UWM_START_RECORD, 0, 0);
    EXPECT_EQ(hub->VideoFile(0), video);

    ASSERT_TRUE(Pump([&] { return hub->SingleView()->PictureCell() == CGUITabST::kCellMiddle; }));

    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 1), 0);
    std::vector<fs::path> snaps;
    for (const auto& e : fs::directory_iterator(Dir() / "snapshot_output")) snaps.push_back(e.path());
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].filename().string().rfind("2-", 0), 0u);
    EXPECT_EQ(ReadBytes(snaps[0]), std::vector<uint8_t>(m_camera2.begin(), m_camera2.end()));

    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    EXPECT_EQ(hub->State().recording[0], 0);
    const std::string probe = Probe(video);
    EXPECT_NE(probe.find("width=320\nheight=240"), std::string::npos) << probe;
    EXPECT_EQ(probe.find("nb_read_frames=0"), std::string::npos) << probe;
    EXPECT_EQ(probe.find("nb_read_frames=N/A"), std::string::npos) << probe;

    EXPECT_EQ(hub->SendMessage(UWM_EXIT_APP, 0, 14), 0);
    CSysDataStore saved;
    ASSERT_EQ(saved.SaveOrLoad(0), 1);
    EXPECT_EQ(saved.m_sysData.m_nViewNumber, 14);
    ASSERT_EQ(saved.m_sysData.m_vecCameraUrls.size(), 2u);
    EXPECT_EQ(saved.m_sysData.m_vecCameraUrls[1],
              "|http://127.0.0.1:" + std::to_string(m_server.Port()) + "/client?img=camera2.jpg");
}

// Snapshots of one second (or of a second the clock went back to) are files of their own.
TEST_F(ViewerHubTest, SnapshotsOfOneSecondAreFilesOfTheirOwn) {
    FakeClock clock(1709622489);
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    ASSERT_TRUE(hub->State().connected);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 1), 0);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir() / "snapshot_output")) {
        names.insert(e.path().filename().string());
        EXPECT_EQ(ReadBytes(e.path()), std::vector<uint8_t>(m_camera2.begin(), m_camera2.end()));
    }
    ASSERT_EQ(names.size(), 3u);
    const std::string first = *std::prev(names.end());  // "2-...-HHMMSS.jpg" sorts after its numbered ones
    const std::string stem = first.substr(0, first.size() - 4);
    EXPECT_EQ(names, (std::set<std::string>{first, stem + "-1.jpg", stem + "-2.jpg"}));
}

// A disk that holds a snapshot's write stalls neither the window (its timers run meanwhile) nor
// shows half a picture: until the write is whole only the hidden temporary file stands, and then
// the snapshot takes its name with every byte.
TEST_F(ViewerHubTest, ASnapshotHeldByTheDiskStallsNoWindowAndShowsNoHalfFile) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    ASSERT_TRUE(hub->State().connected);
    const fs::path snapshots = Dir() / "snapshot_output";
    std::atomic<bool> held = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    hub->SetSnapshotDiskGateForTest([&](const std::string&) {
        held = true;
        released.wait_for(std::chrono::seconds(5));  // a window that waits here never lets go
    });
    bool ranWhileHeld = false;
    std::vector<std::string> namesWhileHeld;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!held || ranWhileHeld) return;
        ranWhileHeld = true;
        for (const auto& e : fs::directory_iterator(snapshots)) namesWhileHeld.push_back(e.path().filename());
        release.set_value();
    });
    tick.start();
    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 1), 0);
    tick.stop();
    EXPECT_TRUE(ranWhileHeld) << "the window stood still while the disk held the snapshot";
    ASSERT_EQ(namesWhileHeld.size(), 1u);
    EXPECT_TRUE(TempFile::IsTempName(namesWhileHeld[0])) << namesWhileHeld[0];
    std::vector<fs::path> after;
    for (const auto& e : fs::directory_iterator(snapshots)) after.push_back(e.path());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].filename().string().rfind("2-", 0), 0u) << after[0];
    EXPECT_EQ(ReadBytes(after[0]), std::vector<uint8_t>(m_camera2.begin(), m_camera2.end()));
}

// A snapshot is kept only when the server sent a picture; the command is answered 0 either way,
// -1 being its answer to a disk short of space alone.
TEST_F(ViewerHubTest, SnapshotWithoutAPictureSavesNothing) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    ASSERT_TRUE(hub->State().connected);
    fs::remove(m_server.Home() / "camera2.jpg");
    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 1), 0);
    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 5), 0);  // a slot without a camera
    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, -1), 0);
    EXPECT_TRUE(fs::is_empty(Dir() / "snapshot_output"));
}

TEST_F(ViewerHubTest, FailedConnectionsLeaveItDisconnected) {
    auto empty = Hub("0.0.0.0", m_server.Port());
    ConnectAndWait(*empty);
    EXPECT_FALSE(empty->State().connected);
    EXPECT_FALSE(empty->TimerRunning());

    // Connected once, then the server goes away: a new connect stops fetching and frees the slots.
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    ASSERT_TRUE(hub->State().connected);
    m_server.Server().Stop();
    ConnectAndWait(*hub);
    EXPECT_FALSE(hub->State().connected);
    EXPECT_FALSE(hub->TimerRunning());
    EXPECT_EQ(hub->SlotCamera(0), -1);
    hub->SendMessage(UWM_FETCH_TICK);  // nothing to fetch, nothing breaks
}

// Asked to record while the station cannot be reached, the viewer makes no file: a recording's
// file comes with its first picture.
TEST_F(ViewerHubTest, ARecordingWithoutPicturesLeavesNoFile) {
    auto hub = Hub("0.0.0.0", m_server.Port());
    ConnectAndWait(*hub);
    ASSERT_FALSE(hub->State().connected);
    hub->SendMessage(UWM_START_RECORD, 0, 0);
    EXPECT_EQ(hub->State().recording[0], 1);
    hub->SendMessage(UWM_FETCH_TICK);
    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    EXPECT_EQ(hub->State().recording[0], 0);
    const fs::path videos = Dir() / "video_output";
    EXPECT_TRUE(!fs::exists(videos) || fs::is_empty(videos));
}

TEST_F(ViewerHubTest, DeclinedExitKeepsRecordingAndSavesNothing) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    hub->SendMessage(UWM_START_RECORD, 0, 1);
    ASSERT_EQ(hub->State().recording[1], 1);
    ::setenv("KELVANE_AUTO_ANSWER", "no", 1);
    EXPECT_EQ(hub->SendMessage(UWM_EXIT_APP, 0, 1), -1);
    EXPECT_EQ(hub->State().recording[1], 1);
    EXPECT_FALSE(fs::exists(Dir() / "SysData.dat"));
    ::setenv("KELVANE_AUTO_ANSWER", "yes", 1);
    EXPECT_EQ(hub->SendMessage(UWM_EXIT_APP, 0, 1), 0);
    EXPECT_EQ(hub->State().recording[1], 0);
    EXPECT_TRUE(fs::exists(Dir() / "SysData.dat"));
}

// A session that ends (SIGTERM) while a recording runs: nobody answers the question, so the exit
// does not ask. The video is finished with its index and the settings are saved.
TEST_F(ViewerHubTest, ASignalEndsARecordingRunWithoutAsking) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    hub->SendMessage(UWM_START_RECORD, 0, 0);
    ASSERT_EQ(hub->State().recording[0], 1);
    const std::string video = hub->VideoFile(0);
    ASSERT_TRUE(Pump([&] { return hub->SingleView()->PictureCell() == CGUITabST::kCellMiddle; }));
    ::setenv("KELVANE_AUTO_ANSWER", "no", 1);  // a question would keep it running

    hub->ExitOnSignal();
    EXPECT_TRUE(Pump([&] { return hub->State().recording[0] == 0; }));
    EXPECT_TRUE(fs::exists(Dir() / "SysData.dat"));
    const std::string probe = Probe(video);
    EXPECT_NE(probe.find("width=320\nheight=240"), std::string::npos) << probe;
    EXPECT_EQ(probe.find("nb_read_frames=N/A"), std::string::npos) << probe;
    const std::vector<uint8_t> bytes = ReadBytes(video);
    const std::string index = "idx1";
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), index.begin(), index.end()), bytes.end())
        << "the AVI has its index";
}

TEST_F(ViewerHubTest, NextAndPreviousWrapOverTheCameras) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    EXPECT_EQ(hub->State().currentCamera, 0);
    hub->SendMessage(UWM_PREV_CAMERA);
    EXPECT_EQ(hub->State().currentCamera, 1);
    hub->SendMessage(UWM_NEXT_CAMERA);
    EXPECT_EQ(hub->State().currentCamera, 0);
    hub->SendMessage(UWM_NEXT_CAMERA);
    EXPECT_EQ(hub->State().currentCamera, 1);
    hub->SendMessage(UWM_NEXT_CAMERA);
    EXPECT_EQ(hub->State().currentCamera, 0);
}
// Cycling in the single view steps forward once per period boundary, wrapping after the last camera,
// and shows the seconds left.
TEST_F(ViewerHubTest, CyclingStepsOncePerPeriod) {
    FakeClock clock(1000);
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    ASSERT_TRUE(hub->State().connected);
    auto* start = FindControl<QAbstractButton>(hub->SingleView(), 1804);
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_TRUE(hub->State().cycling);
    struct Step {
        int64_t at;
        int camera;
        std::string countdown;
    };
    const std::vector<Step> steps = {
        {1001, 0, "9  "}, {1010, 1, "0  "}, {1010, 1, "0  "}, {1015, 1, "5  "}, {1020, 0, "0  "},
    };
    for (const Step& s : steps) {
        clock.Set(s.at);
        hub->SendMessage(UWM_FETCH_TICK);
        EXPECT_EQ(hub->State().currentCamera, s.camera) << s.at;
        EXPECT_EQ(hub->SingleView()->CountdownText(), s.countdown) << s.at;
    }
    FindControl<QAbstractButton>(hub->SingleView(), 1805)->click();
    EXPECT_FALSE(hub->State().cycling);
    EXPECT_EQ(hub->SingleView()->CountdownText(), "    ");
}

// On a screen smaller than 1024 x 768 the large single layout is refused with a message.
TEST_F(ViewerHubTest, LargeLayoutNeedsALargeScreen) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen->size().width() >= 1024 && screen->size().height() >= 768) GTEST_SKIP() << "large screen";
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 14), -1);
    EXPECT_STREQ(hub->Layout().key, "st");
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, 14), 0);  // silently the standard one
    EXPECT_STREQ(hub->Layout().key, "st");
}
// The tour's countdown stands with its top at (18, 26), white on black; the menus' band shows the title.
TEST_F(ViewerHubTest, TheSingleViewsCountdownAndMenuBandsSitWhereTheyShould) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    CGUITabST* view = hub->SingleView();
    view->DrawCycleCountdown(30, 3);
    const QImage shot = view->grab().toImage();
    const QFontMetrics fm(view->font());
    int top = -1;
    for (int y = 0; y < 60 && top < 0; ++y)
        for (int x = 18; x < 18 + fm.horizontalAdvance("27"); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) {
                top = y;
                break;
            }
    EXPECT_GE(top, 26) << "the digits stand above their place";
    EXPECT_LE(top, 26 + fm.height() / 2);
    EXPECT_EQ(view->CurrentMenu()->BandTextMode(), 0);
    EXPECT_EQ(view->CurrentMenu()->BandText().toStdString(), "Lookwright Remote Client");
}

// The menu button's popup follows the connection: Connect while disconnected, Disconnect after.
TEST_F(ViewerHubTest, MenuConnectsAndDisconnects) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    CGUITabST* view = hub->SingleView();
    ASSERT_EQ(view->CurrentMenu()->CommandAt(0), 33199);
    emit view->CurrentMenu()->Command(33199);
    ASSERT_TRUE(Pump([&] { return hub->State().connected; }));
    EXPECT_FALSE(FindControl<QWidget>(view, 1095)->isVisibleTo(view));
    EXPECT_TRUE(FindControl<QWidget>(view, 1094)->isVisibleTo(view));
    ASSERT_EQ(view->CurrentMenu()->CommandAt(0), 33210);
    emit view->CurrentMenu()->Command(33210);
    EXPECT_FALSE(hub->State().connected);
    EXPECT_FALSE(hub->TimerRunning());
    EXPECT_TRUE(FindControl<QWidget>(view, 1095)->isVisibleTo(view));
}
}  // namespace

namespace {
using namespace kelview;
using namespace kelview_test;

// A snapshot from a server that trickles gives up at the deadline and the window keeps running its
// timers meanwhile; one from a server that sends too much is refused and saves nothing.
TEST_F(ViewerHubTest, SlowOrOversizedSnapshotsAreRefused) {
    struct Case {
        const char* name;
        size_t chunk;
        int pauseMs;
        size_t body;
    };
    for (const Case& c : {Case{"trickle", 1, 200, 1000}, Case{"oversize", 1 << 20, 0, 5 << 20}}) {
        ScriptedServer::Script script;
        std::string body(c.body, '\x11');
        body[0] = '\xFF';
        body[1] = '\xD8';
        script.reply = "HTTP/1.0 200 OK\r\n\r\n" + body;
        script.chunk = c.chunk;
        script.pauseMs = c.pauseMs;
        ScriptedServer server(script);
        auto hub = Hub("127.0.0.1", server.Port());
        ConnectAndWait(*hub);
        ASSERT_TRUE(hub->State().connected) << c.name;
        hub->SendMessage(UWM_DISCONNECT);  // only the snapshot asks the server
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        const auto start = BootClock::now();
        EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 0), 0) << c.name;
        EXPECT_LT(BootClock::now() - start, std::chrono::milliseconds(4000)) << c.name;
        if (c.pauseMs) {
            EXPECT_GE(ticks, 5) << "the window froze";
        }
        EXPECT_TRUE(fs::is_empty(Dir() / "snapshot_output")) << c.name;
        hub->SendMessage(UWM_EXIT_APP, 0, 1);
    }
}
}  // namespace

namespace {
using namespace kelview;
using namespace kelview_test;

// The stale marks a picture last seen at any second from `from` to `to` may carry.
std::set<std::string> StaleTexts(int64_t from, int64_t to) {
    std::set<std::string> texts;
    for (int64_t t = from; t <= to; ++t) texts.insert(StaleText(t));
    return texts;
}

// A camera whose pictures stop coming is drawn dimmed with the time of its last picture, pane by
// pane; its pictures coming again take the mark away. A live camera keeps its pane unmarked.
TEST_F(ViewerHubTest, PanesWithoutNewPicturesAreMarkedWithTheTimeOfTheLast) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    const int64_t connected = NowSeconds();
    ConnectAndWait(*hub);
    ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 6), 0);  // 4 panes, 2 cameras
    CPaneViewBase* view = hub->PaneView();
    ASSERT_NE(view, nullptr);
    const int first = view->PaneCell(0), second = view->PaneCell(1);
    ASSERT_TRUE(Pump([&] { return view->HasPicture(first) && view->HasPicture(second); }));
    // A busy machine may hold a picture back for a while; what counts is what follows.
    EXPECT_TRUE(Pump([&] { return view->StaleTextOf(first).empty(); }));

    const std::vector<uint8_t> bytes = ReadBytes(m_server.Home() / "camera1.jpg");
    const std::string picture(bytes.begin(), bytes.end());
    fs::remove(m_server.Home() / "camera1.jpg");  // camera 1 answers no picture from now on
    // Camera 1 marked while camera 2, still answering, is not.
    ASSERT_TRUE(Pump([&] { return !view->StaleTextOf(first).empty() && view->StaleTextOf(second).empty(); }));
    EXPECT_TRUE(StaleTexts(connected, NowSeconds()).count(view->StaleTextOf(first)))
        << view->StaleTextOf(first);
    EXPECT_EQ(view->StaleTextOf(view->PaneCell(2)), "") << "a pane without a camera";
    EXPECT_TRUE(view->HasPicture(first)) << "the last picture stays, dimmed";

    m_server.WriteHome("camera1.jpg", picture);
    EXPECT_TRUE(Pump([&] { return view->StaleTextOf(first).empty(); }));

    // The single view marks its one picture likewise; disconnecting forgets the mark.
    ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 1), 0);
    fs::remove(m_server.Home() / "camera1.jpg");
    ASSERT_TRUE(Pump([&] { return !hub->SingleView()->StaleText().empty(); }));
    hub->SendMessage(UWM_DISCONNECT);
    EXPECT_EQ(hub->SingleView()->StaleText(), "");
    hub->SendMessage(UWM_EXIT_APP, 0, 1);
}

// A server that never answers the connection holds neither Connect nor Disconnect: the list is
// asked for off the window's thread, and giving up does not wait for the connection.
TEST_F(ViewerHubTest, SilentServerFreezesNeitherConnectNorDisconnect) {
    SocketFd listener = ListenTcp("127.0.0.1", 0, 0);
    const int port = LocalPort(listener.Get());
    SocketFd filler = ConnectTcp("127.0.0.1", port, 2000);  // takes the only place in the backlog
    ASSERT_TRUE(filler.IsOpen());
    auto hub = Hub("127.0.0.1", port);
    hub->SetNetTimeoutMs(120000);
    hub->SendMessage(UWM_CONNECT, 0, 702);
    EXPECT_TRUE(hub->Connecting()) << "Connect waited for the server";
    EXPECT_FALSE(hub->State().connected);
    hub->SendMessage(UWM_CONNECT, 0, 702);  // a second press while waiting changes nothing
    // The server holds the connection for far longer than a Disconnect takes, yet far less than
    // the request's 120 s: a Disconnect that waits for the connection is still waiting when the
    // server lets go (its next attempt is refused), and is caught.
    std::mutex mutex;
    std::condition_variable returned;
    bool disconnected = false;
    std::atomic<bool> letGo{false};
    std::thread server([&] {
        std::unique_lock lock(mutex);
        if (returned.wait_for(lock, std::chrono::seconds(30), [&] { return disconnected; })) return;
        letGo = true;
        listener.Close();
    });
    hub->SendMessage(UWM_DISCONNECT, 0, 702);
    {
        std::lock_guard lock(mutex);
        disconnected = true;
    }
    returned.notify_all();
    server.join();
    EXPECT_FALSE(letGo) << "Disconnect waited for the silent server";
    EXPECT_FALSE(hub->Connecting());
    EXPECT_FALSE(hub->State().connected);
    EXPECT_FALSE(hub->TimerRunning());
    EXPECT_EQ(hub->SendMessage(UWM_EXIT_APP, 0, 1), 0);
}

// Minimising without a tray to hide in leaves the window on the task bar, never hidden; the
// program's dialogs carry its icon.
TEST_F(ViewerHubTest, MinimiseWithoutATrayKeepsTheWindowAndDialogsCarryTheIcon) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    hub->Store().m_sysData.m_General.m_bMinimizeToTray = 1;
    hub->SendMessage(UWM_MINIMIZE);
    EXPECT_TRUE(hub->isVisible());
    EXPECT_TRUE(hub->isMinimized());
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    QDialog dialog;
    EXPECT_FALSE(dialog.windowIcon().isNull());
    hub->SendMessage(UWM_EXIT_APP, 0, 1);
}
}  // namespace
