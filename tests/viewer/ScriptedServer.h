#pragma once
// A loopback HTTP peer that answers every connection by a script: the camera list for
// "/clientlist", otherwise a picture reply sent in chunks with a pause between them. It stands in
// for a slow, trickling or oversized server.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Socket.h"

class ScriptedServer {
public:
    struct Script {
        std::string list = "no=1?1=camera1.jpg";
        std::string reply;       // sent after the request of a picture
        size_t chunk = 1 << 20;  // bytes per send
        int pauseMs = 0;         // between chunks
    };

    explicit ScriptedServer(Script script) : m_script(std::move(script)) {
        m_listener = ListenTcp("127.0.0.1", 0, 16);
        m_port = LocalPort(m_listener.Get());
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        m_stop = true;
        m_thread.join();
        for (std::thread& t : m_clients) t.join();
    }
    int Port() const { return m_port; }
    // The request lines received so far, in the order their connections were read.
    std::vector<std::string> RequestLines() {
        std::lock_guard lock(m_mutex);
        return m_requestLines;
    }

private:
    void Serve() {
        while (!m_stop) {
            bool timedOut = false;
            SocketFd client = AcceptTcp(m_listener.Get(), 100, nullptr, &timedOut);
            if (!client.IsOpen()) continue;
            m_clients.emplace_back([this, c = std::move(client)]() mutable { Answer(c); });
        }
    }
    // The request up to its blank line (or what came before the client stopped sending).
    static std::string ReadRequest(SocketFd& client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < (1u << 20)) {
            const ssize_t n = ReceiveSome(client.Get(), buffer, sizeof buffer, 2000);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        return request;
    }
    void Answer(SocketFd& client) {
        const std::string request = ReadRequest(client);
        {
            std::lock_guard lock(m_mutex);
            m_requestLines.push_back(request.substr(0, request.find("\r\n")));
        }
        if (request.find("/clientlist") != std::string::npos) {
            SendAll(client.Get(), m_script.list, 2000);
            return;
        }
        for (size_t at = 0; at < m_script.reply.size() && !m_stop; at += m_script.chunk) {
            if (!SendAll(client.Get(), m_script.reply.substr(at, m_script.chunk), 2000)) return;
            if (m_script.pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(m_script.pauseMs));
        }
    }

    Script m_script;
    SocketFd m_listener;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_clients;
    std::mutex m_mutex;
    std::vector<std::string> m_requestLines;
};
