/*
 * Gathers the bytes of one connection in a buffer and parses them in stages: request line,
 * headers, then a POST's body. Feed appends and runs Parse, which goes on until the buffer holds
 * no further whole piece or the request is complete or refused. Both end states are final, since
 * Feed then ignores its bytes. Request() is classified only on completion, so its kind must not be
 * used before that.
 */
#include "netserver/http/HttpRequestReader.h"

#include <algorithm>
#include <cstring>

CHttpRequestReader::Progress CHttpRequestReader::Feed(const char* data, size_t size) {
    if (m_progress != Progress::NeedMore) return m_progress;
    m_buffer.append(data, size);
    Parse();
    return m_progress;
}

CHttpRequestReader::Progress CHttpRequestReader::PeerClosed() {
    if (m_progress == Progress::NeedMore) m_progress = Progress::Refused;
    return m_progress;
}

bool CHttpRequestReader::NextLine(size_t longest, size_t keep, std::string& line) {
    const size_t window = std::min(m_buffer.size(), longest);
    const void* lf = std::memchr(m_buffer.data(), '\n', window);
    if (!lf) {
        // With fewer than `longest` bytes the line feed may still come, so the state stays
        // NeedMore and the bytes wait in the buffer.
        if (m_buffer.size() >= longest) m_progress = Progress::Refused;  // a line too long to complete
        return false;
    }
    const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - m_buffer.data()) + 1;
    line.assign(m_buffer, 0, std::min(length, keep));
    // The whole line leaves the buffer even when the copy was cut to `keep`, so its tail is not
    // taken for the next line.
    m_buffer.erase(0, length);
    ++m_lines;
    return true;
}

void CHttpRequestReader::OnRequestLine(const std::string& line) {
    std::string method;
    if (!http::SplitRequestLine(line, method, m_request.path)) {
        m_progress = Progress::Refused;
        return;
    }
    m_request.method = http::MethodOf(method);
    if (m_request.method == HttpMethod::Other) {
        m_progress = Progress::Complete;  // answered by closing; nothing more is read
        return;
    }
    m_stage = Stage::Headers;
}

void CHttpRequestReader::OnHeaderLine(const std::string& line) {
    if (line == "\r\n" || line == "\n") {
        // A POST with a Content-Length, even 0, takes exactly that many bytes; without one, its
        // body is a single line ended by a line feed.
        if (m_request.method == HttpMethod::Post)
            m_stage = m_contentLength >= 0 ? Stage::BodyLength : Stage::BodyLine;
        else
            m_progress = Progress::Complete;
        return;
    }
    if (!http::TakeHeaderLine(line, m_request, m_contentLength)) m_progress = Progress::Refused;
}

void CHttpRequestReader::Parse() {
    std::string line;
    while (m_progress == Progress::NeedMore) {
        switch (m_stage) {
            case Stage::RequestLine:
                if (!NextLine(http::kMaxLine, http::kMaxLine - 1, line)) return;
                OnRequestLine(line);
                break;
            case Stage::Headers:
                // Tested before reading, and the blank line counts as well: it may be the
                // hundredth line at the latest.
                if (m_headerLines == http::kMaxHeaderLines) {
                    m_progress = Progress::Refused;
                    return;
                }
                if (!NextLine(http::kMaxHeaderLine, http::kMaxHeaderLine, line)) return;
                ++m_headerLines;
                OnHeaderLine(line);
                break;
            case Stage::BodyLength:
                if (m_buffer.size() < static_cast<size_t>(m_contentLength)) return;
                m_request.body.assign(m_buffer, 0, static_cast<size_t>(m_contentLength));
                m_progress = Progress::Complete;
                break;
            case Stage::BodyLine:
                // The line feed must come within 1024 bytes, but only the first 1000 are kept as
                // the body.
                if (!NextLine(http::kMaxLine, http::kMaxBody, line)) return;
                m_request.body = line;
                m_progress = Progress::Complete;
                break;
        }
    }
    if (m_progress == Progress::Complete) {
        // Unsupported methods pass here too and get their kind, though their headers were not
        // read.
        http::ClassifyRequest(m_request);
        m_buffer.clear();
    }
}
