#pragma once
#include <netinet/in.h>
#include <sys/types.h>

#include <stop_token>
#include <string>

#include "platform/app/Clock.h"

// POSIX TCP helpers shared by the web server, the mail and FTP clients and the viewer. Sends never
// raise SIGPIPE; every wait is a poll() with a time-out in milliseconds (negative: no time-out).
// A wait given `stop` gives up within a tenth of a second of it being set, so the thread that owns
// the socket can be stopped while a peer stalls.

// An owned socket descriptor; -1 means closed. Move-only.
class SocketFd {
public:
    SocketFd() = default;
    explicit SocketFd(int fd) : m_fd(fd) {}
    ~SocketFd() { Close(); }
    SocketFd(SocketFd&& o) noexcept : m_fd(o.Release()) {}
    SocketFd& operator=(SocketFd&& o) noexcept;
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    void Close();

private:
    int m_fd = -1;
};

enum class WaitResult { Ready, Timeout, Error, Stopped };
WaitResult WaitReadable(int fd, int timeoutMs, std::stop_token stop = {});
WaitResult WaitWritable(int fd, int timeoutMs, std::stop_token stop = {});

// Connects to host:port over IPv4 (numeric addresses without a lookup, names through getaddrinfo).
// Closed SocketFd and `error` set on failure or when the connection is not made within timeoutMs.
SocketFd ConnectTcp(const std::string& host, int port, int timeoutMs, std::string* error = nullptr,
                    std::stop_token stop = {});

// Sends every byte; each wait for room is bounded by timeoutMs. False on error, time-out or stop.
bool SendAll(int fd, const void* data, size_t size, int timeoutMs, std::stop_token stop = {});
bool SendAll(int fd, const std::string& text, int timeoutMs, std::stop_token stop = {});

// Waits up to timeoutMs, then receives once: the count (> 0), 0 when the peer closed,
// kReceiveError (a stop too) or kReceiveTimeout.
constexpr ssize_t kReceiveError = -1;
constexpr ssize_t kReceiveTimeout = -2;
ssize_t ReceiveSome(int fd, void* buffer, size_t size, int timeoutMs, std::stop_token stop = {});
// As ReceiveSome, waiting until `deadline` at most: a reply read piece by piece under one deadline
// must come whole in time, however the peer trickles it.
ssize_t ReceiveSomeBy(int fd, void* buffer, size_t size, BootClock::time_point deadline,
                      std::stop_token stop = {});

// A listening IPv4 socket with SO_REUSEADDR on `address` ("" = every interface) and `port`
// (0 = any free port). On failure `error` names the failed step as SocketErrorText does
// ("Create Socket)", "Bind Socket", "Listen Socket"), or "invalid address <address>" for an
// address that is not dotted IPv4.
SocketFd ListenTcp(const std::string& address, int port, int backlog, std::string* error = nullptr);

// The longest listen queue the system grants (net.core.somaxconn; SOMAXCONN when it cannot be read).
// A queue that overflows drops connections, which their clients try again only a second later.
int SystemListenBacklog();

// A failed socket call as the program reports it: "<operation>   Error Code No:#<error>", or
// "<operation> Error" when `error` is 0.
std::string SocketErrorText(const std::string& operation, int error);

// Waits up to timeoutMs for a connection. Closed SocketFd on time-out, error or stop (`timedOut` tells
// the time-out).
SocketFd AcceptTcp(int listenFd, int timeoutMs, sockaddr_in* peer = nullptr, bool* timedOut = nullptr,
                   std::stop_token stop = {});

int LocalPort(int fd);
std::string LocalAddress(int fd);  // dotted IPv4, "" on failure
std::string PeerAddress(int fd);   // dotted IPv4, "" on failure
std::string AddressText(const sockaddr_in& address);
