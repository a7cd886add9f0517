// The server against real clients on loopback: curl for the answers a browser or the remote
// viewer gets, raw sockets where every byte of an answer matters.
#include <dirent.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/stat.h>

#include "HttpTestServer.h"
#include "platform/app/Clock.h"

namespace {
// Seconds since 1970 in UTC. The fixture fixes the clock at kNow and stamps each page with
// kModified, so the Date and Last-Modified lines can be compared as constant text.
const int64_t kNow = 1702500000;       // "Wed, 13 Dec 2023 20:40:00 GMT"
const int64_t kModified = 1700000000;  // "Tue, 14 Nov 2023 22:13:20 GMT"

// Compared byte for byte, so the spelling and order of the lines matter. The Content-Length of 64
// is the 62 characters of markup plus the closing CR LF. Unlike a 200 answer it carries no Date
// line.
const std::string kNotFound =
    "HTTP/1.0 404 File Not Found\r\nServer: Quarvel Remote Monitor Sevice\r\nContent-Type: text/html\r\n"
    "Accept-Ranges: bytes\r\nContent-Length: 64\r\n\r\n"
    "<html><h1><body>HTTP/1.0 404 File Not Found</h1></body></html>\r\n";

// Stops after the Content-Length line, without the blank line that ends a header, so that a caller
// can add Last-Modified first or close the header itself.
std::string OkHeader(size_t length) {
    return "HTTP/1.0 200 OK\r\nServer: Quarvel Remote Monitor Sevice\r\nDate: Wed, 13 Dec 2023 20:40:00 "
           "GMT\r\n"
           "Content-Type: text/html\r\nAccept-Ranges: bytes\r\nContent-Length: " +
           std::to_string(length) + "\r\n";
}

// Holds only for files written through the fixture's Page, which sets the modification time
// expected here. A file written with WriteHome alone carries the real time.
std::string FileAnswer(const std::string& body) {
    return OkHeader(body.size()) + "Last-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\n\r\n" + body;
}

// Byte i is (i * 7 + k) modulo 256, so camera 1 starts 1, 8, 15 and camera 12 starts 12, 19, 26. A
// mix-up of cameras or a shifted offset therefore shows in the comparison.
std::string Picture(int k, size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(k)) & 0xff);
    return bytes;
}

// The two camera counts differ, so a list naming two cameras cannot come from the available count
// alone. Fields not set here keep their defaults, and homeDir is filled in by HttpTestServer.
WebServerSettings Settings(bool authorization) {
    WebServerSettings s;
    s.user = "bob";
    s.password = "pw";
    s.authorization = authorization;
    s.availableCameras = 3;
    s.monitoredCameras = 2;
    return s;
}

// The longest queue of the listening socket on `port` in this process (TCP_INFO reports a listening
// socket's limit as its "sacked" count); -1 when none listens there.
int ListenQueueLimit(int port) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return -1;
    int limit = -1;
    while (dirent* e = ::readdir(fds)) {
        // "." and ".." turn into 0 here, so the test for fd > 2 below drops them along with the
        // standard streams. Descriptors that are not sockets fail getsockname.
        const int fd = std::atoi(e->d_name);
        sockaddr_in local{};
        socklen_t len = sizeof local;
        // Accepted connections share the local port of their listener, so a matching port is not
        // enough: SO_ACCEPTCONN picks out the socket that listens.
        int listening = 0;
        socklen_t optLen = sizeof listening;
        tcp_info info{};
        socklen_t infoLen = sizeof info;
        if (fd > 2 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == port &&
            ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) == 0 && listening &&
            ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLen) == 0)
            limit = static_cast<int>(info.tcpi_sacked);
    }
    ::closedir(fds);
    return limit;
}

