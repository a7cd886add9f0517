// When the system refuses to watch a descriptor (out of watches, say), the server does not hold it
// unseen until a deadline: a connection is closed at once, a listener that cannot be watched fails
// the start.
#include <sys/epoll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "HttpTestServer.h"
#include "platform/app/Clock.h"
#include "tests/kit/TimeFactor.h"
#include "tests/kit/WaitUntil.h"

namespace {
using Clock = BootClock;

const std::string kList = "no=2?1=camera1.jpg?2=camera2.jpg";
const std::string kWatchFailure =
    "The web server failed to watch a connection: Watch Socket   Error Code No:#" + std::to_string(ENOSPC);

// Passes every change of the watch list to the system but the first one with `op` and `events`
// after Arm, which fails as when the user's watches run out.
class RefusingWatches {
public:
    RefusingWatches(int op, uint32_t events) : m_op(op), m_events(events) {}
    void Arm() { m_armed = true; }
    CWebServer::WatchControl Control() {
        return [this](int epoll, int op, int fd, epoll_event* e) {
            if (op == m_op && e && e->events == m_events && m_armed.exchange(false)) {
                errno = ENOSPC;
                return -1;
            }
            return ::epoll_ctl(epoll, op, fd, e);
        };
    }

private:
    int m_op;
    uint32_t m_events;
    std::atomic<bool> m_armed{false};
};

WebServerSettings Cameras() {
    WebServerSettings s;
    s.availableCameras = s.monitoredCameras = 2;
    return s;
}

int Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// Each case would otherwise keep the connection for the 10 s of a line or of a write (the slowest
// build's bound stays below them).
TEST(HttpWatch, AConnectionTheLoopCannotWatchIsClosedAtOnce) {
    const std::string big(16 << 20, 'b');  // more than the socket takes at once
    struct Case {
        const char* name;
        int op;
        uint32_t events;
        std::string request;
    } cases[] = {
        {"just accepted, silent", EPOLL_CTL_ADD, EPOLLIN | EPOLLRDHUP, ""},
        {"an answer handed back to the loop", EPOLL_CTL_ADD, 0, "GET /camera2.jpg HTTP/1.0\r\n\r\n"},
        {"an answer written as the peer takes it", EPOLL_CTL_MOD, EPOLLOUT,
         "GET /camera2.jpg HTTP/1.0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer m;
        m.WriteHome("camera1.jpg", "picture one");
        m.WriteHome("camera2.jpg", big);
        RefusingWatches watches(c.op, c.events);
        m.Server().SetWatchControlForTest(watches.Control());
        ASSERT_TRUE(m.Start(Cameras()));
        watches.Arm();
        SocketFd client = ConnectFrom(m.Port(), "127.0.0.1");
        ASSERT_TRUE(client.IsOpen());
        const auto start = Clock::now();
        if (!c.request.empty()) SendAll(client.Get(), c.request, 1000);
        std::string received;
        char buf[65536];
        for (ssize_t n; (n = ReceiveSome(client.Get(), buf, sizeof buf, 20000)) > 0;)
            received.append(buf, size_t(n));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(seconds, 5.0 * TestTimeFactor());
        EXPECT_LT(received.size(), big.size());  // cut, not finished
        EXPECT_TRUE(WaitUntil([&] { return m.Server().Connections() == 0; })) << m.Server().Connections();
        EXPECT_EQ(Count(m.LogTexts(), kWatchFailure), 1);
        // The next client is watched and served.
        EXPECT_EQ(Get(m.Port(), "/clientlist?camera"), kList);
    }
}

TEST(HttpWatch, AListenerTheLoopCannotWatchFailsTheStart) {
    HttpTestServer m;
    RefusingWatches watches(EPOLL_CTL_ADD, EPOLLIN);
    watches.Arm();
    m.Server().SetWatchControlForTest(watches.Control());
    std::string error;
    EXPECT_FALSE(
        m.Server().Start(0, std::make_shared<const WebServerSettings>(Cameras()), "127.0.0.1", &error));
    EXPECT_EQ(error, "Listen Socket   Error Code No:#" + std::to_string(ENOSPC));
    EXPECT_FALSE(m.Server().IsRunning());
    // Nothing was left half made: the next start serves.
    ASSERT_TRUE(m.Start(Cameras()));
    EXPECT_EQ(Get(m.Port(), "/clientlist?camera"), kList);
}
}  // namespace
