// Publishing cameras through the web server: the server's start and stop with the published
// slots, the pages and pictures of the home folder, and real clients against a running hub.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include "apps/ProgramRun.h"
#include "appsettings/RS1125Dlg.h"
#include "core/SysDataStore.h"
#include "hub/MainDlg.h"
#include "peers/FreePort.h"
#include "platform/app/MessageBox.h"
#include "platform/media/Jpeg.h"
#include "tests/kit/MessageBoxes.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinHoverButton.h"
#include "ui/views/ViewBase.h"

namespace fs = std::filesystem;

namespace {
const char* const kWebFilesFailed =
    "Failed to create the webserver files for the remote services.The sysdata files may be corrupted.Please "
    "run "
    "the setup program again";

// Width and height of a whole JPEG; 0 x 0 for anything else (a missing file included).
std::pair<int, int> JpegSize(const std::string& bytes) {
    Frame decoded;
    JpegDecoder decoder;
    if (bytes.empty() ||
        !decoder.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded))
        return {0, 0};
    return {decoded.width, decoded.height};
}

// A TCP socket on every interface, bound to `port` (0: any free one) and listening.
class Listener {
public:
    explicit Listener(int port = 0) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t len = sizeof a;
        const int one = 1;  // as a server does, so it can take a port the test holds for its servers
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 1) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

