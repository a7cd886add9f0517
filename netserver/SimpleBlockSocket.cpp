/*
 * Wraps one IPv4 socket whose failures are thrown as exceptions carrying errno, or 0 for a
 * timeout. A server calls Create, Bind and Listen in that order, then Accept hands each connection
 * to another socket object. Send and Receive ask WaitMs how long they may wait, which is the
 * shorter of the call's own timeout and the time left to m_deadline. Shutdown from another thread
 * ends a waiting Accept, and the destructor closes the descriptor.
 */
#include "netserver/SimpleBlockSocket.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/net/Socket.h"

CSimpleBlockSocketException::CSimpleBlockSocketException(std::string operation, int error)
    : m_nError(error), m_strMessage(std::move(operation)) {}

// Error 98 on "Bind Socket" reads "Bind Socket   Error Code No:#98"; error 0 gives the operation
// followed by " Error". Text beyond 199 characters is cut.
std::string CSimpleBlockSocketException::GetErrorMessage() const {
    char work[200];
    if (m_nError != 0)
        std::snprintf(work, sizeof work, "%s   Error Code No:#%d", m_strMessage.c_str(), m_nError);
    else
        std::snprintf(work, sizeof work, "%s Error", m_strMessage.c_str());
    return work;
}

bool CSimpleBlockSocketException::GetErrorMessage(char* out, size_t size) const {
    if (!out || size == 0) return true;
    std::string text = GetErrorMessage();
    // One byte is kept for the terminator: a size of 8 takes at most 7 characters.
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return true;
}

// Port and address are given in host byte order and stored in network order.
CSimpleSockAddr::CSimpleSockAddr(uint16_t port, uint32_t address) {
    m_addr.sin_family = AF_INET;
    m_addr.sin_port = htons(port);
    m_addr.sin_addr.s_addr = htonl(address);
}

CSimpleSockAddr::CSimpleSockAddr(const std::string& dotted, uint16_t port) : CSimpleSockAddr(port) {
    // Only dotted IPv4 text is understood, no host names; anything else becomes INADDR_NONE, whose
    // bits are all ones and so need no htonl.
    if (::inet_pton(AF_INET, dotted.c_str(), &m_addr.sin_addr) != 1) m_addr.sin_addr.s_addr = INADDR_NONE;
}

std::string CSimpleSockAddr::GetIpString() const {
    return AddressText(m_addr);
}

uint16_t CSimpleSockAddr::Port() const {
    return ntohs(m_addr.sin_port);
}

CSimpleBlockSocket::~CSimpleBlockSocket() {
    Cleanup();
}

void CSimpleBlockSocket::Create(int type) {
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) throw CSimpleBlockSocketException("Create Socket)", errno);
    // The old socket is closed only once the new one exists, so a failed Create leaves the object
    // as it was.
    Cleanup();
    m_hSocket = fd;
}

void CSimpleBlockSocket::Bind(const CSimpleSockAddr& address) {
    // SO_REUSEADDR lets a restarted server bind its port while old connections still linger in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&address.m_addr), sizeof address.m_addr) != 0)
        throw CSimpleBlockSocketException("Bind Socket", errno);
}

void CSimpleBlockSocket::Listen(int backlog) {
    if (::listen(m_hSocket, backlog) != 0) throw CSimpleBlockSocketException("Listen Socket", errno);
}

bool CSimpleBlockSocket::Accept(CSimpleBlockSocket& connected, CSimpleSockAddr& peer) {
    // A blocking accept: several threads may wait on one listening socket and each connection
    // wakes only one of them.
    for (;;) {
        // accept4 overwrites the length, so it is set afresh for each try.
        socklen_t len = sizeof peer.m_addr;
        int fd = ::accept4(m_hSocket, reinterpret_cast<sockaddr*>(&peer.m_addr), &len, SOCK_CLOEXEC);
        if (fd >= 0) {
            connected.Cleanup();
            connected.m_hSocket = fd;
            return true;
        }
        // A shut-down listening socket refuses with EINVAL: the server is stopping.
        if (errno == EINVAL || errno == EBADF) return false;
        // An interrupted call or a client that left before being accepted says nothing against the
        // listening socket, so the wait goes on.
        if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
        throw CSimpleBlockSocketException("Accept Socket", errno);
    }
}

// Returns the milliseconds to wait, or -1 once m_deadline has passed. With 10 seconds asked and
// 2500 ms left it gives 2500; with no deadline, 10000.
int CSimpleBlockSocket::WaitMs(int timeoutSecs) const {
    int64_t ms = int64_t{timeoutSecs} * 1000;
    if (m_deadline != Clock::time_point::max()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= 0) return -1;
        ms = std::min<int64_t>(ms, left);
    }
    return static_cast<int>(std::max<int64_t>(ms, 0));
}

// May send less than count, and returns 0 when the socket would block after all or a signal
// interrupted; Write loops for the rest.
int CSimpleBlockSocket::Send(const char* data, int count, int timeoutSecs) {
    int ms = WaitMs(timeoutSecs);
    WaitResult w = ms < 0 ? WaitResult::Timeout : WaitWritable(m_hSocket, ms);
    if (w == WaitResult::Timeout) throw CSimpleBlockSocketException("Socket Send timeout)", 0);
    if (w == WaitResult::Error) throw CSimpleBlockSocketException("Socket Send", errno);
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that could end the
    // process; MSG_DONTWAIT keeps a large block from waiting past the timeout.
    ssize_t n = ::send(m_hSocket, data, static_cast<size_t>(std::max(count, 0)), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        throw CSimpleBlockSocketException("Socket Send", errno);
    }
    return static_cast<int>(n);
}

int CSimpleBlockSocket::Receive(char* buffer, int size, int timeoutSecs) {
    int ms = WaitMs(timeoutSecs);
    if (ms < 0) throw CSimpleBlockSocketException("Socket Receive timeout)", 0);
    ssize_t n = ReceiveSome(m_hSocket, buffer, static_cast<size_t>(std::max(size, 0)), ms);
    if (n == kReceiveTimeout) throw CSimpleBlockSocketException("Socket Receive timeout)", 0);
    if (n < 0) throw CSimpleBlockSocketException("Socket Receive", errno);
    return static_cast<int>(n);
}

// Returns only when everything is sent; a failure throws. The timeout starts anew for each part,
// so only m_deadline bounds the whole.
int CSimpleBlockSocket::Write(const char* data, int count, int timeoutSecs) {
    int sent = 0;
    do {
        sent += Send(data + sent, count - sent, timeoutSecs);
    } while (sent < count);
    return sent;
}

void CSimpleBlockSocket::Close() {
    if (m_hSocket >= 0) ::close(m_hSocket);
    // With -1 stored, a second Close, such as the destructor's, cannot close a number the system
    // has since given to something else.
    m_hSocket = -1;
}

void CSimpleBlockSocket::Cleanup() {
    Close();
}

// Leaves the descriptor open, so its number cannot be reused while other threads still wait on it;
// Accept then sees EINVAL and returns false.
void CSimpleBlockSocket::Shutdown() {
    if (m_hSocket >= 0) ::shutdown(m_hSocket, SHUT_RDWR);
}
