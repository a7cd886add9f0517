// The viewer's layouts chosen in the view-mode chooser, with the split and multi-camera views
// against kelvane's real web server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>

#include "tests/kit/FakeClock.h"
#include "tests/viewer/ViewerHubFixture.h"
#include "ui/toolkit/ControlId.h"
#include "viewer/GUITab34VH.h"
#include "viewer/GUITabMult.h"
#include "viewer/GUITabST.h"
#include "viewer/PaneViewBase.h"
#include "viewer/SelectViewDlg.h"

namespace {
using namespace kelview;
using namespace kelview_test;

class ViewerLayoutsTest : public LargeScreenHubFixture {};

// Every layout button of the chooser switches the running hub, whose panes then show pictures.
TEST_F(ViewerLayoutsTest, EveryLayoutOfTheChooserShowsThePicturesOfItsPanes) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    ASSERT_TRUE(hub->State().connected);
    struct Case {
        int button;
        const char* key;
        int panes;  // 0: the single view
    };
    const Case cases[] = {
        {2200, "st", 0},          {2201, "longl", 0},        {2202, "mult800-1", 1}, {2203, "mult1024-1", 1},
        {2204, "3v", 3},          {2205, "3h", 3},           {2206, "4v", 4},        {2207, "4h", 4},
        {2208, "mult800-4", 4},   {2209, "mult1024-4", 4},   {2210, "mult800-9", 9}, {2212, "mult1024-9", 9},
        {2213, "mult800-16", 16}, {2214, "mult1024-16", 16},
    };
    CSelectViewDlg chooser([&](uint32_t m, uint64_t w, int64_t l) { return hub->SendMessage(m, w, l); });
    for (const Case& c : cases) {
        auto* button = FindControl<QAbstractButton>(&chooser, c.button);
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
        ASSERT_STREQ(hub->Layout().key, c.key);
        EXPECT_TRUE(hub->TimerRunning()) << c.key;
        if (c.panes == 0) {
            ASSERT_NE(hub->SingleView(), nullptr);
            EXPECT_TRUE(Pump([&] { return hub->SingleView()->PictureCell() != 0; })) << c.key;
            continue;
        }
        CPaneViewBase* view = hub->PaneView();
        ASSERT_NE(view, nullptr) << c.key;
        ASSERT_EQ(view->PaneCount(), c.panes) << c.key;
        for (int k = 0; k < c.panes; ++k) {
            EXPECT_EQ(view->PaneSlot(k), k) << c.key;
            EXPECT_TRUE(Pump([&] { return view->HasPicture(view->PaneCell(k)); })) << c.key << " pane " << k;
        }
    }
    EXPECT_EQ(hub->SendMessage(UWM_EXIT_APP, 0, hub->Layout().viewNumber), 0);
    CSysDataStore saved;
    ASSERT_EQ(saved.SaveOrLoad(0), 1);
    EXPECT_EQ(saved.m_sysData.m_nViewNumber, 11);
}

// Each pane records and snaps its own camera; the recording plays in ffprobe.
TEST_F(ViewerLayoutsTest, PanesRecordAndSnapTheirOwnCameras) {
    for (int viewNumber : {4, 9}) {
        auto hub = Hub("127.0.0.1", m_server.Port());
        ConnectAndWait(*hub);
        ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, viewNumber), 0);
        CPaneViewBase* view = hub->PaneView();
        ASSERT_NE(view, nullptr);
        const int pane = 2;
        const bool split = viewNumber == 4;
        const int recordId = split ? 1520 : 51476 + pane;
        const int stopId = split ? 1538 : 51492 + pane;
        const int snapId = split ? 1527 : 1927 + pane;
        FindControl<QAbstractButton>(view, recordId)->click();
        ASSERT_EQ(hub->State().recording[2], 1);
        EXPECT_FALSE(FindControl<QWidget>(view, recordId)->isVisibleTo(view));
        EXPECT_TRUE(FindControl<QWidget>(view, stopId)->isVisibleTo(view));
        const std::string video = hub->VideoFile(2);
        EXPECT_EQ(video.rfind((Dir() / "video_output" / "3-").string(), 0), 0u) << video;
        FindControl<QAbstractButton>(view, snapId)->click();
        // Frames for a while: at 5 a second, more than a few.
        const int64_t until = NowSeconds() + 2;
        Pump([&] { return NowSeconds() >= until; });
        FindControl<QAbstractButton>(view, stopId)->click();
        EXPECT_EQ(hub->State().recording[2], 0);
        const std::string probe = Probe(video);
        EXPECT_NE(probe.find("width=320\nheight=240"), std::string::npos) << probe;
        EXPECT_EQ(probe.find("nb_read_frames=0"), std::string::npos) << probe;
        bool snapped = false;
        for (const auto& e : fs::directory_iterator(Dir() / "snapshot_output"))
            snapped = snapped || e.path().filename().string().rfind("3-", 0) == 0;
        EXPECT_TRUE(snapped);
        for (const auto& e : fs::directory_iterator(Dir() / "snapshot_output")) fs::remove(e.path());
        hub->SendMessage(UWM_EXIT_APP, 0, viewNumber);
    }
}

