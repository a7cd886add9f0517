#pragma once
#include <cstddef>
#include <string>

#include "netserver/http/HttpRequest.h"

// Reads one request from bytes as they arrive, in whatever pieces, without blocking: the request
// line, the header lines up to the blank line and a POST's body: a request line of at most 1024
// bytes (cut to 1023), header lines of at most 8 KiB each (a browser's cookies), 100 header lines,
// a body of at most 1000 bytes; a longer line is refused. The event loop owns one per connection
// and keeps its deadlines.
class CHttpRequestReader {
public:
    enum class Progress {
        NeedMore,  // feed more bytes
        Complete,  // Request() is ready; later bytes are ignored
        Refused,   // answered by closing: malformed, over a limit, or the peer ended too early
    };

    // Takes the next bytes the peer sent.
    Progress Feed(const char* data, size_t size);
    // The peer closed its side: Complete only when the request already was.
    Progress PeerClosed();
    Progress State() const { return m_progress; }
    // Counts the lines completed so far; a change starts a new line's deadline.
    int LinesRead() const { return m_lines; }
    const HttpRequest& Request() const { return m_request; }

private:
    enum class Stage { RequestLine, Headers, BodyLength, BodyLine };
    void Parse();
    // The next whole line out of the buffer, cut to `keep` bytes; false while none is complete.
    // Refuses when the buffer holds `longest` bytes (line feed included) without a line feed.
    bool NextLine(size_t longest, size_t keep, std::string& line);
    void OnRequestLine(const std::string& line);
    void OnHeaderLine(const std::string& line);

    Progress m_progress = Progress::NeedMore;
    Stage m_stage = Stage::RequestLine;
    std::string m_buffer;
    int m_lines = 0;
    int m_headerLines = 0;
    int m_contentLength = -1;  // none given
    HttpRequest m_request;
};