// Gives each test a fresh home folder with its pages already written. The server is not started
// here, because each test chooses its own settings and bind address.
class HttpServer : public ::testing::Test {
protected:
    void SetUp() override {
        SetClockForTest([] { return kNow; });
        Page("default.htm", "<html>cameras</html>");
        Page("auth_first.htm", "<html>login</html>");
        Page("auth_again.htm", "<html>login again</html>");
        Page("other.html", "<html>other</html>");
        // 12000 bytes cover two full scrambling steps of 5000 and a short last one of 2000. Going
        // up to 12 gives names where one is the beginning of another, camera1 and camera12.
        for (int k = 1; k <= 12; ++k) Page("camera" + std::to_string(k) + ".jpg", Picture(k, 12000));
    }
    // Runs before m is destroyed, so a server the test left running is still up when the fixed
    // clock is taken away.
    void TearDown() override { SetClockForTest({}); }

    void Page(const std::string& name, const std::string& bytes) {
        m.WriteHome(name, bytes);
        // The first entry is the access time, the second the modification time. This has to follow
        // the write, which would otherwise set the modification time to the present again.
        timespec times[2] = {{kModified, 0}, {kModified, 0}};
        ::utimensat(AT_FDCWD, (m.Home() / name).c_str(), times, 0);
    }

    HttpTestServer m;
};

// A flood that fills a short listen queue has honest clients dropped and retrying a second later.
TEST_F(HttpServer, ListensWithTheLongestQueueTheSystemAllows) {
    ASSERT_TRUE(m.Start(Settings(false)));
    int somaxconn = 0;
    // The kernel cuts a listen backlog down to this value, so the limit equals it only if the
    // server asked for at least as much.
    std::ifstream("/proc/sys/net/core/somaxconn") >> somaxconn;
    ASSERT_GT(somaxconn, 0);
    EXPECT_EQ(ListenQueueLimit(m.Port()), somaxconn);
}

TEST_F(HttpServer, TheRemoteViewerGetsItsCameraListWithoutAHeader) {
    ASSERT_TRUE(m.Start(Settings(true)));
    // curl needs --http0.9 to accept an answer that has no status line. The quotes keep the shell
    // from treating the question marks, which separate the fields here, as wildcards.
    EXPECT_EQ(Curl("--http0.9 '" + m.Url("/clientlist?camera?u=bob?p=pw") + "'"),
              "no=2?1=camera1.jpg?2=camera2.jpg");
    WebServerSettings none = Settings(false);
    // monitoredCameras is still 2, so this shows that no camera is listed once none is available.
    none.availableCameras = 0;
    m.Update(none);
    EXPECT_EQ(Curl("--http0.9 '" + m.Url("/clientlist?camera") + "'"), "no=0");
}

TEST_F(HttpServer, RefusalsAreBareTexts) {
    // Missing and wrong credentials get different texts, and the list and the picture request word
    // theirs differently. "Bob" against the stored "bob" shows that case counts in the user name.
    struct Case {
        bool authorization, allowClient, allowBrowser;
        std::string path, answer;
    } cases[] = {
        {true, true, true, "/clientlist?camera", "Error:Require user name and password."},
        {true, true, true, "/clientlist?camera?u=bob?p=nope",
         "Error:Incorrect user name or password.Failed to pass authorization."},
        {false, false, true, "/clientlist?camera", "Error:only available for web browser request."},
        {true, true, true, "/client?img=camera2.jpg", "Error:Require the user name and password."},
        {true, true, true, "/client?img=camera2.jpg?u=Bob?p=pw",
         "Error:Incorrect user name or password.Failed to pass authorization."},
        {false, false, true, "/client?img=camera2.jpg", "only for web browser,not accept client"},
        {false, true, false, "/camera1.jpg?17",
         "Error:only for remote client,not accept web browser request"},
        {true, true, true, "/camera1.jpg?17", ""},  // no session: closed without a byte
        {false, true, true, "/client?img=nothing.jpg", ""},
        {false, true, true, "/client?img=camera14.jpg", ""},  // no such picture
    };
    // Started once: each case goes in through Update, so the loop also shows that new settings
    // reach the next request without a restart.
    ASSERT_TRUE(m.Start(Settings(false)));
    for (const Case& c : cases) {
        WebServerSettings s = Settings(c.authorization);
        s.allowClient = c.allowClient;
        s.allowBrowser = c.allowBrowser;
        m.Update(s);
        // With -s curl prints no error text of its own, so a connection closed without a byte
        // reads as an empty string.
        EXPECT_EQ(Curl("--http0.9 '" + m.Url(c.path) + "'"), c.answer) << c.path;
    }
}

