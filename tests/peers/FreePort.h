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

// A port of this test program's own for a test's server; 0 when none is free. The port stays bound
// (with SO_REUSEADDR, never listening) until the program ends: a server that binds with
// SO_REUSEADDR, as ours do, can listen on it, while no other test's probe, here or in another
// process, can take it in between.
inline int FreePort() {
    const int base = EphemeralLow() - kPortSpan;
    static int next = (::getpid() * 37) % kPortSpan;
    for (int tries = 0; tries < kPortSpan; ++tries) {
        const int port = base + next++ % kPortSpan;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<uint16_t>(port));
        // Bound without SO_REUSEADDR first, so a port another program holds this way is passed over.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        return port;  // the descriptor is kept open on purpose: it holds the port
    }
    return 0;
}

}  // namespace peers
