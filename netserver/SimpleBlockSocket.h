#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

// Blocking TCP sockets of the web server. Every failing operation throws a
// CSimpleBlockSocketException naming the operation; nothing is returned on failure.
// Time-outs are whole seconds and apply to one wait each; an optional deadline bounds
// every wait of a socket as well (a request's total time).

// A failed socket operation: its text and the errno of the failed call (0 for a time-out).
class CSimpleBlockSocketException : public std::exception {
public:
    CSimpleBlockSocketException(std::string operation, int error);

    // "<text>   Error Code No:#<code>" with a code, "<text> Error" without; at most size-1
    // characters copied, always terminated. Always true.
    bool GetErrorMessage(char* out, size_t size) const;
    std::string GetErrorMessage() const;
    const char* what() const noexcept override { return m_strMessage.c_str(); }

    int m_nError;
    std::string m_strMessage;
};

// The 16-byte IPv4 address record the layer binds to and accepts into.
class CSimpleSockAddr {
public:
    // Port in host order; address in host order (INADDR_ANY: every interface).
    explicit CSimpleSockAddr(uint16_t port = 0, uint32_t address = INADDR_ANY);
    // Dotted address; text that is not one gives 255.255.255.255, which Bind refuses.
    CSimpleSockAddr(const std::string& dotted, uint16_t port);

    std::string GetIpString() const;  // dotted decimal
    uint16_t Port() const;            // host order

    sockaddr_in m_addr{};
};
static_assert(sizeof(CSimpleSockAddr) == 16);

class CSimpleBlockSocket {
public:
    using Clock = std::chrono::steady_clock;

    CSimpleBlockSocket() = default;
    explicit CSimpleBlockSocket(int fd) : m_hSocket(fd) {}  // adopts a connected descriptor
    virtual ~CSimpleBlockSocket();                          // closes a handle still open
    CSimpleBlockSocket(const CSimpleBlockSocket&) = delete;
    CSimpleBlockSocket& operator=(const CSimpleBlockSocket&) = delete;

    void Create(int type = SOCK_STREAM);        // "Create Socket)"
    void Bind(const CSimpleSockAddr& address);  // SO_REUSEADDR, then bind; "Bind Socket"
    void Listen(int backlog = 5);               // "Listen Socket"
    // Waits without time-out for a connection and hands it to `connected`. False, without
    // throwing, once this listening socket was shut down (Shutdown) or closed; "Accept Socket"
    // on any other failure.
    bool Accept(CSimpleBlockSocket& connected, CSimpleSockAddr& peer);
    // One wait for room, then one send; the count sent. "Socket Send timeout)", "Socket Send".
    int Send(const char* data, int count, int timeoutSecs);
    // One wait for data, then one receive; the count, 0 when the peer closed.
    // "Socket Receive timeout)", "Socket Receive".
    int Receive(char* buffer, int size, int timeoutSecs);
    // Sends every byte (calls Send at least once); the total.
    int Write(const char* data, int count, int timeoutSecs);
    void Close();
    void Cleanup();
    // Ends both directions; a thread blocked in Accept or a wait on this socket wakes up.
    // Safe to call from another thread while the handle stays open.
    void Shutdown();

    // Every later wait ends at `deadline` at the latest, as a time-out.
    void SetDeadline(Clock::time_point deadline) { m_deadline = deadline; }
    int Handle() const { return m_hSocket; }
    // Gives the handle up without closing it; the object is closed afterwards.
    int Release() {
        int fd = m_hSocket;
        m_hSocket = -1;
        return fd;
    }

protected:
    // The wait for one operation in milliseconds: the time-out, cut at the deadline; -1 when
    // the deadline has already passed.
    int WaitMs(int timeoutSecs) const;

    int m_hSocket = -1;
    Clock::time_point m_deadline = Clock::time_point::max();
};
