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

// A JPEG, 64 x 48 unless asked otherwise, red on the left half, blue on the right.
inline std::string TestJpeg(int width = 64, int height = 48, int quality = 90) {
    Frame frame(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = frame.TopRow(y) + x * 3;
            p[0] = x < width / 2 ? 0 : 255;  // blue
            p[2] = x < width / 2 ? 255 : 0;  // red
        }
    std::vector<uint8_t> bytes;
    JpegEncoder().Encode(frame, quality, bytes);
    return {bytes.begin(), bytes.end()};
}

// `jpeg` with the size in its frame header changed, the rest as it was: a picture that claims to
// be `width` x `height`, small enough to send but no picture to decode at that size.
inline std::string WithHeaderSize(std::string jpeg, int width, int height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) != 0xFF || (marker != 0xC0 && marker != 0xC2)) continue;
        jpeg[i + 5] = static_cast<char>(height >> 8);
        jpeg[i + 6] = static_cast<char>(height & 0xFF);
        jpeg[i + 7] = static_cast<char>(width >> 8);
        jpeg[i + 8] = static_cast<char>(width & 0xFF);
        return jpeg;
    }
    return {};
}

inline void Send(int fd, const std::string& text) {
    SendAll(fd, text, 2000);
}
