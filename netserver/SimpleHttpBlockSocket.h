#pragma once
#include <array>

#include "netserver/SimpleBlockSocket.h"

// A connected socket that hands out a request's lines one at a time from its own receive buffer,
// then the body. Used for one connection only.
class CSimpleHttpBlockSocket : public CSimpleBlockSocket {
public:
    // The longest line that can be completed, line feed included.
    static constexpr int kBufferSize = 1024;

    using CSimpleBlockSocket::CSimpleBlockSocket;

    // The next line, line feed (and any carriage return) included, cut to max-1 bytes (the rest
    // of a cut line is dropped) and terminated in `out`; returns the bytes handed out. Throws
    // "Socket ReadHeaderLine" when the peer closes first or the line outgrows the buffer.
    int ReadHeaderLine(char* out, int max, int timeoutSecs);
    // Exactly `count` bytes: the buffered ones first, then from the socket. Throws
    // "Socket ReadBody" when the peer closes first.
    void ReadBody(char* out, int count, int timeoutSecs);

private:
    std::array<char, kBufferSize> m_readBuf{};
    int m_nReadBuf = 0;
};
