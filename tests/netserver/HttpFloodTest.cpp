// Floods of idle, trickling and slow-reading connections: honest clients are still served at once,
// every hostile connection ends at its deadline or makes room for new ones, and a stop lets the
// answers being written finish.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>

#include "HttpTestServer.h"
#include "netserver/http/HttpAuthorizer.h"
#include "peers/FreePort.h"
#include "platform/app/Clock.h"
#include "tests/kit/TimeFactor.h"
#include "tests/kit/WaitUntil.h"

namespace {
using namespace std::chrono_literals;
using Clock = BootClock;

const std::string kList = "no=2?1=camera1.jpg?2=camera2.jpg";
const std::string kPicture = "picture one";

// Seconds from `start` until the peer closes `s` (-1 when it answers with a byte or stays open
// for `limitMs`).
double SecondsUntilClosed(int fd, Clock::time_point start, int limitMs) {
    char b;
    ssize_t n = ReceiveSome(fd, &b, 1, limitMs);
    if (n != 0 && n != kReceiveError) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A connection from `source` on a local port of the flooding clients' own range: a flood of
// ordinary client sockets would take the free ports that tests running beside this one pick.
SocketFd ConnectBelowEphemeralPorts(int port, const std::string& source) {
    static int next = static_cast<int>(::getpid() % peers::kPortSpan);
    for (int attempt = 0; attempt < 4000; ++attempt) {
        SocketFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_port =
            htons(static_cast<uint16_t>(peers::FloodClientPortBase() + next++ % peers::kPortSpan));
        ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        if (::bind(s.Get(), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) continue;  // taken
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        if (::connect(s.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return {};
        return s;
    }
    return {};
}

bool IsClosed(int fd) {
    char b;
    ssize_t n = ReceiveSome(fd, &b, 1, 0);
    return n == 0 || n == kReceiveError;
}

class HttpFlood : public ::testing::Test {
protected:
    void Start(int requestTimeout = 30) {
        m.WriteHome("default.htm", "<html>cameras</html>");
        m.WriteHome("camera1.jpg", kPicture);
        WebServerSettings s;
        s.requestTimeoutSeconds = requestTimeout;
        s.availableCameras = s.monitoredCameras = 2;
        ASSERT_TRUE(m.Start(s));
    }

    // Starts the server with its descriptor limit at twice `room`: room for `room` connections.
    void StartWithRoomFor(int room) {
        rlimit old{};
        ::getrlimit(RLIMIT_NOFILE, &old);
        rlimit low = old;
        low.rlim_cur = static_cast<rlim_t>(2 * room);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        Start();
        ::setrlimit(RLIMIT_NOFILE, &old);
    }

    // User "bob", password "pw", authorisation on.
    static WebServerSettings WithLogin() {
        WebServerSettings s;
        s.user = "bob";
        s.password = "pw";
        s.authorization = true;
        s.availableCameras = s.monitoredCameras = 2;
        return s;
    }

    // `count` connections, `perAddress` from each of 127.0.0.<first>, <first + 1>, ...
    std::vector<SocketFd> Open(int count, int first, int perAddress) {
        std::vector<SocketFd> open;
        for (int i = 0; i < count; ++i) {
            open.push_back(
                ConnectBelowEphemeralPorts(m.Port(), "127.0.0." + std::to_string(first + i / perAddress)));
            EXPECT_TRUE(open.back().IsOpen()) << i;
        }
        return open;
    }

    // The answer to `path` from 127.0.0.1 and the seconds it took.
    std::pair<std::string, double> Timed(const std::string& path) {
        auto start = Clock::now();
        std::string answer = Get(m.Port(), path);
        return {answer, std::chrono::duration<double>(Clock::now() - start).count()};
    }

    // 100 silent and kTrickling trickling connections, the i-th from `source(i)`, reopened from
    // the same source as soon as the server closes one, on a server given room for 100 (its
    // descriptor limit at start), as 1 200 against 1 024 so that a loaded machine churns fast
    // enough; once `churned` were reopened, clients from 127.0.0.1 that send their request 200 ms
    // and 1 s after connecting are all served.
    void ServeThroughAReopeningFlood(std::string (*source)(int), long churned) {
        StartWithRoomFor(100);
        const int kIdle = 100, kTrickling = 20;
        std::vector<SocketFd> flood;
        for (int i = 0; i < kIdle + kTrickling; ++i)
            flood.push_back(ConnectBelowEphemeralPorts(m.Port(), source(i)));
        std::atomic<bool> done{false};
        std::atomic<long> reopened{0};
        std::thread attacker([&] {
            auto lastTrickle = Clock::now();
            std::vector<pollfd> fds(flood.size());
            while (!done) {
                for (size_t i = 0; i < flood.size(); ++i) fds[i] = {flood[i].Get(), POLLIN | POLLRDHUP, 0};
                ::poll(fds.data(), fds.size(), 5);
                for (size_t i = 0; i < flood.size() && !done; ++i) {
                    if (flood[i].IsOpen() && fds[i].revents == 0) continue;
                    flood[i] = ConnectBelowEphemeralPorts(m.Port(), source(static_cast<int>(i)));
                    ++reopened;
                }
                if (Clock::now() - lastTrickle >= 50ms) {
                    for (size_t i = kIdle; i < flood.size(); ++i)
                        (void)!::send(flood[i].Get(), "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    lastTrickle = Clock::now();
                }
            }
        });
        // The flood fills the server and churns before the honest client comes.
        ASSERT_TRUE(WaitUntil([&] { return reopened > churned; }, 60s)) << reopened;

        struct Round {
            std::chrono::milliseconds wait;  // between connecting and sending the request
            int times;
        } rounds[] = {{200ms, 20}, {1000ms, 5}};
        for (const Round& r : rounds) {
            int served = 0;
            for (int i = 0; i < r.times; ++i) {
                SocketFd s = ConnectFrom(m.Port(), "127.0.0.1");
                std::this_thread::sleep_for(r.wait);  // the client's own pace: what is tested
                SendAll(s.Get(), std::string("GET /clientlist?camera HTTP/1.0\r\n\r\n"), 5000);
                std::string reply;
                char buf[4096];
                for (ssize_t n; (n = ReceiveSome(s.Get(), buf, sizeof buf, 10000)) > 0;)
                    reply.append(buf, size_t(n));
                served += reply == kList;
            }
            EXPECT_EQ(served, r.times)
                << "after " << r.wait.count() << " ms; the flood reopened " << reopened;
        }
        done = true;
        attacker.join();
    }

    HttpTestServer m;
};

TEST_F(HttpFlood, HonestClientsAreServedAtOnceUnderAThousandIdleAndTwoHundredTricklingConnections) {
    Start();
    std::vector<SocketFd> idle = Open(1000, 20, 125);
    std::vector<SocketFd> trickling = Open(200, 40, 100);
    std::atomic<bool> done{false};
    std::thread trickler([&] {  // one byte of a never-ending request line to each, over and over
        while (!done) {
            for (SocketFd& s : trickling) (void)!::send(s.Get(), "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(50ms);
        }
    });
    // A slow reader of a large answer is written to without holding anyone up.
    m.WriteHome("camera2.jpg", std::string(8 << 20, 'p'));
    SocketFd slowReader = ConnectFrom(m.Port(), "127.0.0.60");
    SendAll(slowReader.Get(), std::string("GET /camera2.jpg HTTP/1.0\r\n\r\n"), 1000);
    // Every connection accepted and waiting: the server holds as many as it keeps.
    WaitUntil([&] { return m.Server().Connections() >= CConnectionTable::kMaxConnections; }, 60s);

    for (int round = 0; round < 3; ++round) {
        auto [list, listSeconds] = Timed("/clientlist?camera");
        EXPECT_EQ(list, kList);
        EXPECT_LT(listSeconds, 1.0) << "round " << round;
        auto [picture, pictureSeconds] = Timed("/client?img=camera1.jpg");
        EXPECT_EQ(picture.substr(picture.size() - std::min(picture.size(), kPicture.size())), kPicture);
        EXPECT_LT(pictureSeconds, 1.0) << "round " << round;
    }
    done = true;
    trickler.join();
    // 1 200 are more than the server keeps: the oldest idle ones made room, the newest are kept.
    EXPECT_TRUE(IsClosed(idle.front().Get()));
    EXPECT_FALSE(IsClosed(trickling.back().Get()));
    EXPECT_LE(m.Server().Connections(), CConnectionTable::kMaxConnections);
}

// The loop tells the connection table what it sees: which address sent a whole request, which
// connection has begun its request, which one was closed for another's room. Each step opens a
// connection from 127.0.2.<from> and sends `bytes` with it.
TEST_F(HttpFlood, AFullServerClosesWhatItsConnectionTableChooses) {
    constexpr int kRoom = CWebServer::kMinConnections + 4;
    struct Step {
        int from;
        std::string bytes;
    };
    std::vector<Step> steps = {{1, ""}, {2, "GET /clientlist?camera HT"}};
    for (int i = 3; i <= kRoom; ++i) steps.push_back({i, ""});
    // The oldest silent one of an address neither served nor robbed lately; then the newcomer of
    // the address that lost it gets room at once and goes first itself.
    steps.insert(steps.end(), {{100, ""}, {3, ""}, {101, ""}});
    const std::vector<int> expected = {2, 3, kRoom + 1};

    StartWithRoomFor(kRoom);
    ASSERT_EQ(Exchange(m.Port(), "GET /clientlist?camera HTTP/1.0\r\n\r\n", "127.0.2.1"), kList);
    std::vector<SocketFd> open;
    auto closedNow = [&] {
        std::vector<int> closed;
        for (size_t i = 0; i < open.size(); ++i)
            if (IsClosed(open[i].Get())) closed.push_back(static_cast<int>(i));
        return closed;
    };
    for (const Step& step : steps) {
        open.push_back(ConnectFrom(m.Port(), "127.0.2." + std::to_string(step.from)));
        ASSERT_TRUE(open.back().IsOpen());
        if (!step.bytes.empty()) SendAll(open.back().Get(), step.bytes, 1000);
        // Full: this one closed another; wait for it before the next step.
        const size_t over = open.size() > size_t(kRoom) ? open.size() - kRoom : 0;
        if (over == 0)
            ASSERT_TRUE(WaitUntil([&] { return m.Server().Connections() == int(open.size()); }));
        else
            ASSERT_TRUE(WaitUntil([&] { return closedNow().size() >= over; })) << open.size();
    }
    EXPECT_EQ(closedNow(), expected);
    // The newest connection is served whole.
    SendAll(open.back().Get(), std::string("GET /clientlist?camera HTTP/1.0\r\n\r\n"), 1000);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ReceiveSome(open.back().Get(), buf, sizeof buf, 10000)) > 0;)
        reply.append(buf, size_t(n));
    EXPECT_EQ(reply, kList);
}

TEST_F(HttpFlood, AClientThatStopsMidRequestIsDroppedAtItsDeadline) {
    Start(2);
    // Silent after half a line: the line's 10 s are longer than the request's 2 s.
    SocketFd halfLine = ConnectFrom(m.Port(), "127.0.0.1");
    SocketFd trickling = ConnectFrom(m.Port(), "127.0.0.1");
    auto start = Clock::now();
    SendAll(halfLine.Get(), std::string("GET /default.htm HT"), 1000);
    for (int i = 0; i < 30 && SendAll(trickling.Get(), std::string("x"), 100); ++i)
        std::this_thread::sleep_for(100ms);
    double halfLineSeconds = SecondsUntilClosed(halfLine.Get(), start, 20000);
    double tricklingSeconds = SecondsUntilClosed(trickling.Get(), start, 20000);
    EXPECT_GE(halfLineSeconds, 1.9);
    EXPECT_LT(halfLineSeconds, 8.0);
    EXPECT_GE(tricklingSeconds, 1.9);
    EXPECT_LT(tricklingSeconds, 8.0);
    EXPECT_EQ(m.Server().Connections(), 0);
}

TEST_F(HttpFlood, EachLineHasItsOwnTenSeconds) {
    Start(60);
    SocketFd client = ConnectFrom(m.Port(), "127.0.0.1");
    auto start = Clock::now();
    SendAll(client.Get(), std::string("GET /default.htm HTTP/1.0\r\nHost: x"), 1000);
    double seconds = SecondsUntilClosed(client.Get(), start, 30000);
    EXPECT_GE(seconds, 9.9);
    EXPECT_LT(seconds, 20.0);
}

TEST_F(HttpFlood, TheIpFilterRefusesBeforeAnyByteIsRead) {
    m.WriteHome("camera1.jpg", kPicture);
    WebServerSettings s;
    s.ipFilterOn = true;
    s.ipFilterMode = 2;
    s.ipFilter = {"1|127.0.0.1"};
    s.availableCameras = s.monitoredCameras = 2;
    ASSERT_TRUE(m.Start(s));
    for (int i = 0; i < 3; ++i) {
        SocketFd refused = ConnectFrom(m.Port(), "127.0.0.5");
        // Closed though it never sent a byte.
        EXPECT_GE(SecondsUntilClosed(refused.Get(), Clock::now(), 5000), 0.0);
    }
    EXPECT_EQ(Get(m.Port(), "/clientlist?camera"), kList);
    auto texts = m.LogTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "Receive the remote request from IP:127.0.0.5.But it isnot an accepted IP "
                         "addresses.Refuse it."),
              1);
}

TEST_F(HttpFlood, StoppingLetsAnAnswerBeingWrittenFinishAndDropsTheRest) {
    Start();
    const std::string big(4 << 20, 'b');
    m.WriteHome("camera2.jpg", big);
    SocketFd reader = ConnectFrom(m.Port(), "127.0.0.1");
    SocketFd idle = ConnectFrom(m.Port(), "127.0.0.2");
    SocketFd neverReads = ConnectFrom(m.Port(), "127.0.0.3");
    SendAll(reader.Get(), std::string("GET /camera2.jpg HTTP/1.0\r\n\r\n"), 1000);
    SendAll(neverReads.Get(), std::string("GET /camera2.jpg HTTP/1.0\r\n\r\n"), 1000);
    SendAll(idle.Get(), std::string("GET /camera2.jpg HT"), 1000);
    // Both answers started, neither peer reading yet.
    auto waiting = [](const SocketFd& s) {
        int bytes = 0;
        return ::ioctl(s.Get(), FIONREAD, &bytes) == 0 && bytes > 0;
    };
    ASSERT_TRUE(WaitUntil([&] { return waiting(reader) && waiting(neverReads); }));

    auto start = Clock::now();
    std::thread stopper([&] { m.Server().Stop(); });
    std::string received;
    char buf[65536];
    for (ssize_t n; (n = ReceiveSome(reader.Get(), buf, sizeof buf, 5000)) > 0;)
        received.append(buf, size_t(n));
    stopper.join();
    double stopSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(received.size(), big.size());
    EXPECT_TRUE(received == big);
    EXPECT_TRUE(IsClosed(idle.Get()));
    // The reader that never reads is cut after the grace time.
    EXPECT_LT(stopSeconds, 5.0 * TestTimeFactor());
    EXPECT_FALSE(m.Server().IsRunning());
    EXPECT_EQ(m.Server().Connections(), 0);
}

TEST_F(HttpFlood, RepeatedWrongPasswordsAreSlowedAndLoggedOnceWithTheSameRefusal) {
    m.WriteHome("auth_again.htm", "<html>again</html>");
    ASSERT_TRUE(m.Start(WithLogin()));
    const std::string refusal = "Error:Incorrect user name or password.Failed to pass authorization.";
    std::vector<double> seconds;
    for (int i = 0; i < CLoginThrottle::kFreeFailures + 3; ++i) {
        auto start = Clock::now();
        EXPECT_EQ(Get(m.Port(), "/clientlist?camera?u=bob?p=guess" + std::to_string(i)), refusal);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // A failed login form is throttled the same way and keeps its page.
    auto start = Clock::now();
    std::string page = Exchange(m.Port(), "POST / HTTP/1.0\r\n\r\ntype=auth&user=bob&pass=x&\r\n");
    double formSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_NE(page.find("<html>again</html>"), std::string::npos);

    EXPECT_GE(seconds[CLoginThrottle::kFreeFailures], 0.2);
    EXPECT_GE(seconds[CLoginThrottle::kFreeFailures + 2], 0.9);
    EXPECT_GE(formSeconds, 1.9);
    // The right password is answered and clears the address.
    EXPECT_EQ(Get(m.Port(), "/clientlist?camera?u=bob?p=pw"), kList);
    auto texts = m.LogTexts();
    EXPECT_EQ(std::count_if(
                  texts.begin(), texts.end(),
                  [](const std::string& t) { return t.rfind("Failed logins from IP:127.0.0.1", 0) == 0; }),
              1);
}

// A flood from ten addresses that reopens every connection it loses: a client that sends its
// request some time after connecting is still served, because the flood's own connections pay
// for the room it takes.
TEST_F(HttpFlood, AReopeningFloodFromTenAddressesNeverClosesAnHonestClientsConnection) {
    constexpr int kAddresses = 10;
    ServeThroughAReopeningFlood([](int i) { return "127.0.0." + std::to_string(20 + i % kAddresses); }, 500);
}

// Descriptors run out for a moment while one connection is open: once they are back, the server
// holds as many connections as before.
TEST_F(HttpFlood, APassingShortageOfDescriptorsLeavesTheRoomAsItWas) {
    constexpr int kRoom = 40;
    StartWithRoomFor(kRoom);
    SocketFd first = ConnectFrom(m.Port(), "127.0.5.1");
    ASSERT_TRUE(WaitUntil([&] { return m.Server().Connections() == 1; }));
    const std::string failure =
        "The web server failed to accept a connection: Accept Socket   Error Code No:#" +
        std::to_string(EMFILE);
    auto failed = [&] {
        auto texts = m.LogTexts();
        return std::count(texts.begin(), texts.end(), failure) > 0;
    };
    SocketFd late(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(m.Port()));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);

    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> hogs;  // every descriptor below the limit
    for (int fd; (fd = ::dup(0)) >= 0;) hogs.push_back(fd);
    const bool connected = ::connect(late.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    const bool shortageSeen = WaitUntil(failed);
    for (int fd : hogs) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_TRUE(connected);
    ASSERT_TRUE(shortageSeen);

    std::vector<SocketFd> after = Open(kRoom - 4, 100, 1);
    EXPECT_TRUE(WaitUntil([&] { return m.Server().Connections() >= kRoom - 4; })) << m.Server().Connections();
    EXPECT_EQ(Get(m.Port(), "/clientlist?camera"), kList);
}

// Clients that never wait for their refusals are judged no faster than those that do, and the
// right password from another address is answered all the while.
TEST_F(HttpFlood, GuessersThatNeverWaitAreJudgedAtABoundedRate) {
    ASSERT_TRUE(m.Start(WithLogin()));
    std::atomic<bool> done{false};
    std::atomic<long> sent{0};
    std::vector<std::thread> guessers;
    const auto start = Clock::now();
    for (int i = 0; i < 32; ++i)
        guessers.emplace_back([&, i] {
            const std::string from = "127.0.0." + std::to_string(100 + i % 8);
            for (int n = 0; !done; ++n) {
                SocketFd g = ConnectFrom(m.Port(), from);
                if (!g.IsOpen()) continue;
                // A guess, then away without reading the refusal.
                SendAll(g.Get(),
                        "GET /clientlist?camera?u=bob?p=guess" + std::to_string(n) + " HTTP/1.0\r\n\r\n",
                        1000);
                ++sent;
            }
        });
    int honest = 0, answered = 0;
    while (Clock::now() - start < 4s) {
        ++honest;
        answered +=
            Exchange(m.Port(), "GET /clientlist?camera?u=bob?p=pw HTTP/1.0\r\n\r\n", "127.0.0.50") == kList;
    }
    done = true;
    for (auto& g : guessers) g.join();
    // Every guess that reached a worker is judged or refused by now.
    ASSERT_TRUE(WaitUntil([&] { return m.Server().Connections() == 0; }, 30s));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t judged = m.Server().GuessesJudged() - honest;
    EXPECT_EQ(answered, honest);
    EXPECT_GT(sent, 300) << "the guessers must not wait";
    EXPECT_LE(judged, static_cast<int64_t>(20 * seconds) + 8)
        << sent << " guesses sent in " << seconds << " s";
}

// Guessers on 256 addresses keep the turns to judge logins booked ahead: the right password from
// an address the server has not seen is let in or told to try later, by the viewer's query and by
// the login form alike, never that it is wrong; once the flood stops it is let in.
TEST_F(HttpFlood, ARightPasswordRefusedUnjudgedIsToldToTryLaterAndLetInAfterTheFlood) {
    m.WriteHome("auth_again.htm", "<html>again</html>");
    m.WriteHome("auth_busy.htm", "<html>busy</html>");
    m.WriteHome("default.htm", "<html>cameras</html>");
    ASSERT_TRUE(m.Start(WithLogin()));
    const std::string wrong = "Error:Incorrect user name or password.Failed to pass authorization.";
    std::atomic<bool> done{false};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 16; ++i)
        guessers.emplace_back([&, i] {
            for (int n = 0; !done; ++n) {
                SocketFd g = ConnectFrom(m.Port(), "127.0.3." + std::to_string((i + 16 * n) % 256));
                if (!g.IsOpen()) continue;
                SendAll(g.Get(),
                        "GET /clientlist?camera?u=bob?p=guess" + std::to_string(n) + " HTTP/1.0\r\n\r\n",
                        1000);
            }
        });
    int user = 0;  // each try from an address never seen before
    auto from = [&] { return "127.0.4." + std::to_string(++user % 250); };
    std::vector<std::string> listAnswers, formAnswers;
    const bool listRefused = WaitUntil(
        [&] {
            listAnswers.push_back(
                Exchange(m.Port(), "GET /clientlist?camera?u=bob?p=pw HTTP/1.0\r\n\r\n", from()));
            return listAnswers.back() == kTryLaterText;
        },
        60s);
    const bool formRefused = WaitUntil(
        [&] {
            formAnswers.push_back(
                Exchange(m.Port(), "POST / HTTP/1.0\r\n\r\ntype=auth&user=bob&pass=pw&\r\n", from()));
            return formAnswers.back().find("<html>busy</html>") != std::string::npos;
        },
        60s);
    done = true;
    for (auto& g : guessers) g.join();
    EXPECT_TRUE(listRefused) << listAnswers.size() << " tries";
    EXPECT_TRUE(formRefused) << formAnswers.size() << " tries";
    for (const std::string& a : listAnswers) EXPECT_TRUE(a == kList || a == kTryLaterText) << a;
    for (const std::string& a : formAnswers) {
        EXPECT_EQ(a.find("again"), std::string::npos) << a;
        EXPECT_TRUE(a.find("<html>busy</html>") != std::string::npos ||
                    a.find("cameras") != std::string::npos)
            << a;
    }
    // The turns booked run out: the same request from a new address is let in.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Exchange(m.Port(), "GET /clientlist?camera?u=bob?p=pw HTTP/1.0\r\n\r\n", "127.0.5.1") ==
                   kList;
        },
        30s));
    EXPECT_EQ(Get(m.Port(), "/clientlist?camera?u=bob?p=x"), wrong);  // a wrong one judged is still told so
}

TEST_F(HttpFlood, EachClientAddressIsNamedOnceAMinuteAtMost) {
    Start();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(
            Exchange(m.Port(), "GET /clientlist?camera HTTP/1.0\r\n\r\n", i % 2 ? "127.0.0.2" : "127.0.0.3"),
            kList);
    auto texts = m.LogTexts();
    EXPECT_EQ(std::count_if(
                  texts.begin(), texts.end(),
                  [](const std::string& t) { return t.rfind("Accept the remote video monitoring", 0) == 0; }),
              2);
    EXPECT_EQ(m.Server().LastClientIp(), "127.0.0.2");
}
}  // namespace