bool Connects(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

std::string Shell(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "(did not start)";
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// A hub with test-pattern cameras in a staged program folder of its own, its web server on a
// free port, five pictures a second.
class WebPublish : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        StageProgramFolder(dir);
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
        port = peers::FreePort();
    }
    void TearDown() override {
        if (hub) hub->ExitApp();
        hub.reset();
        QApplication::processEvents();
        SetMessageBoxPresenter(nullptr);
    }

    // `snapSizes` gives each camera its picture size setting.
    void Configure(std::vector<int> snapSizes) {
        setenv("KELVANE_TEST_CAMERAS", std::to_string(snapSizes.size()).c_str(), 1);
        CSysDataStore store((dir / "SysData.dat").string());
        for (size_t i = 0; i < snapSizes.size(); ++i) {
            CCameraData cam;
            cam.m_strType = "webcam";
            cam.m_strName = "cam" + std::to_string(i + 1);
            cam.m_strDeviceName = "Test Pattern " + std::to_string(i + 1);
            cam.m_strDevicePath = "testpattern:" + std::to_string(i + 1);
            cam.m_nDeviceIndex = static_cast<int>(i);
            cam.m_nSnapSize = snapSizes[i];
            store.m_sysData.m_cameras.push_back(cam);
        }
        store.m_sysData.m_general.m_bWelcomeAtStart = 0;
        CRemoteMonitorData& rm = store.m_sysData.m_remoteMonitor;
        rm.m_nPort = port;
        rm.m_nFps = 5;
        rm.m_strHomeDir = Home().string();
        ASSERT_TRUE(store.SaveOrLoad(true));
    }
    void Start() {
        hub = std::make_unique<CMainDlg>();
        ASSERT_TRUE(hub->OnInitDialog()) << hub->LastMessage();
    }
    // One camera published and its picture out; the boxes are caught from here on.
    void PublishOneCamera() {
        Configure({1});
        Start();
        CatchMessageBoxes();
        ASSERT_EQ(Publish(0), kHubDone);
        ASSERT_TRUE(WaitUntil([&] { return PictureFiles() == 1; }));
    }
    // The message boxes shown from here on, title and text.
    void CatchMessageBoxes() { RecordMessageBoxes(boxes); }

    fs::path Home() const { return dir / "webserver"; }
    std::string Template(const std::string& name) const { return ReadText(dir / "sysdata" / name); }
    std::pair<int, int> Picture(int k) const {
        return JpegSize(ReadText(Home() / ("camera" + std::to_string(k) + ".jpg")));
    }
    int PictureFiles() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(Home()))
            n += e.path().filename().string().rfind("camera", 0) == 0 && e.path().extension() == ".jpg";
        return n;
    }
    int64_t Publish(int64_t slot) { return hub->SendMessage(UWM_START_MONITOR, 0, slot); }
    int64_t Withdraw(int64_t slot) { return hub->SendMessage(UWM_STOP_MONITOR, 0, slot); }
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        for (const std::string& l : hub->m_store.m_sysData.m_logLines.Lines())
            texts.push_back(l.substr(l.find('|') + 1));
        return texts;
    }
    int Logged(const std::string& text) const {
        const auto texts = LogTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    // Runs `work` on another thread while the hub goes on running here.
    template <class F>
    auto WhileHubRuns(F work) {
        auto result = std::async(std::launch::async, work);
        WaitUntil([&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                  std::chrono::minutes(5));
        return result.get();
    }

    TempFolder temp{"kv-web"};
    fs::path dir;
    int port = 0;
    std::unique_ptr<CMainDlg> hub;
    std::vector<std::string> boxes;
};

TEST_F(WebPublish, PicturesFollowThePublishedSlotsAndNothingStaleStays) {
    Configure({1, 0, 3});  // 320 x 240, 160 x 120, 640 x 480: each camera's picture is known by its size
    Start();
    const std::pair<int, int> cam1{320, 240}, cam3{640, 480};

    ASSERT_EQ(Publish(0), kHubDone);
    EXPECT_TRUE(hub->IsTimerSet(IDT_WEB_IMAGE));
    EXPECT_EQ(ReadText(Home() / "default.htm"), Template("camera1-1.htm"));
    ASSERT_TRUE(WaitUntil([&] { return Picture(1) == cam1; }));

    ASSERT_EQ(Publish(2), kHubDone);
    EXPECT_EQ(ReadText(Home() / "default.htm"), Template("camera2-1.htm"));
    ASSERT_TRUE(WaitUntil([&] { return Picture(2) == cam3; }));
    EXPECT_EQ(Picture(1), cam1);

    // Withdrawn: at once, not a tick later, slot 2's picture moves to number 1 and number 2 goes.
    ASSERT_EQ(Withdraw(0), kHubDone);
    EXPECT_EQ(Picture(1), cam3);
    EXPECT_FALSE(fs::exists(Home() / "camera2.jpg"));
    EXPECT_EQ(ReadText(Home() / "default.htm"), Template("camera1-1.htm"));
    EXPECT_TRUE(Connects(port));

    // The last one stops the server and takes every picture away.
    ASSERT_EQ(Withdraw(2), kHubDone);
    EXPECT_FALSE(hub->IsTimerSet(IDT_WEB_IMAGE));
    EXPECT_FALSE(Connects(port));
    EXPECT_EQ(PictureFiles(), 0);
    EXPECT_EQ(ReadText(Home() / "default.htm"), Template("camera1-1.htm"));
    for (int i = 0; i < 3; ++i) {  // a tick already posted writes nothing while the camera goes on
        const Frame last = hub->m_deviceFrames.Latest(0);
        ASSERT_TRUE(WaitUntil([&] { return hub->m_deviceFrames.Latest(0).data != last.data; }));
    }
    EXPECT_EQ(PictureFiles(), 0);

    EXPECT_EQ(Logged("Start the Remote Video Monitoring for the camera - cam1 successfully."), 1);
    EXPECT_EQ(Logged("Start the Remote Video Monitoring for the camera - cam3 successfully."), 1);
    EXPECT_EQ(Logged("Stop the Remote Video Monitoring for the camera - cam1 successfully."), 1);
    EXPECT_EQ(Logged("Stop the Remote Video Monitoring for the camera - cam3 successfully."), 1);

    // Nothing to do: refused without a log line.
    const size_t lines = LogTexts().size();
    EXPECT_EQ(Withdraw(0), kHubRefused);  // not published
    EXPECT_EQ(Publish(-1), kHubRefused);  // no slot
    EXPECT_EQ(Withdraw(-1), kHubRefused);
    EXPECT_EQ(Publish(5), kHubRefused);  // no camera in the slot
    EXPECT_EQ(LogTexts().size(), lines);
    EXPECT_FALSE(hub->IsTimerSet(IDT_WEB_IMAGE));
}

// The remote viewer's list used to keep the count of the last publishing, whatever the cameras did.
TEST_F(WebPublish, TheCameraListFollowsEveryChangeOfTheCameras) {
    Configure({1, 1});
    Start();
    ASSERT_EQ(Publish(0), kHubDone);
    ASSERT_EQ(Publish(1), kHubDone);
    const std::string list = "curl -s -g --max-time 20 --http0.9 'http://127.0.0.1:" + std::to_string(port) +
                             "/clientlist?camera'";
    EXPECT_EQ(WhileHubRuns([&] { return Shell(list); }), "no=2?1=camera1.jpg?2=camera2.jpg");
    hub->m_store.m_sysData.m_cameras[1].m_strStatus = "Not Found";  // its device went away
    ASSERT_EQ(hub->SendMessage(UWM_CAMERAS_CHANGED), kHubDone);
    EXPECT_EQ(WhileHubRuns([&] { return Shell(list); }), "no=1?1=camera1.jpg");
}

TEST_F(WebPublish, ATakenPortIsToldAtMostFourTimesAndTheNextTryWorks) {
    Configure({1});
    auto taken = std::make_unique<Listener>(port);
    ASSERT_EQ(taken->Port(), port);
    Start();
    CatchMessageBoxes();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Publish(0), kHubRefused);
        EXPECT_EQ(hub->State().slotMonitoring[0], 0);
        EXPECT_FALSE(hub->IsTimerSet(IDT_WEB_IMAGE));
    }
    const std::string box = "Quarvel Lookwright Message: The web server port:" + std::to_string(port) +
                            " may have been used.Please try to use another port for remote video monitoring.";
    EXPECT_EQ(boxes, std::vector<std::string>(4, box));
    EXPECT_EQ(Logged("Start the Remote Video Monitoring for the camera - cam1 failed."), 5);

    taken.reset();
    EXPECT_EQ(Publish(0), kHubDone);
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_TRUE(Connects(port));
}