TEST_F(HttpServer, PicturesComeWithTheirHeaderOrRaw) {
    ASSERT_TRUE(m.Start(Settings(false)));
    // The viewer's query names camera12, not camera1.
    EXPECT_EQ(Curl("'" + m.Url("/client?img=camera12.jpg") + "'"), Picture(12, 12000));
    EXPECT_EQ(Get(m.Port(), "/client?img=camera12.jpg"), FileAnswer(Picture(12, 12000)));
    EXPECT_EQ(Get(m.Port(), "/client?img=camera1.jpg"), FileAnswer(Picture(1, 12000)));
    EXPECT_EQ(Curl("'" + m.Url("/camera3.jpg?12345") + "'"), Picture(3, 12000));
    // The query decides the form: "/camera3.jpg?12345" above came with a header, as curl took it
    // without --http0.9, while the same name without a query is answered with the picture's bytes
    // alone.
    EXPECT_EQ(Curl("--http0.9 " + m.Url("/camera3.jpg")), Picture(3, 12000));  // no header at all
    EXPECT_EQ(Get(m.Port(), "/camera3.jpg"), Picture(3, 12000));
    EXPECT_EQ(Get(m.Port(), "/camera13.jpg"), kNotFound);  // missing
    // This file exists, unlike camera13.jpg, so the 404 is due to its name and not to a failed
    // open.
    m.WriteHome("camera17.jpg", "x");
    EXPECT_EQ(Get(m.Port(), "/camera17.jpg"), kNotFound);  // not a published name
}

TEST_F(HttpServer, ScrambledPicturesUseTheKeyFromTheStartOfEveryStep) {
    WebServerSettings s = Settings(true);
    s.hasKey = true;
    // The key starts 5, 18, 31 and has no repeated value within 128 bytes, so using the wrong key
    // position changes the result.
    for (size_t i = 0; i < s.key.size(); ++i) s.key[i] = static_cast<uint8_t>(i * 13 + 5);
    ASSERT_TRUE(m.Start(s));
    std::string expected = Picture(2, 12000);
    // The key index restarts at 0 with each step. As 5000 is 39 * 128 + 8, a key running on across
    // steps would use key[8] at offset 5000 instead of key[0]. The last step starts at 10000 and
    // ends early, at 12000.
    for (size_t step = 0; step < expected.size(); step += 5000)
        for (size_t i = 0; i < 5000 && step + i < expected.size(); ++i)
            expected[step + i] = static_cast<char>(expected[step + i] ^ s.key[i % 128]);
    EXPECT_EQ(Curl("'" + m.Url("/client?img=camera2.jpg?u=bob?p=pw") + "'"), expected);
    // Same settings and credentials, yet camera 1 arrives unscrambled.
    EXPECT_EQ(Curl("'" + m.Url("/client?img=camera1.jpg?u=bob?p=pw") + "'"), Picture(1, 12000));
    s.authorization = false;  // the key scrambles only behind authorisation
    m.Update(s);
    EXPECT_EQ(Curl("'" + m.Url("/client?img=camera2.jpg") + "'"), Picture(2, 12000));
}

TEST_F(HttpServer, PagesFollowTheAuthorisationSetting) {
    ASSERT_TRUE(m.Start(Settings(false)));
    EXPECT_EQ(Curl(m.Url("/")), "<html>cameras</html>");
    EXPECT_EQ(Get(m.Port(), "/"), FileAnswer("<html>cameras</html>"));
    EXPECT_EQ(Get(m.Port(), "/default.htm"), FileAnswer("<html>cameras</html>"));
    EXPECT_EQ(Get(m.Port(), "/Default.htm"), kNotFound);
    // The file was written by SetUp, so being in the home folder is not enough for a page to be
    // served.
    EXPECT_EQ(Get(m.Port(), "/other.html"), kNotFound);
    EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' " + m.Url("/other.html")), "404");
    m.Update(Settings(true));
    EXPECT_EQ(Curl(m.Url("/")), "<html>login</html>");
    // Asking for the cameras page by name does not get round the login.
    EXPECT_EQ(Curl(m.Url("/default.htm")), "<html>login</html>");
    // The login page was served a moment ago, so the 404 shows that the file is looked up per
    // request and that its absence does not fall back to the cameras page.
    fs::remove(m.Home() / "auth_first.htm");
    EXPECT_EQ(Get(m.Port(), "/"), kNotFound);
}

