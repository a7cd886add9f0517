#pragma once
// A TCP port for a test's server.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace peers {

// A port nothing listens on now, below the range the system hands out to outgoing connections, so
// a client of a test running beside this one cannot take it before the server binds it. 0 when
// none is free.
inline int FreePort() {
    static int next = (::getpid() * 37) % 12000;
    for (int tries = 0; tries < 12000; ++tries) {
        const int port = 20000 + next++ % 12000;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

}  // namespace peers
