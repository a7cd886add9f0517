#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/app/Clock.h"
#include "platform/media/Jpeg.h"
#include "tests/apps/ProgramRun.h"
#include "tests/netserver/HttpTestServer.h"
#include "tests/viewer/ScriptedServer.h"
#include "viewer/CameraFetcher.h"
#include "viewer/PictureFetch.h"

using kelview::CameraFetcher;
using kelview::FetchResult;

namespace {
std::string TestJpeg(int width, int height) {
    Frame f(width, height);
    for (size_t i = 0; i < f.data.size(); ++i) f.data[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> bytes;
    JpegEncoder().Encode(f, 80, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Collects what the fetch threads deliver.
class Deliveries {
public:
    CameraFetcher::Deliver Sink() {
        return [this](FetchResult r) {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(r));
            m_changed.notify_all();
        };
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_results.size() >= count; });
    }
    // Waits until each camera 0..cameras-1 delivered at least once: a fast failing camera may
    // deliver several times before a slower one delivers its first.
    bool WaitForEach(int cameras) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            std::set<int> seen;
            for (const FetchResult& r : m_results) seen.insert(r.camera);
            return static_cast<int>(seen.size()) >= cameras;
        });
    }
    std::vector<FetchResult> Results() {
        std::lock_guard lock(m_mutex);
        return m_results;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FetchResult> m_results;
};

TEST(SplitUrl, Parts) {
    struct Case {
        std::string url, host, path, port;
    };
    const std::vector<Case> cases = {
        {"http://10.0.0.1:8099/client?img=camera1.jpg?u=a?p=b", "10.0.0.1", "client?img=camera1.jpg?u=a?p=b",
         "8099"},
        {"  http://host/x  ", "host", "x", "80"},
        {"host:81/", "host", "", "81"},
        {"http://no-slash", "", "no-slash", "80"},
        {"HTTP://upper:1/p", "HTTP", "/upper:1/p", ""},  // only the lower-case scheme is dropped
    };
    for (const Case& c : cases) {
        std::string host, path, port;
        EXPECT_EQ(kelview::SplitUrl(c.url, host, path, port), 1);
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}

TEST(ReplyBody, HeaderIsDroppedAtTheFirstBlankLine) {
    EXPECT_EQ(kelview::ReplyBody("HTTP/1.0 200 OK\r\nA: b\r\n\r\n\xff\xd8jpeg\r\n\r\nmore"),
              "\xff\xd8jpeg\r\n\r\nmore");
    EXPECT_EQ(kelview::ReplyBody("\xff\xd8 no header"), "\xff\xd8 no header");
    EXPECT_EQ(kelview::ReplyBody("HTTP/1.0 200 OK\r\nno blank line"), "");
}

TEST(FetchPicture, BadEntriesFetchNothing) {
    for (const char* entry : {"", "http://127.0.0.1:8099/client?img=camera1.jpg", "|http://127.0.0.1:0/x",
                              "|http://127.0.0.1:99999/x", "|http://127.0.0.1:80a/x", "|http://127.0.0.1:/x"})
        EXPECT_FALSE(kelview::FetchPicture(entry).has_value()) << entry;
}

class FetchFromServer : public ::testing::Test {
protected:
    void SetUp() override {
        m_jpeg = TestJpeg(64, 48);
        m_server.WriteHome("camera1.jpg", m_jpeg);
        m_server.WriteHome("camera2.jpg", TestJpeg(32, 16));
        WebServerSettings s;
        s.availableCameras = s.monitoredCameras = 2;
        s.authorization = true;
        s.user = "bob";
        s.password = "pw";
        ASSERT_TRUE(m_server.Start(s));
    }
    std::string Entry(int camera, const std::string& password = "pw") {
        return "|http://127.0.0.1:" + std::to_string(m_server.Port()) + "/client?img=camera" +
               std::to_string(camera) + ".jpg?u=bob?p=" + password;
    }

    HttpTestServer m_server;
    std::string m_jpeg;
};

TEST_F(FetchFromServer, BodyIsTheStoredPicture) {
    auto body = kelview::FetchPicture(Entry(1));
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, m_jpeg);
}

