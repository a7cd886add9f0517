#pragma once
// A stand-in server on loopback that plays a fixed dialogue, for replies no real server sends on demand
// (split or stalled replies, foreign data connections). It accepts one connection and runs the script on
// its own thread; every wait of the script is bounded, and the destructor joins the thread.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/app/NamedThread.h"
#include "platform/net/Socket.h"

namespace peers {
class ScriptedConnection {
public:
    explicit ScriptedConnection(int fd) : m_fd(fd) {}
    int Fd() const { return m_fd; }
    void Send(const std::string& text) { SendAll(m_fd, text, 5000); }
    // Sends `text` a byte at a time, `pause` apart, as a server on its last legs answers; stops once
    // the client hung up. The bytes sent.
    size_t Trickle(const std::string& text, std::chrono::milliseconds pause) {
        for (size_t sent = 0; sent < text.size(); ++sent) {
            if (!SendAll(m_fd, text.data() + sent, 1, 5000)) return sent;
            std::this_thread::sleep_for(pause);
            char buffer[4096];
            const ssize_t n = ReceiveSome(m_fd, buffer, sizeof buffer, 0);
            if (n == 0 || n == kReceiveError) return sent + 1;
            if (n > 0) m_pending.append(buffer, static_cast<size_t>(n));
        }
        return text.size();
    }
    // One line without its CRLF; "" when the client closed or stayed silent for 5 s.
    std::string ReadLine() {
        for (;;) {
            size_t lf = m_pending.find('\n');
            if (lf != std::string::npos) {
                std::string line = m_pending.substr(0, lf);
                m_pending.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
            char buffer[4096];
            ssize_t n = ReceiveSome(m_fd, buffer, sizeof buffer, 5000);
            if (n <= 0) return {};
            m_pending.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    int m_fd;
    std::string m_pending;
};

class ScriptedPeer {
public:
    explicit ScriptedPeer(std::function<void(ScriptedConnection&)> script)
        : m_listener(ListenTcp("127.0.0.1", 0, 5)), m_port(LocalPort(m_listener.Get())) {
        m_thread = StartNamedThread("test: peer", [this, script = std::move(script)] {
            SocketFd conn = AcceptTcp(m_listener.Get(), 10000);
            if (!conn.IsOpen()) return;
            ScriptedConnection c(conn.Get());
            script(c);
        });
    }
    ~ScriptedPeer() { m_thread.join(); }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    int Port() const { return m_port; }

private:
    SocketFd m_listener;
    int m_port;
    std::jthread m_thread;
};
}  // namespace peers
