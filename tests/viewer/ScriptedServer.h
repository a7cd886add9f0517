#pragma once
// A loopback HTTP peer that answers every connection by a script: the camera list for
// "/clientlist", otherwise a picture reply sent in chunks with a pause between them. It stands in
// for a slow, trickling or oversized server.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Socket.h"
#include "tests/kit/LoopbackHttpServer.h"

class ScriptedServer {
public:
    struct Script {
        std::string list = "no=1?1=camera1.jpg";
        std::string reply;       // sent after the request of a picture
        size_t chunk = 1 << 20;  // bytes per send
        int pauseMs = 0;         // between chunks
    };

    explicit ScriptedServer(Script script)
        : m_script(std::move(script)),
          m_server([this](int fd, const std::string& request) { Play(fd, request); }) {}

    int Port() const { return m_server.Port(); }
    // The request lines received so far, in the order their connections were read.
    std::vector<std::string> RequestLines() { return m_server.RequestLines(); }

private:
    void Play(int fd, const std::string& request) const {
        if (request.find("/clientlist") != std::string::npos) {
            SendAll(fd, m_script.list, 2000);
            return;
        }
        for (size_t at = 0; at < m_script.reply.size() && !m_server.Stopping(); at += m_script.chunk) {
            if (!SendAll(fd, m_script.reply.substr(at, m_script.chunk), 2000)) return;
            if (m_script.pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(m_script.pauseMs));
        }
    }

    const Script m_script;
    LoopbackHttpServer m_server;  // last: its connections end before the script goes
};