TEST_F(WebPublish, APortOutsideTheTcpRangeIsRefusedNotWrapped) {
    Configure({1});
    Start();
    CatchMessageBoxes();
    for (int bad : {0, -1, 65536 + port}) {
        hub->m_store.m_sysData.m_remoteMonitor.m_nPort = bad;
        EXPECT_EQ(Publish(0), kHubRefused) << bad;
        EXPECT_FALSE(Connects(port)) << bad;
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find("The web server port:" + std::to_string(bad) + " may have been used."),
                  std::string::npos);
    }
}

TEST_F(WebPublish, ExitWithdrawsEveryCameraAndStopsTheServer) {
    Configure({1, 1});
    Start();
    ASSERT_EQ(Publish(0), kHubDone);
    ASSERT_EQ(Publish(1), kHubDone);
    ASSERT_TRUE(WaitUntil([&] { return PictureFiles() == 2; }));
    hub->ExitApp();
    EXPECT_FALSE(Connects(port));
    EXPECT_EQ(PictureFiles(), 0);
    // The exit saved the log to its daily file.
    std::string written;
    for (const auto& e : fs::directory_iterator(dir / "log")) written += ReadText(e.path());
    EXPECT_NE(written.find("Stop the Remote Video Monitoring for the camera - cam1 successfully."),
              std::string::npos);
    EXPECT_NE(written.find("Stop the Remote Video Monitoring for the camera - cam2 successfully."),
              std::string::npos);
}