TEST_F(HttpServer, TheWelcomePageIsByteExact) {
    ASSERT_TRUE(m.Start(Settings(false)));
    const std::string page =
        "<html>\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<p align=\"center\">Welcom</p>\r\n"
        "<h3 align=\"center\"><a href=\"Default.htm\">Quarvel Lookwright</a></h3>\r\n<p>Finish</p>\r\n"
        "<p>\xA1\xA1</p>\r\n</body></html>\r\n\r\n";
    // The page is not taken from the home folder and has no Last-Modified line, so the bare CR LF
    // closes the header directly. The two \xA1 bytes count as two in Content-Length.
    EXPECT_EQ(Get(m.Port(), "/CUSTOM"), OkHeader(page.size()) + "\r\n" + page);
}

TEST_F(HttpServer, ALoginOpensTheCamerasPageAndItsPictures) {
    ASSERT_TRUE(m.Start(Settings(true)));
    fs::path jar = m.Root() / "cookies.txt";
    const std::string url = m.Url("/login");
    // Each field of the form ends with "&", the last one included. Without it the password counts
    // as empty, as the next request shows.
    EXPECT_EQ(Curl("-d 'type=auth&user=bob&pass=wrong&' " + url), "<html>login again</html>");
    EXPECT_EQ(Curl("-d 'type=auth&user=bob&pass=pw' " + url),
              "<html>login again</html>");  // last field empty
    // A form that does not begin with a type gets a 404, while an unknown type is closed without
    // an answer.
    EXPECT_EQ(Curl("-d 'user=bob&pass=pw&' -o /dev/null -w '%{http_code}' " + url), "404");
    EXPECT_EQ(Curl("-d 'type=x&user=bob&pass=pw&' " + url), "");

    // Pictures need the session of a successful login while authorisation is on.
    EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' " + m.Url("/camera1.jpg")), "404");
    // Writes the header to standard output, drops the body and keeps the session cookie in the jar
    // for the requests below.
    std::string headers =
        Curl("-D - -o /dev/null -c '" + jar.string() + "' -d 'type=auth&user=bob&pass=pw&' " + url);
    EXPECT_NE(headers.find("Last-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\nSet-Cookie: kvsession="),
              std::string::npos)
        << headers;
    EXPECT_NE(headers.find("; Path=/; HttpOnly\r\n\r\n"), std::string::npos) << headers;
    EXPECT_EQ(Curl("--http0.9 -b '" + jar.string() + "' " + m.Url("/camera1.jpg")), Picture(1, 12000));
    EXPECT_EQ(Curl("-b '" + jar.string() + "' '" + m.Url("/camera2.jpg?99") + "'"), Picture(2, 12000));
    // Has the form of a session, 32 hex digits, but was not issued by this server. With a query
    // the refusal is a close without a byte, without one it is a 404.
    EXPECT_EQ(Curl("-b 'kvsession=00112233445566778899aabbccddeeff' '" + m.Url("/camera2.jpg?99") + "'"), "");
    // Sessions end with the server.
    m.Server().Stop();
    // Start asks for port 0 and may get another port, so the address is built anew below. curl
    // keeps cookies by host and not by port, so the old session is still sent.
    ASSERT_TRUE(m.Start(Settings(true)));
    EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' -b '" + jar.string() + "' " + m.Url("/camera1.jpg")),
              "404");
}

