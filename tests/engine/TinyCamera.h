#pragma once
// A camera on loopback for the IP-camera tests, and a small JPEG for it to serve.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/Jpeg.h"
#include "platform/net/Socket.h"

// A camera on loopback: each connection's request is read up to its blank line and kept, then
// `answer` writes whatever the test wants and the connection closes.
class TinyCamera {
public:
    using Answer = std::function<void(int fd)>;
    explicit TinyCamera(Answer answer) : m_answer(std::move(answer)) {
        m_listen = ListenTcp("127.0.0.1", 0, 5);
        m_port = LocalPort(m_listen.Get());
        m_thread = std::thread([this] { Serve(); });
    }
    ~TinyCamera() {
        m_stop.store(true);
        m_thread.join();
    }
    int Port() const { return m_port; }
    std::vector<std::string> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    const std::atomic<bool>& Stopping() const { return m_stop; }

private:
    void Serve() {
        while (!m_stop.load()) {
            SocketFd client = AcceptTcp(m_listen.Get(), 50);
            if (!client.IsOpen()) continue;
            std::string request;
            char buf[512];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ReceiveSome(client.Get(), buf, sizeof buf, 2000);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            m_answer(client.Get());
        }
    }

    Answer m_answer;
    SocketFd m_listen;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A 64 x 48 JPEG, red on the left half, blue on the right.
inline std::string TestJpeg() {
    Frame frame(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = frame.TopRow(y) + x * 3;
            p[0] = x < 32 ? 0 : 255;  // blue
            p[2] = x < 32 ? 255 : 0;  // red
        }
    std::vector<uint8_t> bytes;
    JpegEncoder().Encode(frame, 90, bytes);
    return {bytes.begin(), bytes.end()};
}

inline void Send(int fd, const std::string& text) {
    SendAll(fd, text, 2000);
}
