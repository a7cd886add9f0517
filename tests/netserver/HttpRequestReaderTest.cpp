/*
 * Checks the incremental parsing of a request: bytes go in by pieces of any size, and the reader
 * stays at NeedMore until it settles on Complete or Refused. The main test runs a table of
 * requests through several piece sizes and expects the same outcome each time, with the limits
 * tested on both sides of their edges. The last test feeds the reader by hand to follow its line
 * count between pieces.
 */
#include <gtest/gtest.h>

#include "netserver/http/HttpRequestReader.h"

namespace {
using Progress = CHttpRequestReader::Progress;

// Feeds `bytes` in pieces of `piece` bytes, then tells the peer closed.
CHttpRequestReader Read(const std::string& bytes, size_t piece, bool close = true) {
    // Feeding stops once the reader has settled, so with small pieces the bytes behind a complete
    // request are never handed over, while one large piece includes them. Both must give the same
    // body.
    CHttpRequestReader reader;
    for (size_t at = 0; at < bytes.size() && reader.State() == Progress::NeedMore; at += piece)
        reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    // Turns an unfinished request into a refused one: the bytes of "cut short" leave the reader at
    // NeedMore in the line count test below, and only the close makes them Refused.
    if (close) reader.PeerClosed();
    return reader;
}

// Gives the header lines alone; the caller adds the blank line that ends them.
std::string Headers(int n) {
    std::string h;
    for (int i = 0; i < n; ++i) h += "X-" + std::to_string(i) + ": y\r\n";
    return h;
}

// A Cookie line of `size` bytes, line ending included, carrying the session at its end.
std::string HeaderLineOf(size_t size) {
    // Head and tail take 10 + 16 bytes, so 8192 leaves 8166 for the filler. A size under 26 would
    // wrap the unsigned subtraction.
    const std::string head = "Cookie: a=", tail = "; kvsession=ab\r\n";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// The reader's limits, whatever pieces the bytes come in.
TEST(HttpRequestReader, SameRequestHoweverTheBytesAreSplit) {
    // The request line limit counts the line ending: 5 + 1008 + 9 + 2 = 1024 passes, one more "a"
    // is refused. A POST with a length takes just that many bytes and leaves "tail" out; without
    // one its body is a single line, kept with its CRLF.
    struct Case {
        std::string name, bytes;
        Progress progress;
        std::string path, body;
    } cases[] = {
        {"GET", "GET /clientlist?camera HTTP/1.0\r\nCookie: kvsession=ab\r\n\r\n", Progress::Complete,
         "/clientlist?camera", ""},
        {"bare line feeds", "GET / HTTP/1.0\nHost: x\n\n", Progress::Complete, "/", ""},
        {"POST with a length", "POST / HTTP/1.0\r\nContent-Length: 10\r\n\r\ntype=auth&tail",
         Progress::Complete, "/", "type=auth&"},
        {"POST with a body line", "POST / HTTP/1.0\r\n\r\ntype=auth&user=a&\r\n", Progress::Complete, "/",
         "type=auth&user=a&\r\n"},
        {"HEAD needs no more", "HEAD / HTTP/1.0\r\n", Progress::Complete, "/", ""},
        {"99 header lines", "GET / HTTP/1.0\r\n" + Headers(99) + "\r\n", Progress::Complete, "/", ""},
        {"100 header lines", "GET / HTTP/1.0\r\n" + Headers(100) + "\r\n", Progress::Refused, "", ""},
        {"a request line of 1024 bytes", "GET /" + std::string(1008, 'a') + " HTTP/1.0\r\n\r\n",
         Progress::Complete, "/" + std::string(1008, 'a'), ""},
        {"a request line of 1025 bytes", "GET /" + std::string(1009, 'a') + " HTTP/1.0\r\n\r\n",
         Progress::Refused, "", ""},
        {"a header line of 8 KiB", "GET / HTTP/1.0\r\n" + HeaderLineOf(8192) + "\r\n", Progress::Complete,
         "/", ""},
        {"a header line of 8 KiB and a byte", "GET / HTTP/1.0\r\n" + HeaderLineOf(8193) + "\r\n",
         Progress::Refused, "", ""},
        {"no protocol version", "GET /\r\n\r\n", Progress::Refused, "", ""},
        {"a bad length", "POST / HTTP/1.0\r\nContent-Length: 1001\r\n\r\n", Progress::Refused, "", ""},
        {"cut short", "GET / HTTP/1.0\r\nHost: x\r\n", Progress::Refused, "", ""},
        {"a short body", "POST / HTTP/1.0\r\nContent-Length: 40\r\n\r\ntype=auth&", Progress::Refused, "",
         ""},
    };
    for (const Case& c : cases) {
        // Pieces of one byte split every CRLF between two calls, and pieces of 7 cut lines at
        // shifting places.
        for (size_t piece : {c.bytes.size(), size_t{1}, size_t{7}, size_t{1024}}) {
            CHttpRequestReader reader = Read(c.bytes, std::max<size_t>(piece, 1));
            ASSERT_EQ(reader.State(), c.progress) << c.name << " in pieces of " << piece;
            // A refused request has no path or body to rely on, so the table's empty strings are
            // not compared.
            if (c.progress != Progress::Complete) continue;
            EXPECT_EQ(reader.Request().path, c.path) << c.name;
            EXPECT_EQ(reader.Request().body, c.body) << c.name;
        }
    }
    EXPECT_EQ(Read("GET /a HTTP/1.0\r\nCookie: x=1; kvsession=ab\r\n\r\n", 3).Request().session, "ab");
    // A browser's cookies fill the line before the session's.
    EXPECT_EQ(Read("GET / HTTP/1.0\r\n" + HeaderLineOf(8192) + "\r\n", 100).Request().session, "ab");
}

// Each completed line starts a new line deadline in the server.
TEST(HttpRequestReader, CountsTheLinesItCompleted) {
    CHttpRequestReader reader;
    // One whole line and the start of a second: only the finished one may count, or a client could
    // win time by sending single bytes.
    const std::string part = "GET / HTTP/1.0\r\nHost: x";
    EXPECT_EQ(reader.Feed(part.data(), part.size()), Progress::NeedMore);
    EXPECT_EQ(reader.LinesRead(), 1);
    EXPECT_EQ(reader.Feed("\r\n", 2), Progress::NeedMore);
    EXPECT_EQ(reader.LinesRead(), 2);
    EXPECT_EQ(reader.Feed("\r\n", 2), Progress::Complete);
}
}  // namespace