// A browser sends every cookie of the site on one line: a few kilobytes of them still reach the
// session, a line past 8 KiB is refused by closing.
TEST_F(HttpServer, ABrowsersLongCookieLineStillCarriesTheSession) {
    ASSERT_TRUE(m.Start(Settings(true)));
    const std::string login = Exchange(m.Port(), "POST / HTTP/1.0\r\n\r\ntype=auth&user=bob&pass=pw&\r\n");
    const size_t at = login.find("kvsession=");
    ASSERT_NE(at, std::string::npos) << login;
    // Cuts out "kvsession=" and its value, leaving the attributes after the first semicolon
    // behind.
    const std::string session = login.substr(at, login.find(';', at) - at);
    struct Case {
        size_t lineBytes;  // the Cookie line, line ending included
        std::string answer;
    } cases[] = {
        {1200, Picture(1, 12000)},
        {8192, Picture(1, 12000)},
        {8193, ""},
    };
    for (const Case& c : cases) {
        const std::string head = "Cookie: theme=", tail = "; " + session + "\r\n";
        // The filler brings the line to exactly lineBytes. With a 32-digit token the head is 14
        // bytes and the tail 46, so a line of 1200 gets 1140 of filler. The session comes last, so
        // a line cut short would lose it.
        const std::string line = head + std::string(c.lineBytes - head.size() - tail.size(), 'x') + tail;
        const std::string got = Get(m.Port(), "/camera1.jpg", "Host: x\r\n" + line);
        EXPECT_EQ(got.size(), c.answer.size()) << c.lineBytes << " bytes";
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
        EXPECT_TRUE(got == c.answer) << c.lineBytes << " bytes";
    }
}