TEST_F(FetchFromServer, FetcherDeliversDecodedPicturesPerCamera) {
    Deliveries got;
    kelview::FetchOptions patient;
    patient.timeoutMs = 60000;  // a busy machine's loopback may take seconds; time-outs are tested apart
    CameraFetcher fetcher(got.Sink(), patient);
    FetchResult job;
    job.camera = 0;
    job.control = 1200;
    job.draw = true;
    ASSERT_TRUE(fetcher.Start(Entry(1), job));
    job.camera = 1;
    job.draw = false;
    job.record = true;
    ASSERT_TRUE(fetcher.Start(Entry(2), job));
    // Only after those: the server's login throttle refuses its address's guesses unjudged for a
    // while after a wrong password, right ones included.
    ASSERT_TRUE(got.WaitForEach(2));
    job.camera = 2;
    ASSERT_TRUE(fetcher.Start(Entry(1, "wrong"), job));  // refused by the server: no picture
    ASSERT_TRUE(got.WaitForEach(3));
    fetcher.Stop();

    std::map<int, FetchResult> byCamera;
    for (auto& r : got.Results()) byCamera[r.camera] = r;
    EXPECT_TRUE(byCamera[0].ok);
    EXPECT_EQ(byCamera[0].picture.width, 64);
    EXPECT_EQ(byCamera[0].control, 1200);
    EXPECT_TRUE(byCamera[0].draw);
    EXPECT_TRUE(byCamera[1].ok);
    EXPECT_EQ(byCamera[1].picture.height, 16);
    EXPECT_TRUE(byCamera[1].record);
    EXPECT_FALSE(byCamera[2].ok);
}

// A server that accepts and never answers: the camera has one fetch in flight and no second one
// starts for it until the first timed out; other cameras are not held up.
TEST(FetchStalled, OneFetchInFlightPerCameraUntilItTimesOut) {
    SocketFd listener = ListenTcp("127.0.0.1", 0, 8);
    const std::string entry =
        "|http://127.0.0.1:" + std::to_string(LocalPort(listener.Get())) + "/client?img=x";
    Deliveries got;
    kelview::FetchOptions options;
    options.timeoutMs = 300;
    CameraFetcher fetcher(got.Sink(), options);
    FetchResult job;
    job.camera = 0;
    ASSERT_TRUE(fetcher.Start(entry, job));
    EXPECT_FALSE(fetcher.Start(entry, job));
    EXPECT_TRUE(fetcher.InFlight(0));
    job.camera = 1;
    EXPECT_TRUE(fetcher.Start(entry, job));
    job.camera = 16;
    EXPECT_FALSE(fetcher.Start(entry, job));

    ASSERT_TRUE(got.WaitFor(2));
    for (const auto& r : got.Results()) EXPECT_FALSE(r.ok);
    ASSERT_TRUE(WaitUntil([&] { return !fetcher.InFlight(0); }, std::chrono::seconds(20)));
    job.camera = 0;
    EXPECT_TRUE(fetcher.Start(entry, job));
}

// Stopping does not wait out the time-out, and nothing is delivered afterwards.
TEST(FetchStalled, StopEndsWaitingFetches) {
    SocketFd listener = ListenTcp("127.0.0.1", 0, 8);
    const std::string entry =
        "|http://127.0.0.1:" + std::to_string(LocalPort(listener.Get())) + "/client?img=x";
    Deliveries got;
    kelview::FetchOptions options;
    options.timeoutMs = 600000;
    CameraFetcher fetcher(got.Sink(), options);
    FetchResult job;
    for (job.camera = 0; job.camera < 4; ++job.camera) ASSERT_TRUE(fetcher.Start(entry, job));
    fetcher.Stop();
    EXPECT_TRUE(got.Results().empty());
    job.camera = 0;
    EXPECT_FALSE(fetcher.Start(entry, job));
}

// Whether a connection to `port` of this machine waits for the peer's answer (SYN sent).
bool ConnectingTo(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, "%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "02" && remote.substr(remote.size() - 4) == wanted) return true;
    }
    return false;
}