TEST_F(WebPublish, MissingTemplatesRefuseToPublishYetTheLastWithdrawalStopsTheServer) {
    ASSERT_NO_FATAL_FAILURE(PublishOneCamera());

    fs::remove_all(dir / "sysdata");
    EXPECT_EQ(Withdraw(0), kHubRefused);
    EXPECT_EQ(Logged(kWebFilesFailed), 1);
    EXPECT_EQ(hub->State().slotMonitoring[0], 0);
    EXPECT_FALSE(hub->IsTimerSet(IDT_WEB_IMAGE));
    EXPECT_FALSE(Connects(port));
    EXPECT_EQ(PictureFiles(), 0);
    EXPECT_TRUE(boxes.empty());  // a withdrawal only logs

    EXPECT_EQ(Publish(0), kHubRefused);
    EXPECT_EQ(boxes, std::vector<std::string>{std::string("Quarvel Lookwright Message: ") + kWebFilesFailed});
    EXPECT_EQ(Logged(kWebFilesFailed), 2);
    EXPECT_EQ(hub->State().slotMonitoring[0], 0);
    EXPECT_FALSE(Connects(port));
    EXPECT_EQ(Logged("Start the Remote Video Monitoring for the camera - cam1 failed."), 0);
}

// A home folder that cannot be written: the exit's log names the folder and the system's reason
// beside the failure.
TEST_F(WebPublish, AHomeFolderThatCannotBeWrittenAtTheExitIsLoggedAsSuch) {
    ASSERT_NO_FATAL_FAILURE(PublishOneCamera());
    fs::remove_all(Home());
    std::ofstream(Home()) << "x";  // nothing can be made in it
    hub->ExitApp();
    EXPECT_FALSE(Connects(port));
    std::string written;
    for (const auto& e : fs::directory_iterator(dir / "log")) written += ReadText(e.path());
    EXPECT_NE(written.find(kWebFilesFailed), std::string::npos) << written;
    EXPECT_NE(written.find("The folder " + Home().string() + " cannot be written (Not a directory)."),
              std::string::npos)
        << written;
    EXPECT_TRUE(boxes.empty()) << "nothing is shown while leaving";
}

// Each withdrawal that cannot write the pages is logged; the folder's cause is told once.
TEST_F(WebPublish, EveryFailedWithdrawalIsLoggedWithTheCauseOnce) {
    Configure({1, 1, 1});
    Start();
    CatchMessageBoxes();
    for (int slot : {0, 1, 2}) ASSERT_EQ(Publish(slot), kHubDone);
    fs::remove_all(Home());
    std::ofstream(Home()) << "x";  // nothing can be made in it
    for (int slot : {0, 1, 2}) EXPECT_EQ(Withdraw(slot), kHubRefused);
    EXPECT_EQ(Logged(kWebFilesFailed), 3);
    const auto texts = LogTexts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const std::string& t) {
                                return t.rfind("The folder " + Home().string() + " cannot be written", 0) ==
                                       0;
                            }),
              1);
    EXPECT_FALSE(Connects(port));
}

// A probe page of the home folder (served because its name holds "default.htm") that loads the
// cameras page in a frame of the same origin and reports the width of the picture it shows.
const char* const kProbe = R"(<!DOCTYPE html><html><head><title>waiting</title></head><body>
<iframe id="f" src="default.htm"></iframe>
<script>
setInterval(function () {
  var img = document.getElementById("f").contentDocument.querySelector("img");
  if (img && img.naturalWidth > 0) document.title = "shown " + img.naturalWidth;
}, 100);
</script></body></html>)";

