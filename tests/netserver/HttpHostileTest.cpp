// Hostile clients: every one gets its refusal or is dropped, nothing outside the home folder is
// ever sent, and the server keeps answering afterwards.
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <random>

#include "HttpTestServer.h"
#include "netserver/http/WebFile.h"
#include "tests/kit/WaitUntil.h"

namespace {
// Answers are compared with this as a whole, so it has to match byte for byte. Content-Length 64
// is the 62 characters of markup plus the closing CRLF.
const std::string kNotFound =
    "HTTP/1.0 404 File Not Found\r\nServer: Quarvel Remote Monitor Sevice\r\nContent-Type: text/html\r\n"
    "Accept-Ranges: bytes\r\nContent-Length: 64\r\n\r\n"
    "<html><h1><body>HTTP/1.0 404 File Not Found</h1></body></html>\r\n";
const std::string kSecret = "TOP SECRET";

// gtest builds the fixture anew for each test, so a server worn down by one test is not carried
// into the next.
class HttpHostile : public ::testing::Test {
protected:
    // The trap names hold "default.htm" because a path with that text is classed as a page, while
    // one like /other.html is refused by its name alone. Without it the links and the pipe would
    // never be reached and the test would prove nothing about them.
    void SetUp() override {
        m.WriteHome("default.htm", "<html>cameras</html>");
        m.WriteHome("auth_first.htm", "<html>login</html>");
        m.WriteHome("camera1.jpg", "picture one");
        // Outside the home folder, and links from inside to it.
        m.WriteFile(m.Root() / "secret.htm", kSecret);
        fs::create_directory(m.Root() / "outside");
        m.WriteFile(m.Root() / "outside" / "default.htm", kSecret);
        fs::create_directory(m.Home() / "sub-default.htm");
        m.WriteFile(m.Home() / "sub-default.htm" / "default.htm", "<html>sub</html>");
        fs::create_symlink(m.Root() / "secret.htm", m.Home() / "link-default.htm");
        fs::create_symlink(m.Root() / "secret.htm", m.Home() / "camera2.jpg");
        fs::create_directory_symlink(m.Root() / "outside", m.Home() / "dir-default.htm");
        ::mkfifo((m.Home() / "fifo-default.htm").c_str(), 0600);
        WebServerSettings s;
        // Stalled clients are dropped after about a second. The flood and the slow client tests
        // both wait for this, so a longer time-out makes them slower.
        s.requestTimeoutSeconds = 1;
        s.availableCameras = s.monitoredCameras = 2;
        ASSERT_TRUE(m.Start(s));
    }

    // A normal request still gets its answer.
    void ExpectStillServing(const std::string& after) {
        // Only the tail is compared, since response headers may come before the picture; 11 is the
        // length of "picture one".
        std::string page = Get(m.Port(), "/client?img=camera1.jpg");
        EXPECT_EQ(page.substr(page.size() - 11), "picture one") << "after " << after;
    }