// A server whose backlog is full never answers a new connection: a fetch still connecting to it
// gives up when stopped, not at its time-out.
TEST(FetchStalled, StopEndsFetchesStillConnecting) {
    SocketFd listener = ListenTcp("127.0.0.1", 0, 0);
    const int port = LocalPort(listener.Get());
    SocketFd filler = ConnectTcp("127.0.0.1", port, 2000);  // takes the only place in the backlog
    ASSERT_TRUE(filler.IsOpen());
    const std::string entry = "|http://127.0.0.1:" + std::to_string(port) + "/client?img=x";
    Deliveries got;
    kelview::FetchOptions options;
    options.timeoutMs = 120000;
    CameraFetcher fetcher(got.Sink(), options);
    FetchResult job;
    job.camera = 0;
    ASSERT_TRUE(fetcher.Start(entry, job));
    ASSERT_TRUE(WaitUntil([&] { return ConnectingTo(port); }, std::chrono::seconds(20)));
    auto stopped = std::async(std::launch::async, [&] { fetcher.Stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    stopped.wait();
    EXPECT_TRUE(got.Results().empty());
}
}  // namespace

namespace {
std::string PictureReply(size_t bodyBytes) {
    std::string body(bodyBytes, '\x11');
    body[0] = '\xFF';
    body[1] = '\xD8';
    return "HTTP/1.0 200 OK\r\n\r\n" + body;
}
}  // namespace

// A server that trickles a byte now and then cannot hold a fetch past its one deadline.
TEST(FetchDeadline, TricklingServerIsGivenUpAtTheDeadline) {
    ScriptedServer::Script script;
    script.reply = PictureReply(100000);
    script.chunk = 1;
    script.pauseMs = 100;
    ScriptedServer server(script);
    kelview::FetchOptions options;
    options.timeoutMs = 800;
    const auto start = BootClock::now();
    EXPECT_FALSE(kelview::FetchPicture(
        "|http://127.0.0.1:" + std::to_string(server.Port()) + "/client?img=camera1.jpg", options));
    EXPECT_LT(BootClock::now() - start, std::chrono::milliseconds(3000));
}

// A reply longer than the limit is refused, never cut to a picture; one that fits is whole.
TEST(FetchDeadline, ReplyOverTheLimitIsRefused) {
    struct Case {
        size_t body;
        bool kept;
    };
    const size_t limit = 4 * 1024 * 1024;
    const size_t header = PictureReply(0).size();
    for (const Case& c :
         {Case{limit - header, true}, Case{limit - header + 1, false}, Case{5 << 20, false}}) {
        ScriptedServer::Script script;
        script.reply = PictureReply(c.body);
        ScriptedServer server(script);
        const auto body = kelview::FetchPicture("|http://127.0.0.1:" + std::to_string(server.Port()) +
                                                "/client?img=camera1.jpg");
        EXPECT_EQ(body.has_value(), c.kept) << c.body;
        if (body) {
            EXPECT_EQ(body->size(), c.body);
        }
    }
}

// Pictures larger than any a station publishes are refused before they are decoded, whatever they
// would cost; the largest one there is still decodes.
TEST(FetchPictureSize, LargerThanAStationPublishesIsRefused) {
    struct Case {
        int width, height;
        bool ok;
    };
    for (const Case& c : {Case{640, 480, true}, Case{641, 480, false}, Case{640, 481, false},
                          Case{2048, 2048, false}, Case{480, 640, false}}) {
        ScriptedServer::Script script;
        script.reply = "HTTP/1.0 200 OK\r\n\r\n" + TestJpeg(c.width, c.height);
        ScriptedServer server(script);
        Deliveries got;
        CameraFetcher fetcher(got.Sink());
        FetchResult job;
        job.camera = 3;
        ASSERT_TRUE(fetcher.Start(
            "|http://127.0.0.1:" + std::to_string(server.Port()) + "/client?img=camera4.jpg", job));
        ASSERT_TRUE(got.WaitFor(1));
        const FetchResult r = got.Results()[0];
        EXPECT_EQ(r.ok, c.ok) << c.width << "x" << c.height;
        EXPECT_EQ(r.picture.width, c.ok ? c.width : 0) << c.width << "x" << c.height;
    }
}
