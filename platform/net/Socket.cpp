/*
 * Gives the POSIX socket calls time-outs and a way to be stopped. Sending, receiving and accepting
 * follow one pattern: wait in poll() for the descriptor, make one call, and go back to waiting
 * when that call was interrupted or found nothing to do. Both public waits run through WaitFor,
 * which looks at the stop token between short polls. Descriptors travel as SocketFd, so an early
 * return closes what was opened, and a closed SocketFd is how failure is told. Apart from the
 * descriptor, no state is kept between calls.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stop_token>

#include "platform/app/Clock.h"

// The old descriptor is closed before the new one is taken. Without the self check, a move onto
// itself would close the descriptor and keep nothing.
SocketFd& SocketFd::operator=(SocketFd&& o) noexcept {
    if (this != &o) {
        Close();
        m_fd = o.Release();
    }
    return *this;
}

int SocketFd::Release() {
    int fd = m_fd;
    // From here the caller must close it; -1 keeps the destructor from closing it as well.
    m_fd = -1;
    return fd;
}

void SocketFd::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second Close() do nothing; the system may have given the same number to another
        // socket by then.
        m_fd = -1;
    }
}

namespace {
constexpr int kStopSliceMs = 100;  // how often a wait with a stop token looks at it

WaitResult PollOnce(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (r > 0) return WaitResult::Ready;  // errors and hang-ups surface in the next call
        if (r == 0) return WaitResult::Timeout;
        if (errno != EINTR) return WaitResult::Error;
    }
}

// One wait; with `stop`, in short slices so that a stop request ends it.
WaitResult WaitFor(int fd, short events, int timeoutMs, std::stop_token stop) {
    // A default token can never be set, so one poll covers the whole wait without waking up in
    // between.
    if (!stop.stop_possible()) return PollOnce(fd, events, timeoutMs);
    const auto deadline = BootClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stop.stop_requested()) return WaitResult::Stopped;
        int slice = kStopSliceMs;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BootClock::now()).count();
            if (left <= 0) return WaitResult::Timeout;
            // A wait of 250 ms polls for 100, 100 and then about 50, so it looks at the token
            // often and still ends at the deadline.
            slice = static_cast<int>(std::min<int64_t>(left, kStopSliceMs));
        }
        const WaitResult r = PollOnce(fd, events, slice);
        if (r != WaitResult::Timeout) return r;
    }
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

bool Resolve(const std::string& host, in_addr* out, std::string* error) {
    // A dotted address is done here; inet_pton() refuses a name, which then goes to the resolver,
    // whose first IPv4 answer is used.
    if (::inet_pton(AF_INET, host.c_str(), out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
    if (rc != 0 || !res) {
        SetError(error, "cannot resolve " + host + ": " + ::gai_strerror(rc));
        return false;
    }
    *out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    ::freeaddrinfo(res);
    return true;
}
// Ready means only that the attempt is over: a refused connection turns writable too. ConnectTcp
// therefore reads SO_ERROR afterwards.
bool WaitConnected(int fd, int timeoutMs, std::stop_token stop, std::string* error) {
    switch (WaitFor(fd, POLLOUT, timeoutMs, stop)) {
        case WaitResult::Ready:
            return true;
        case WaitResult::Timeout:
            SetError(error, "connect: timed out");
            return false;
        case WaitResult::Stopped:
            SetError(error, "connect: stopped");
            return false;
        case WaitResult::Error:
            break;
    }
    SetError(error, std::string("connect: ") + std::strerror(errno));
    return false;
}
}  // namespace

WaitResult WaitReadable(int fd, int timeoutMs, std::stop_token stop) {
    return WaitFor(fd, POLLIN, timeoutMs, stop);
}
WaitResult WaitWritable(int fd, int timeoutMs, std::stop_token stop) {
    return WaitFor(fd, POLLOUT, timeoutMs, stop);
}

SocketFd ConnectTcp(const std::string& host, int port, int timeoutMs, std::string* error,
                    std::stop_token stop) {
    // Checked before the cast to 16 bits, which would turn 65537 into port 1.
    if (port < 1 || port > 65535) {
        SetError(error, "invalid port " + std::to_string(port));
        return {};
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (!Resolve(host, &addr.sin_addr, error)) return {};
    // Non-blocking while connecting, so that connect() returns at once with EINPROGRESS and the
    // wait falls under timeoutMs and the stop token.
    SocketFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.IsOpen()) {
        SetError(error, std::string("socket: ") + std::strerror(errno));
        return {};
    }
    if (::connect(s.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            SetError(error, std::string("connect: ") + std::strerror(errno));
            return {};
        }
        if (!WaitConnected(s.Get(), timeoutMs, stop, error)) return {};
        // The outcome of a connect that finished in the background is kept on the socket, 0 for
        // success.
        int soErr = 0;
        socklen_t len = sizeof soErr;
        ::getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, &soErr, &len);
        if (soErr != 0) {
            SetError(error, std::string("connect: ") + std::strerror(soErr));
            return {};
        }
    }
    // Blocking from here on: every later wait is an explicit poll with its own time-out.
    ::fcntl(s.Get(), F_SETFL, ::fcntl(s.Get(), F_GETFL) & ~O_NONBLOCK);
    return s;
}

bool SendAll(int fd, const void* data, size_t size, int timeoutMs, std::stop_token stop) {
    const auto* p = static_cast<const char*>(data);
    // If send() takes 4 of 10 bytes, p moves on by 4 and the loop waits again for the other 6. On
    // failure the caller is not told how much went out.
    while (size > 0) {
        if (WaitWritable(fd, timeoutMs, stop) != WaitResult::Ready) return false;
        // poll() promises some room, not room for everything; without MSG_DONTWAIT a long send on
        // a blocking socket would wait past the time-out.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const std::string& text, int timeoutMs, std::stop_token stop) {
    return SendAll(fd, text.data(), text.size(), timeoutMs, stop);
}

// The size must be above 0, since recv() for no bytes returns 0 and would read as a closed peer.
ssize_t ReceiveSome(int fd, void* buffer, size_t size, int timeoutMs, std::stop_token stop) {
    for (;;) {
        WaitResult w = WaitReadable(fd, timeoutMs, stop);
        if (w == WaitResult::Timeout) return kReceiveTimeout;
        if (w != WaitResult::Ready) return kReceiveError;
        ssize_t n = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (n >= 0) return n;
        // Readiness can be gone by the time of the call; wait again, with the full time-out.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return kReceiveError;
    }
}

ssize_t ReceiveSomeBy(int fd, void* buffer, size_t size, BootClock::time_point deadline,
                      std::stop_token stop) {
    // Rounded up: 0.4 ms left counts as 1, where rounding down would report a time-out early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - BootClock::now()).count();
    if (left <= 0) return kReceiveTimeout;
    return ReceiveSome(fd, buffer, size, static_cast<int>(std::min<int64_t>(left, INT32_MAX)), stop);
}

SocketFd ListenTcp(const std::string& address, int port, int backlog, std::string* error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty() && ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
        SetError(error, "invalid address " + address);
        return {};
    }
    SocketFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen()) {
        SetError(error, SocketErrorText("Create Socket)", errno));
        return {};
    }
    // Lets a restarted server bind while connections of its former run are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(s.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        SetError(error, SocketErrorText("Bind Socket", errno));
        return {};
    }
    if (::listen(s.Get(), backlog) != 0) {
        SetError(error, SocketErrorText("Listen Socket", errno));
        return {};
    }
    return s;
}

int SystemListenBacklog() {
    int backlog = 0;
    std::ifstream in("/proc/sys/net/core/somaxconn");
    if (in >> backlog && backlog > 0) return backlog;
    return SOMAXCONN;
}

std::string SocketErrorText(const std::string& operation, int error) {
    return error != 0 ? operation + "   Error Code No:#" + std::to_string(error) : operation + " Error";
}

SocketFd AcceptTcp(int listenFd, int timeoutMs, sockaddr_in* peer, bool* timedOut, std::stop_token stop) {
    if (timedOut) *timedOut = false;
    for (;;) {
        WaitResult w = WaitReadable(listenFd, timeoutMs, stop);
        if (w == WaitResult::Timeout) {
            if (timedOut) *timedOut = true;
            return {};
        }
        if (w != WaitResult::Ready) return {};
        sockaddr_in a{};
        socklen_t len = sizeof a;
        int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
        if (fd >= 0) {
            if (peer) *peer = a;
            return SocketFd(fd);
        }
        // A client that hung up before being accepted is no failure of the listener, so keep
        // waiting.
        if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
        return {};
    }
}

int LocalPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
    // For a socket bound to port 0 this gives the port the system chose.
    return ntohs(a.sin_port);
}

std::string AddressText(const sockaddr_in& address) {
    char buf[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address.sin_addr, buf, sizeof buf)) return {};
    return buf;
}

std::string LocalAddress(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    return AddressText(a);
}

std::string PeerAddress(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    return AddressText(a);
}
