#pragma once
// Ports for the tests' servers and flooding clients, kept apart from each other and from the range
// the system hands out to ordinary outgoing connections, so tests running side by side never take
// a port another has picked before it binds it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace peers {

// Servers take ports from the kSpan below the system's range, flooding clients from the kSpan below those.
constexpr int kPortSpan = 6000;

// The first port the system hands out to outgoing connections.
inline int EphemeralLow() {
    int low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    return std::max(low, 1024 + 2 * kPortSpan);
}

// The first of the ports flooding clients bind their end to.
inline int FloodClientPortBase() {
    return EphemeralLow() - 2 * kPortSpan;
}

// A port nothing listens on now, for a test's server; 0 when none is free.
inline int FreePort() {
    const int base = EphemeralLow() - kPortSpan;
    static int next = (::getpid() * 37) % kPortSpan;
    for (int tries = 0; tries < kPortSpan; ++tries) {
        const int port = base + next++ % kPortSpan;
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