// Split and multi-camera layouts cycle backward, the one-camera multi layout forward, the
// 16-camera ones never.
TEST_F(ViewerLayoutsTest, CyclingStepsByLayout) {
    FakeClock clock(1000);
    struct Case {
        int viewNumber;
        int startId;
        std::vector<int> cameras;  // the first camera after each of three periods
    };
    const std::vector<Case> cases = {
        {3, 1546, {15, 14, 13}},
        {6, 1948, {15, 14, 13}},
        {12, 1948, {1, 2, 3}},
        {8, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto hub = Hub("127.0.0.1", m_server.Port());
        ConnectAndWait(*hub);
        ASSERT_TRUE(hub->State().connected) << c.viewNumber;
        ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, c.viewNumber), 0);
        CPaneViewBase* view = hub->PaneView();
        ASSERT_NE(view, nullptr);
        if (c.startId) {
            FindControl<QAbstractButton>(view, c.startId)->click();
        } else {
            EXPECT_EQ(FindControl<QWidget>(view, 1948), nullptr);  // no cycle buttons at all
            hub->State();
        }
        for (int step = 0; step < 3; ++step) {
            clock.Advance(3);
            hub->SendMessage(UWM_FETCH_TICK);
            clock.Advance(7);
            hub->SendMessage(UWM_FETCH_TICK);
            EXPECT_EQ(hub->State().currentCamera, c.cameras[step]) << c.viewNumber << " step " << step;
            EXPECT_EQ(view->PaneSlot(0), c.cameras[step]) << c.viewNumber;
        }
        EXPECT_EQ(view->CountdownText(), c.startId ? "0  " : "") << c.viewNumber;
        hub->SendMessage(UWM_EXIT_APP, 0, 1);
    }
}

// A pane whose fetch thread cannot start three times stays dark; the hub goes on.
TEST_F(ViewerLayoutsTest, PaneWhoseFetchCannotStartStopsAfterThreeFailures) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 6), 0);
    hub->FailFetchStartsForTest(true);
    for (int tick = 1; tick <= 4; ++tick) {
        hub->SendMessage(UWM_FETCH_TICK);
        EXPECT_EQ(hub->FetchFailures(0), std::min(tick, 3)) << tick;
    }
    EXPECT_FALSE(hub->CellActive(0));
    EXPECT_FALSE(hub->CellActive(3));
    EXPECT_TRUE(hub->CellActive(4));  // no pane 4 in a 4-camera layout
}

// Switching layouts, minimising and restoring inside the running modal loop keep the program
// running; only Exit ends it.
TEST_F(ViewerLayoutsTest, LayoutSwitchesInsideTheRunningLoopKeepItRunning) {
    auto hub = std::make_unique<CMainDlg>();
    bool ran = false;
    std::vector<std::string> keys;
    QTimer::singleShot(0, [&] {
        // Three layouts from the chooser, opened from the view as a user does.
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<CSelectViewDlg*>(hub->OpenDialog());
            ASSERT_NE(chooser, nullptr);
            for (int id : {2206, 2213, 2205}) {
                FindControl<QAbstractButton>(chooser, id)->click();
                keys.push_back(hub->Layout().key);
                // The chooser's loop runs on between clicks, with the view that opened it waiting below.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
            }
            FindControl<QAbstractButton>(chooser, CSelectViewDlg::kClose)->click();
        });
        FindControl<QAbstractButton>(hub->SingleView(), 1078)->click();
        // Minimising and the tray icon's click never end the loop either.
        hub->SendMessage(UWM_MINIMIZE);
        hub->SendMessage(UWM_TRAY_NOTIFY, 0, 0x201);
        QTimer::singleShot(200, [&] {
            ran = hub->isVisible();
            hub->SendMessage(UWM_EXIT_APP, 0, 3);
        });
    });
    EXPECT_EQ(hub->Run(), 0);
    EXPECT_EQ(keys, (std::vector<std::string>{"4v", "mult800-16", "3h"}));
    EXPECT_TRUE(ran);
}

// A layout whose shape file is missing is refused and the program keeps its layout.
TEST_F(ViewerLayoutsTest, MissingShapeFileRefusesTheSwitch) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    fs::remove(Dir() / "4vf.dat");
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 4), -1);
    EXPECT_STREQ(hub->Layout().key, "st");
    EXPECT_NE(hub->SingleView(), nullptr);
    EXPECT_NE(hub->LastError().find("4vf.dat"), std::string::npos);
    EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 5), 0);
}
}  // namespace