TEST_F(HttpServer, AFormBodyIsReadByItsLengthOrAsOneLine) {
    ASSERT_TRUE(m.Start(Settings(true)));
    const std::string body = "type=auth&user=bob&pass=pw&";
    // The body has no line ending, so the server can only tell its end from Content-Length.
    std::string byLength = Exchange(
        m.Port(), "POST / HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    // The cameras page is 20 characters long, so the tail of the answer is the whole page.
    EXPECT_EQ(byLength.substr(byLength.size() - 20), "<html>cameras</html>");
    // Without a length the body ends at its line ending. The header here uses bare LF, which must
    // be accepted as well.
    std::string byLine = Exchange(m.Port(), "POST / HTTP/1.0\n\n" + body + "\r\n");
    EXPECT_EQ(byLine.substr(byLine.size() - 20), "<html>cameras</html>");
}

TEST_F(HttpServer, TheIpFilterRefusesByModeAndLogsEachRefusalOnce) {
    struct Case {
        int mode;
        std::vector<std::string> entries;
        bool servesLocal, servesOther;  // 127.0.0.1, 127.0.0.2
    } cases[] = {
        {1, {"1|127.0.0.2"}, true, false},
        {1, {"0|127.0.0.2", "2|127.0.0.2"}, true, true},  // inactive entries
        {1, {}, true, true},
        {2, {"1|127.0.0.1"}, true, false},
        {2, {}, false, false},
        {2, {"0|127.0.0.1", "1|127.0.0.10"}, false, false},
        {3, {}, true, true},
    };
    ASSERT_TRUE(m.Start(Settings(false)));
    for (const Case& c : cases) {
        WebServerSettings s = Settings(false);
        s.ipFilterOn = true;
        s.ipFilterMode = c.mode;
        s.ipFilter = c.entries;
        m.Update(s);
        // --interface sets the address curl connects from; the server's own address stays
        // 127.0.0.1.
        EXPECT_EQ(Curl("--interface 127.0.0.1 " + m.Url("/")) == "<html>cameras</html>", c.servesLocal)
            << c.mode;
        EXPECT_EQ(Curl("--interface 127.0.0.2 " + m.Url("/")) == "<html>cameras</html>", c.servesOther)
            << c.mode;
    }
    std::vector<std::string> refusals;
    for (const std::string& t : m.LogTexts())
        if (t.rfind("Accept the remote", 0) != 0) refusals.push_back(t);
    EXPECT_EQ(
        refusals,
        (std::vector<std::string>{
            "Deny the remote request from IP:127.0.0.2",
            "Receive the remote request from IP:127.0.0.2.But it isnot an accepted IP addresses.Refuse it.",
            "Receive the remote request from IP:127.0.0.1.But it isnot an accepted IP addresses.Refuse it.",
        }));
}

TEST_F(HttpServer, EveryInterfaceIsServedAndANewClientAddressIsLoggedOnce) {
    ASSERT_TRUE(m.Start(Settings(false), ""));
    EXPECT_EQ(Curl("--interface 127.0.0.1 " + m.Url("/")), "<html>cameras</html>");
    EXPECT_EQ(Curl("--interface 127.0.0.1 " + m.Url("/")), "<html>cameras</html>");
    EXPECT_EQ(Curl("--interface 127.0.0.2 " + m.Url("/")), "<html>cameras</html>");
    EXPECT_EQ(m.Server().LastClientIp(), "127.0.0.2");
    EXPECT_EQ(m.LogTexts(),
              (std::vector<std::string>{"Accept the remote video monitoring requests from IP:127.0.0.1",
                                        "Accept the remote video monitoring requests from IP:127.0.0.2"}));
    // Stamped with the local date and time.
    EXPECT_EQ(m.Logs()[0].find('|'), std::string("YYYY-MM-DD HH:MM:SS").size());
}

// The connections left out of the log are told when the server stops, however soon.
TEST_F(HttpServer, AStopWithinTheMinuteStillTellsTheConnectionsNotNamed) {
    ASSERT_TRUE(m.Start(Settings(false), ""));
    for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.2", "127.0.0.3"})
        EXPECT_EQ(Curl(std::string("--interface ") + from + " " + m.Url("/")), "<html>cameras</html>");
    // Has to come before the log is read, since the closing summary is written by the stop.
    m.Server().Stop();
    EXPECT_EQ(m.LogTexts(),
              (std::vector<std::string>{"Accept the remote video monitoring requests from IP:127.0.0.1",
                                        "Accept the remote video monitoring requests from IP:127.0.0.2",
                                        "Accept the remote video monitoring requests from IP:127.0.0.3",
                                        "and 2 more connections from 2 addresses"}));
}

TEST_F(HttpServer, StartsStopsAndStartsAgainOnTheSamePort) {
    ASSERT_TRUE(m.Start(Settings(false)));
    // Kept because the restart below must ask for this very port.
    int port = m.Port();
    // A client that sends nothing does not hold the stop up.
    SocketFd idle = ConnectTcp("127.0.0.1", port, 2000);
    ASSERT_TRUE(idle.IsOpen());
    EXPECT_TRUE(m.Server().IsRunning());
    m.Server().Stop();
    EXPECT_FALSE(m.Server().IsRunning());
    EXPECT_EQ(m.Server().Connections(), 0);
    char b;
    ssize_t n = ReceiveSome(idle.Get(), &b, 1, 5000);
    EXPECT_TRUE(n == 0 || n == kReceiveError) << n;  // closed (or reset, when not yet accepted) by the stop

    std::string error;
    WebServerSettings s = Settings(false);
    s.homeDir = m.Home().string();
    // Calls the server directly, as HttpTestServer::Start would ask for port 0. That is also why
    // homeDir is set by hand above.
    ASSERT_TRUE(m.Server().Start(port, std::make_shared<const WebServerSettings>(s), "127.0.0.1", &error))
        << error;
    EXPECT_EQ(Get(port, "/"), FileAnswer("<html>cameras</html>"));

    // The first server still holds the port, so the second must fail at bind, report the system's
    // error number and not count as running.
    CWebServer other(nullptr);
    EXPECT_FALSE(other.Start(port, std::make_shared<const WebServerSettings>(s), "127.0.0.1", &error));
    EXPECT_EQ(error, "Bind Socket   Error Code No:#" + std::to_string(EADDRINUSE));
    EXPECT_FALSE(other.IsRunning());
}
}  // namespace