    HttpTestServer m;
};

TEST_F(HttpHostile, NoPathLeavesTheHomeFolder) {
    // The refusal depends on the route: a page or a raw picture that cannot be sent gets the 404,
    // a picture asked for through a query gets a closed connection, as /camera2.jpg and
    // /camera2.jpg?1 show. The path with a zero byte is given its length, 12 + 1 + 2 = 15, because
    // a plain literal would end at the zero.
    struct Case {
        std::string path;
        std::string answer;  // "" = closed without a byte
    } cases[] = {
        {"/../secret.htm", kNotFound},
        {"/default.htm/../../secret.htm", kNotFound},
        {"/default.htm/../default.htm", kNotFound},
        {"/%2e%2e/default.htm", kNotFound},
        {"/..%2fsecret-default.htm", kNotFound},
        {"/..\\secret-default.htm", kNotFound},
        {"/..default.htm", kNotFound},
        {"//etc/default.htm", kNotFound},
        {"/C:\\default.htm", kNotFound},
        {std::string("/default.htm\0.x", 15), kNotFound},
        {"/link-default.htm", kNotFound},  // a link is never followed
        {"/dir-default.htm", kNotFound},   // nor a linked folder
        {"/fifo-default.htm", kNotFound},  // nor anything but a file
        {"/camera2.jpg", kNotFound},
        {"/client?img=camera2.jpg", ""},
        {"/camera2.jpg?1", ""},
        {"/etc/passwd", kNotFound},
    };
    for (const Case& c : cases) {
        std::string answer = Get(m.Port(), c.path);
        EXPECT_EQ(answer, c.answer) << c.path;
        // Already implied by the comparison above when that holds; when it fails, this tells a
        // leaked file from a merely different refusal.
        EXPECT_EQ(answer.find(kSecret), std::string::npos) << c.path;
    }
    // A folder of the home folder answers with its own page.
    std::string sub = Get(m.Port(), "/sub-default.htm");
    // The last 16 bytes are the whole page, so the folder's own default.htm was sent and not a
    // listing or another page.
    EXPECT_EQ(sub.substr(sub.size() - 16), "<html>sub</html>");
    ExpectStillServing("traversal");
}

TEST_F(HttpHostile, MalformedRequestsAreDroppedWithoutAnAnswer) {
    // The fixed seed gives the same garbage in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage(4096, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    // The sizes lie well past the reader's limits, whose exact edges HttpRequestReaderTest checks.
    // HEAD is the odd one: the reader accepts it as complete, and it is dropped only when the
    // request is routed.
    struct Case {
        std::string name;
        std::string request;
    } cases[] = {
        {"overlong request line", "GET /" + std::string(2000, 'a') + " HTTP/1.0\r\n\r\n"},
        {"overlong header line", "GET / HTTP/1.0\r\nX-Long: " + std::string(9000, 'h') + "\r\n\r\n"},
        {"too many header lines", "GET / HTTP/1.0\r\n" +
                                      [] {
                                          std::string h;
                                          // X-0 to X-100 make 101 lines; the reader already
                                          // refuses 100.
                                          for (int i = 0; i < 101; ++i)
                                              h += "X-" + std::to_string(i) + ": y\r\n";
                                          return h;
                                      }() +
                                      "\r\n"},
        {"header without end", "GET / HTTP/1.0\r\nHost: x\r\n"},
        {"request line only", "GET / HTTP/1.0\r\n"},
        {"no protocol version", "GET /\r\n\r\n"},
        {"HEAD", "HEAD / HTTP/1.0\r\n\r\n"},
        {"short body", "POST / HTTP/1.0\r\nContent-Length: 40\r\n\r\ntype=auth&"},
        {"body over its limit", "POST / HTTP/1.0\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'b')},
        {"negative length", "POST / HTTP/1.0\r\nContent-Length: -1\r\n\r\ntype=auth&"},
        {"length not a number", "POST / HTTP/1.0\r\nContent-Length: 12abc\r\n\r\ntype=auth&"},
        {"binary garbage", garbage},
        {"nothing at all", ""},
    };
    for (const Case& c : cases) {
        // An empty answer means that not even a 404 was sent. The good request after each case
        // names the case that broke the server, which a single check at the end could not.
        EXPECT_EQ(Exchange(m.Port(), c.request), "") << c.name;
        ExpectStillServing(c.name);
    }
}

TEST_F(HttpHostile, AFloodOfConnectionsWaitsItsTurn) {
    constexpr int kFlood = 200;
    // Holding the sockets here keeps the unfinished connections open while the real clients queue
    // up among them.
    std::vector<SocketFd> idle;
    for (int i = 0; i < kFlood / 2; ++i) {  // half of them never finish their request
        idle.push_back(ConnectTcp("127.0.0.1", m.Port(), 10000));
        SendAll(idle.back().Get(), std::string("GET / HT"), 1000);
    }
    // Atomic because a hundred client threads may count at once; it is read only after all of them
    // are joined.
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kFlood / 2; ++i)
        clients.emplace_back([&] {
            // A raw picture comes without headers, so the whole answer can be compared.
            if (Get(m.Port(), "/camera1.jpg") == "picture one") ++served;
        });
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(served.load(), kFlood / 2);
    for (SocketFd& s : idle) {
        char b;
        // A close shows up as 0 bytes or, if the connection was reset, as an error. A receive
        // time-out would mean the server still holds the idle client, and fails.
        ssize_t n = ReceiveSome(s.Get(), &b, 1, 20000);
        EXPECT_TRUE(n == 0 || n == kReceiveError) << n;  // dropped at the request's time-out
    }
    ExpectStillServing("the flood");
    // Connections end on the server's side a little after the clients see the close, so the count
    // gets time to fall; the check below decides.
    WaitUntil([&] { return m.Server().Connections() == 0; });
    EXPECT_EQ(m.Server().Connections(), 0);
}

TEST_F(HttpHostile, ASlowClientIsDroppedWhileOthersAreServed) {
    SocketFd slow = ConnectTcp("127.0.0.1", m.Port(), 5000);
    ASSERT_TRUE(slow.IsOpen());
    // 40 bytes at up to 300 ms each would take about 12 seconds, far beyond the time-out of one
    // second, so the drop must come before the request line is complete.
    const std::string request = "GET /client?img=camera1.jpg HTTP/1.0\r\n\r\n";
    bool dropped = false;
    for (char c : request) {
        // A send can still succeed after the peer has closed, so a failed send is only one sign of
        // the drop; the receive below is the other.
        if (!SendAll(slow.Get(), &c, 1, 1000)) {
            dropped = true;
            break;
        }
        ExpectStillServing("a trickled byte");
        char b;
        // Sets the pace of the trickle and watches for the close at once.
        ssize_t n = ReceiveSome(slow.Get(), &b, 1, 300);
        if (n == 0 || n == kReceiveError) {
            dropped = true;
            break;
        }
        ASSERT_EQ(n, kReceiveTimeout) << "answered a trickled request";
    }
    EXPECT_TRUE(dropped);
}
TEST_F(HttpHostile, RunningOutOfDescriptorsPausesAcceptingButDoesNotEndIt) {
    // Declared before the server, so that the log and its mutex outlive it: its callback uses both
    // until it is destroyed.
    std::vector<std::string> logs;
    std::mutex logMutex;
    CWebServer server([&](const std::string& line) {
        std::lock_guard lock(logMutex);
        // Keeps what follows the first "|". With no "|" in the line, npos + 1 wraps to 0 and the
        // line is kept whole.
        logs.push_back(line.substr(line.find('|') + 1));
    });
    const std::string failure =
        "The web server failed to accept a connection: Accept Socket   Error Code No:#" +
        std::to_string(EMFILE);
    auto failures = [&] {
        std::lock_guard lock(logMutex);
        return std::count(logs.begin(), logs.end(), failure);
    };
    // Opened now because no descriptor will be left for it later.
    SocketFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ExpectStillServing("nothing");  // what logs and throws has run once before descriptors run out
    (void)SocketErrorText("warm", 0);
    m.Server().Stop();  // its waiting threads hold descriptors of their own

    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
    // without privileges.
    rlimit low = old;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> hogs;  // every descriptor but the listening socket's and the loop's two
    for (int fd; (fd = ::dup(0)) >= 0;) hogs.push_back(fd);
    // Hands back exactly three, so Start succeeds and the first accept finds none left. If the
    // server comes to need another descriptor at start, this number must follow.
    for (int i = 0; i < 3; ++i) {
        ::close(hogs.back());
        hogs.pop_back();
    }
    WebServerSettings s;
    s.homeDir = m.Home().string();
    std::string error;
    bool started = server.Start(0, std::make_shared<const WebServerSettings>(s), "127.0.0.1", &error);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(server.Port()));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // The kernel completes the connection from the listen queue, so connect succeeds although the
    // server cannot accept it yet.
    bool connected = started && ::connect(client.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    WaitUntil([&] { return failures() != 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every thread retried a few times
    // Counted before any descriptor is given back, so it covers only the time of shortage.
    auto failuresWhileOut = failures();
    // Descriptors and limit are restored before the first ASSERT, which would leave the test at
    // once and starve the tests after it.
    for (int fd : hogs) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_TRUE(started) << error;
    ASSERT_TRUE(connected);
    EXPECT_EQ(failuresWhileOut, 1);  // a run of failures is logged once

    // The same client that waited in the queue is now served, which shows that accepting resumed
    // without a restart.
    SendAll(client.Get(), std::string("GET /client?img=camera1.jpg HTTP/1.0\r\n\r\n"), 5000);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ReceiveSome(client.Get(), buf, sizeof buf, 20000)) > 0;)
        reply.append(buf, size_t(n));
    // The minimum keeps the start in range for a reply shorter than 11 bytes, which then fails the
    // comparison instead of throwing.
    EXPECT_EQ(reply.substr(reply.size() - std::min<size_t>(reply.size(), 11)), "picture one");
}
}  // namespace
