// The viewer's hub with its single view, against kelvane's real web server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "platform/app/Clock.h"
#include "platform/media/Jpeg.h"
#include "tests/apps/ProgramRun.h"
#include "tests/netserver/HttpTestServer.h"
#include "tests/viewer/ScriptedServer.h"
#include "tests/viewer/ViewerHubFixture.h"
#include "tests/viewer/ViewerTestDir.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinMenu.h"
#include "viewer/GUITabST.h"
#include "viewer/MainDlg.h"
#include "viewer/ViewerMessages.h"

namespace {
using namespace kelview;
using namespace kelview_test;
class ViewerHubTest : public ViewerHubFixture {};

TEST_F(ViewerHubTest, ConnectShowsRecordsAndSnapsTheServersCameras) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ASSERT_NE(hub->SingleView(), nullptr);
    EXPECT_EQ(hub->SendMessage(UWM_CONNECT, 0, 702), 0);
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

// A snapshot is kept only when the server sent a picture.
TEST_F(ViewerHubTest, SnapshotWithoutAPictureSavesNothing) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    hub->SendMessage(UWM_CONNECT);
    ASSERT_TRUE(hub->State().connected);
    fs::remove(m_server.Home() / "camera2.jpg");
    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 1), -1);
    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 5), -1);  // a slot without a camera
    EXPECT_TRUE(fs::is_empty(Dir() / "snapshot_output"));
}

TEST_F(ViewerHubTest, FailedConnectionsLeaveItDisconnected) {
    auto empty = Hub("0.0.0.0", m_server.Port());
    empty->SendMessage(UWM_CONNECT);
    EXPECT_FALSE(empty->State().connected);
    EXPECT_FALSE(empty->TimerRunning());

    // Connected once, then the server goes away: a new connect stops fetching and frees the slots.
    auto hub = Hub("127.0.0.1", m_server.Port());
    hub->SendMessage(UWM_CONNECT);
    ASSERT_TRUE(hub->State().connected);
    m_server.Server().Stop();
    hub->SendMessage(UWM_CONNECT);
    EXPECT_FALSE(hub->State().connected);
    EXPECT_FALSE(hub->TimerRunning());
    EXPECT_EQ(hub->SlotCamera(0), -1);
    hub->SendMessage(UWM_FETCH_TICK);  // nothing to fetch, nothing breaks
}

TEST_F(ViewerHubTest, DeclinedExitKeepsRecordingAndSavesNothing) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    hub->SendMessage(UWM_CONNECT);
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

TEST_F(ViewerHubTest, NextAndPreviousWrapOverTheCameras) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    hub->SendMessage(UWM_CONNECT);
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
    int64_t now = 1000;
    SetClockForTest([&] { return now; });
    auto hub = Hub("127.0.0.1", m_server.Port());
    hub->SendMessage(UWM_CONNECT);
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
        now = s.at;
        hub->SendMessage(UWM_FETCH_TICK);
        EXPECT_EQ(hub->State().currentCamera, s.camera) << s.at;
        EXPECT_EQ(hub->SingleView()->CountdownText(), s.countdown) << s.at;
    }
    FindControl<QAbstractButton>(hub->SingleView(), 1805)->click();
    EXPECT_FALSE(hub->State().cycling);
    EXPECT_EQ(hub->SingleView()->CountdownText(), "    ");
    SetClockForTest({});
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
// The menu button's popup follows the connection: Connect while disconnected, Disconnect after.
TEST_F(ViewerHubTest, MenuConnectsAndDisconnects) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    CGUITabST* view = hub->SingleView();
    ASSERT_EQ(view->CurrentMenu()->CommandAt(0), 33199);
    emit view->CurrentMenu()->Command(33199);
    ASSERT_TRUE(hub->State().connected);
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
        hub->SendMessage(UWM_CONNECT);
        ASSERT_TRUE(hub->State().connected) << c.name;
        hub->SendMessage(UWM_DISCONNECT);  // only the snapshot asks the server
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 0), -1) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000)) << c.name;
        if (c.pauseMs) EXPECT_GE(ticks, 5) << "the window froze";
        EXPECT_TRUE(fs::is_empty(Dir() / "snapshot_output")) << c.name;
        hub->SendMessage(UWM_EXIT_APP, 0, 1);
    }
}
}  // namespace
