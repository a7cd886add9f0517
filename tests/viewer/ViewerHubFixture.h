#pragma once
// A viewer hub against kelvane's real web server with two cameras, in a program folder of its own.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/app/Clock.h"
#include "platform/media/Jpeg.h"
#include "tests/apps/ProgramRun.h"
#include "tests/netserver/HttpTestServer.h"
#include "tests/ui/UiTestApp.h"
#include "tests/viewer/ViewerTestDir.h"
#include "ui/views/ViewPlacement.h"
#include "viewer/MainDlg.h"

namespace kelview_test {
using namespace kelview;

inline std::string TestJpeg(int width, int height) {
    Frame f(width, height);
    for (size_t i = 0; i < f.data.size(); ++i) f.data[i] = static_cast<uint8_t>(i % 251);
    std::vector<uint8_t> bytes;
    JpegEncoder().Encode(f, 80, bytes);
    return std::string(bytes.begin(), bytes.end());
}

class ViewerHubFixture : public ViewerTestDir {
protected:
    // How many cameras the server publishes.
    virtual int Cameras() const { return 2; }
    static void SetUpTestSuite() { UiApp(); }
    void SetUp() override {
        ViewerTestDir::SetUp();
        ::setenv("KELVANE_AUTO_ANSWER", "ok", 1);
        StageProgramFolder(Dir());
        m_server.WriteHome("camera1.jpg", TestJpeg(640, 360));
        m_server.WriteHome("camera2.jpg", m_camera2);
        for (int k = 3; k <= Cameras(); ++k)
            m_server.WriteHome("camera" + std::to_string(k) + ".jpg", TestJpeg(64, 48));
        WebServerSettings s;
        s.availableCameras = s.monitoredCameras = Cameras();
        ASSERT_TRUE(m_server.Start(s));
    }
    void TearDown() override {
        ::unsetenv("KELVANE_AUTO_ANSWER");
        ViewerTestDir::TearDown();
    }
    // A hub set to watch `port` of the loopback address.
    std::unique_ptr<CMainDlg> Hub(const std::string& address, int port) {
        auto hub = std::make_unique<CMainDlg>();
        hub->SetNetTimeoutMs(1000);
        kelview::CGeneralData& g = hub->Store().m_sysData.m_General;
        g.m_strServerAddress = address;
        g.m_nServerPort = port;
        g.m_nFramesPerSecond = 5;
        g.m_bVideoFreeSpaceCheck = g.m_bSnapshotFreeSpaceCheck = 0;
        EXPECT_TRUE(hub->Start());
        return hub;
    }
    template <class F>
    static bool Pump(F done) {
        return WaitUntil(
            [&] {
                QApplication::processEvents();
                return done();
            },
            std::chrono::seconds(20));
    }
    // Connect, and the wait for the server's camera list to be answered.
    static void ConnectAndWait(CMainDlg& hub) {
        hub.SendMessage(UWM_CONNECT, 0, 702);
        EXPECT_TRUE(Pump([&] { return !hub.Connecting(); }));
    }
    std::string Probe(const std::string& file) {
        return RunCapture(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=width,height,nb_read_frames -of default=nw=1 '" +
            file + "' 2>&1");
    }

    HttpTestServer m_server;
    std::string m_camera2 = TestJpeg(32, 24);
};

// The same on a screen large enough for the 1024 x 748 layouts, with 16 cameras published.
class LargeScreenHubFixture : public ViewerHubFixture {
protected:
    int Cameras() const override { return 16; }
    void SetUp() override {
        ViewerHubFixture::SetUp();
        SetScreenSizeForTest(QSize(1280, 1024));
    }
    void TearDown() override {
        SetScreenSizeForTest(QSize());
        ViewerHubFixture::TearDown();
    }
};
}  // namespace kelview_test
