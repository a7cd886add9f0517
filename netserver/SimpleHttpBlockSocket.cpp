/*
 * Both readers drain one buffer whose front is the next unread byte, so header lines and then the
 * body must be read through the same object: a receive that completes a line may already hold the
 * start of the body.
 */
#include "netserver/SimpleHttpBlockSocket.h"

#include <algorithm>
#include <cstring>

int CSimpleHttpBlockSocket::ReadHeaderLine(char* out, int max, int timeoutSecs) {
    auto* buf = m_readBuf.data();
    const void* lf = std::memchr(buf, '\n', static_cast<size_t>(m_nReadBuf));
    while (!lf) {
        // A full buffer must stop here, since a receive of size 0 would look like a closed peer.
        if (m_nReadBuf >= kBufferSize) throw CSimpleBlockSocketException("Socket ReadHeaderLine", 0);
        int n = Receive(buf + m_nReadBuf, kBufferSize - m_nReadBuf, timeoutSecs);
        if (n <= 0) throw CSimpleBlockSocketException("Socket ReadHeaderLine", 0);
        lf = std::memchr(buf + m_nReadBuf, '\n', static_cast<size_t>(n));
        m_nReadBuf += n;
    }
    int length = static_cast<int>(static_cast<const char*>(lf) - buf) + 1;
    // With max 10, a 25-byte line hands out 9 bytes plus the terminator, yet all 25 leave the
    // buffer.
    int handed = std::min(length, std::max(max - 1, 0));
    if (max > 0) {
        std::memcpy(out, buf, static_cast<size_t>(handed));
        out[handed] = '\0';
    }
    std::memmove(buf, buf + length, static_cast<size_t>(m_nReadBuf - length));
    m_nReadBuf -= length;
    return handed;
}

void CSimpleHttpBlockSocket::ReadBody(char* out, int count, int timeoutSecs) {
    int have = std::min(count, m_nReadBuf);
    std::memcpy(out, m_readBuf.data(), static_cast<size_t>(have));
    std::memmove(m_readBuf.data(), m_readBuf.data() + have, static_cast<size_t>(m_nReadBuf - have));
    m_nReadBuf -= have;
    while (have < count) {
        // Asks for the missing bytes only, so nothing beyond the body is taken from the socket.
        int n = Receive(out + have, count - have, timeoutSecs);
        if (n <= 0) throw CSimpleBlockSocketException("Socket ReadBody", 0);
        have += n;
    }
}
