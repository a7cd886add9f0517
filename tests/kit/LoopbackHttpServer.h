#pragma once
// An HTTP peer on loopback whose answers the test writes, standing in for a camera or a station.
#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/NamedThread.h"
#include "platform/net/Socket.h"

// Each connection is served on a thread of its own, so a slow or stalled answer holds up no other
// client. Its request is read up to the blank line (at most 1 MiB, 2 s a read) and kept; then the
// test's answer writes to the socket whatever the test wants, and the connection closes when the
// answer returns. An answer that holds its connection open watches Stopping(). The destructor stops
// accepting and joins every connection's thread.
class LoopbackHttpServer {
public:
    using Answer = std::function<void(int fd, const std::string& request)>;

    explicit LoopbackHttpServer(Answer answer)
        : m_answer(std::move(answer)),
          m_listener(ListenTcp("127.0.0.1", 0, 16)),
          m_port(LocalPort(m_listener.Get())) {
        m_thread = StartNamedThread("test: http", [this] { Serve(); });
    }
    // For answers that do not look at the request.
    explicit LoopbackHttpServer(std::function<void(int fd)> answer)
        : LoopbackHttpServer(
              Answer([answer = std::move(answer)](int fd, const std::string&) { answer(fd); })) {}
    ~LoopbackHttpServer() {
        m_stop = true;
        m_thread.join();
        for (Connection& c : m_connections) c.thread.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    // The requests received so far, whole, in the order they were read.
    std::vector<std::string> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Their first lines, without the line end.
    std::vector<std::string> RequestLines() {
        std::vector<std::string> lines = Requests();
        for (std::string& line : lines) line.resize(std::min(line.size(), line.find("\r\n")));
        return lines;
    }
    // True once the server is being destroyed.
    const std::atomic<bool>& Stopping() const { return m_stop; }

private:
    struct Connection {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void Serve() {
        while (!m_stop) {
            SocketFd client = AcceptTcp(m_listener.Get(), 50);
            std::erase_if(m_connections, [](Connection& c) {
                if (!*c.done) return false;
                c.thread.join();
                return true;
            });
            if (!client.IsOpen()) continue;
            auto done = std::make_shared<std::atomic<bool>>(false);
            std::jthread thread =
                StartNamedThread("test: http peer", [this, done, c = std::move(client)]() mutable {
                    ServeOne(c);
                    *done = true;
                });
            m_connections.push_back({std::move(thread), std::move(done)});
        }
    }
    void ServeOne(SocketFd& client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < (1u << 20)) {
            const ssize_t n = ReceiveSome(client.Get(), buffer, sizeof buffer, 2000);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        m_answer(client.Get(), request);
    }

    const Answer m_answer;
    SocketFd m_listener;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::list<Connection> m_connections;  // the accepting thread's alone until it is joined
    std::jthread m_thread;
};
