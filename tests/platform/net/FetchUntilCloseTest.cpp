/*
 * Fetches from a local server that serves one connection and checks how each exchange ends: whole,
 * too long, timed out, stopped or never connected. The server runs on its own thread, while the
 * test fetches and then calls Request(), which joins that thread before reading what it stored.
 * The last test needs no server and checks where a reply's body starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/app/Clock.h"
#include "platform/net/FetchUntilClose.h"
#include "platform/net/HttpReplyBody.h"
#include "platform/net/Socket.h"

namespace {
using namespace std::chrono_literals;

// A server for one exchange: reads the request up to its blank line, sends `reply`, then either
// closes or holds the connection open until the test ends.
class OneReplyServer {
public:
    // Port 0 lets the system pick a free port, which LocalPort reads back. The socket listens
    // before the thread starts, so a client may connect before AcceptTcp runs.
    OneReplyServer(std::string reply, bool hold) : m_listener(ListenTcp("127.0.0.1", 0, 4)) {
        m_port = LocalPort(m_listener.Get());
        m_thread = std::jthread([this, reply = std::move(reply), hold](std::stop_token stop) {
            SocketFd conn = AcceptTcp(m_listener.Get(), 10000);
            if (!conn.IsOpen()) return;
            char buffer[4096];
            // The blank line can arrive split over two reads, so the search covers everything
            // received so far, not just the last piece.
            while (m_request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ReceiveSome(conn.Get(), buffer, sizeof buffer, 10000, stop);
                if (n <= 0) return;
                m_request.append(buffer, static_cast<size_t>(n));
            }
            SendAll(conn.Get(), reply, 10000, stop);
            while (hold && !stop.stop_requested()) std::this_thread::sleep_for(10ms);
        });
    }
    int Port() const { return m_port; }
    // The request as it came; read once the fetch is over.
    std::string Request() {
        // The stop releases a server that holds its connection, and the join makes it sound to
        // read m_request without a lock. Call it once: joining a second time throws.
        m_thread.request_stop();
        m_thread.join();
        return m_request;
    }

private:
    SocketFd m_listener;
    int m_port = 0;
    std::string m_request;
    // Declared last so that it is destroyed first: its destructor asks for a stop and joins while
    // the listener and the request string the thread uses still exist.
    std::jthread m_thread;
};

const std::string kRequest = "GET /x?img=1 HTTP/1.1\r\nPragma: no-cache\r\n\r\n";

// The limit is inclusive: kFetchReplyLimit bytes are Whole, one more is TooLong.
TEST(FetchUntilClose, EndsAsTheServerAnswers) {
    const struct {
        const char* what;
        size_t size;
        bool hold;
        FetchEnd end;
    } cases[] = {
        {"short", 10, false, FetchEnd::Whole},
        {"nothing", 0, false, FetchEnd::Whole},
        {"just fits", kFetchReplyLimit, false, FetchEnd::Whole},
        {"one byte over", kFetchReplyLimit + 1, false, FetchEnd::TooLong},
        {"never closes", 10, true, FetchEnd::TimedOut},
    };
    for (const auto& c : cases) {
        OneReplyServer server(std::string(c.size, 'j'), c.hold);
        // Starts with old text, so the size check below also shows that a fetch that fails empties
        // the reply.
        std::string reply = "old";
        const auto start = BootClock::now();
        EXPECT_EQ(FetchUntilClose("127.0.0.1", server.Port(), kRequest, reply, 1500), c.end) << c.what;
        EXPECT_LT(BootClock::now() - start, 5s) << c.what;
        EXPECT_EQ(reply.size(), c.end == FetchEnd::Whole ? c.size : 0u) << c.what;
        EXPECT_EQ(server.Request(), kRequest) << c.what;  // sent as it is, nothing added
    }
}

TEST(FetchUntilClose, NoServerIsNoConnection) {
    // Listening and closing again yields a port number on which nothing listens any more.
    SocketFd taken = ListenTcp("127.0.0.1", 0, 1);
    const int port = LocalPort(taken.Get());
    taken.Close();
    std::string reply, error;
    EXPECT_EQ(FetchUntilClose("127.0.0.1", port, kRequest, reply, 2000, {}, &error), FetchEnd::NoConnection);
    EXPECT_FALSE(error.empty());
}

// A stop ends a fetch that waits on a stalled server long before its deadline.
TEST(FetchUntilClose, AStopEndsTheWait) {
    // The server sends a status line and then holds the connection, so only the stop or the
    // 60-second deadline can end this fetch. The part already sent must not be left in `reply`.
    OneReplyServer server("HTTP/1.0 200 OK\r\n", true);
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(200ms);  // paces the stop into the wait
        stop.request_stop();
    });
    std::string reply;
    const auto start = BootClock::now();
    EXPECT_EQ(FetchUntilClose("127.0.0.1", server.Port(), kRequest, reply, 60000, stop.get_token()),
              FetchEnd::Stopped);
    EXPECT_LT(BootClock::now() - start, 20s);
    EXPECT_TRUE(reply.empty());
}

TEST(HttpBodyStart, FindsTheBlankLineWithinTheLimit) {
    const std::string pad(kHttpHeaderLimit, 'a');
    const struct {
        std::string reply;
        std::optional<size_t> start;
    } cases[] = {
        {"\xff\xd8 no header", 0},
        {"", 0},
        {"HTTP/1.0 200 OK\r\n\r\nbody\r\n\r\nmore", 19},
        {"HTTP/1.0 200 OK\nA: b\n\r\nbody", 23},  // bare line feeds before the final CRLF
        {"HTTP/1.0 404 Not Found\r\n\r\n", 26},   // an empty body is a body
        {"HTTP/1.0 200 OK\r\nno blank line", std::nullopt},
        {"HTTP/1.0 200 OK\r\nX: " + pad.substr(0, kHttpHeaderLimit - 24) + "\r\n\r\nb", kHttpHeaderLimit},
        {"HTTP/1.0 200 OK\r\nX: " + pad.substr(0, kHttpHeaderLimit - 23) + "\r\n\r\nb", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpBodyStart(c.reply), c.start) << c.reply.substr(0, 40);
}
}  // namespace