TEST_F(WebPublish, BrowsersAndTheRemoteViewerSeeTheLivePicture) {
    Configure({1, 1});
    Start();
    // The view's button publishes the shown camera.
    auto* publish = FindControl<CSkinHoverButton>(hub->CurrentView(), 1013);
    ASSERT_NE(publish, nullptr);
    QTest::mouseClick(publish, Qt::LeftButton);
    ASSERT_EQ(hub->State().slotMonitoring[0], 1);
    ASSERT_TRUE(WaitUntil([&] { return Picture(1).first > 0; }));

    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const std::string curl = "curl -s -g --max-time 20 --http0.9 ";
    EXPECT_EQ(WhileHubRuns([&] { return Shell(curl + "'" + base + "/default.htm'"); }),
              Template("camera1-1.htm"));
    EXPECT_EQ(WhileHubRuns([&] { return Shell(curl + "'" + base + "/clientlist?camera'"); }),
              "no=1?1=camera1.jpg");

    // Two pictures with a new one published in between: both whole, and the camera moved on.
    const auto [first, second] = WhileHubRuns([&] {
        std::string a = Shell(curl + "'" + base + "/camera1.jpg'");
        WaitUntil([&] {
            const std::string now = ReadText(Home() / "camera1.jpg");
            return now != a && JpegSize(now) == std::make_pair(320, 240);
        });
        return std::make_pair(a, Shell(curl + "'" + base + "/camera1.jpg'"));
    });
    EXPECT_EQ(JpegSize(first), std::make_pair(320, 240));
    EXPECT_EQ(JpegSize(second), std::make_pair(320, 240));
    EXPECT_NE(first, second);

    // The serving threads' log lines reach the hub's log.
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("Accept the remote video monitoring requests from IP:127.0.0.1") == 1; }));

    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    std::ofstream(Home() / "probedefault.htm") << kProbe;
    const std::string dom = WhileHubRuns([&] {
        return Shell(std::string(KV_SOURCE_DIR) + "/tests/peers/chromium-dump-dom.sh '" + base +
                     "/probedefault.htm'");
    });
    EXPECT_NE(dom.find("<title>shown 320</title>"), std::string::npos) << dom;
}

// A key made in the security dialog scrambles what the server sends the remote client for camera 2
// from then on, with the key the file holds; camera 1 stays plain.
TEST_F(WebPublish, AKeyMadeInTheSecurityDialogScramblesTheServedPictures) {
    Configure({1, 1});
    {
        CSysDataStore store((dir / "SysData.dat").string());
        ASSERT_TRUE(store.SaveOrLoad(false));
        CRemoteMonitorData& rm = store.m_sysData.m_remoteMonitor;
        rm.m_bAuthorization = 1;
        rm.m_strUser = "ann";
        rm.m_strPassword = "pw";
        rm.m_bHasKey = 1;  // an older key: the dialog's key box starts checked
        std::fill(std::begin(rm.m_key), std::end(rm.m_key), 0x5A);
        ASSERT_TRUE(store.SaveOrLoad(true));
    }
    Start();
    ASSERT_EQ(Publish(0), kHubDone);
    ASSERT_EQ(Publish(1), kHubDone);
    ASSERT_TRUE(WaitUntil([&] { return Picture(2).first > 0; }));

    EXPECT_EQ(hub->SendMessage(UWM_REMOTE_SECURITY_SETTING), kHubDone);
    auto* dlg = hub->findChild<CRS1125Dlg*>();
    ASSERT_NE(dlg, nullptr);
    dlg->OnCreateKey();
    dlg->OnOK();
    ASSERT_TRUE(WaitUntil([&] { return hub->findChild<CRS1125Dlg*>() == nullptr; }));
    const std::string file = ReadText(dir / "lookwright.key");
    ASSERT_EQ(file.size(), 139u);
    const std::string key = file.substr(11);
    EXPECT_NE(key, std::string(128, '\x5A'));

    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    auto fetch = [&](int camera) {
        return WhileHubRuns([&] {
            return Shell("curl -s -g --max-time 20 '" + base + "/client?img=camera" + std::to_string(camera) +
                         ".jpg?u=ann?p=pw'");
        });
    };
    const std::string sent = fetch(2);
    ASSERT_GT(sent.size(), 0u);
    std::string unscrambled = sent;
    // Every step of 5000 bytes starts again at the key's first byte.
    for (size_t i = 0; i < unscrambled.size(); ++i)
        unscrambled[i] = static_cast<char>(unscrambled[i] ^ key[(i % 5000) % 128]);
    EXPECT_EQ(JpegSize(unscrambled), std::make_pair(320, 240));
    EXPECT_EQ(JpegSize(sent), std::make_pair(0, 0));
    EXPECT_EQ(JpegSize(fetch(1)), std::make_pair(320, 240));
}
}  // namespace
