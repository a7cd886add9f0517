#pragma once
#include <cstddef>
#include <string>

#include "netserver/http/HttpRequest.h"

// Reads one request from bytes as they arrive, in whatever pieces, without blocking: the request
// line, the header lines up to the blank line and a POST's body, with the same limits a line at a
// time as the blocking socket layer had (1024 bytes buffered, a line cut to 1023, 100 header lines,
// a body of at most 1000 bytes). The event loop owns one per connection and keeps its deadlines.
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
    static constexpr size_t kBuffer = 1024;  // the longest line that can be completed, line feed included

    void Parse();
    // The next whole line out of the buffer, cut to `max` - 1 bytes; false while none is complete.
    // Refuses when the buffer holds kBuffer bytes without a line feed.
    bool NextLine(size_t max, std::string& line);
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
