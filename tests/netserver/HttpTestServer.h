#pragma once
// A web server on loopback with a home folder of its own, and the clients the tests talk to it with.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netserver/http/WebServer.h"
#include "platform/net/Socket.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

class HttpTestServer {
public:
    HttpTestServer() { fs::create_directory(Home()); }
    ~HttpTestServer() { m_server.Stop(); }

    fs::path Root() const { return m_root; }  // holds the home folder and anything "outside" it
    fs::path Home() const { return m_root / "home"; }

    bool Start(WebServerSettings s, const std::string& bindAddress = "127.0.0.1") {
        s.homeDir = Home().string();
        std::string error;
        bool ok = m_server.Start(0, std::make_shared<const WebServerSettings>(s), bindAddress, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    void Update(WebServerSettings s) {
        s.homeDir = Home().string();
        m_server.UpdateSettings(std::make_shared<const WebServerSettings>(s));
    }
    CWebServer& Server() { return m_server; }
    int Port() const { return m_server.Port(); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(Port()) + path;
    }

    void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void WriteHome(const std::string& name, const std::string& bytes) { WriteFile(Home() / name, bytes); }

    std::vector<std::string> Logs() {
        std::lock_guard lock(m_logMutex);
        return m_logs;
    }
    // Log lines without their time stamp.
    std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        for (const std::string& l : Logs()) texts.push_back(l.substr(l.find('|') + 1));
        return texts;
    }

private:
    TempFolder m_temp{"kv-http"};
    fs::path m_root = m_temp.Path();
    std::mutex m_logMutex;
    std::vector<std::string> m_logs;
    CWebServer m_server{[this](const std::string& line) {
        std::lock_guard lock(m_logMutex);
        m_logs.push_back(line);
    }};
};

// Runs a shell command and returns what it wrote to standard output.
inline std::string RunCapture(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "(did not start)";
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// Runs curl with `args` (quoted by the caller).
inline std::string Curl(const std::string& args) {
    return RunCapture("curl -s -g --max-time 20 " + args);
}

// Connects from `source` (a loopback address), sends `request` and returns every byte received
// until the server closes.
// A connection to the server from `source` (a loopback address); closed when it failed.
inline SocketFd ConnectFrom(int port, const std::string& source) {
    SocketFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    if (::bind(s.Get(), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(s.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return {};
    return s;
}

inline std::string Exchange(int port, const std::string& request, const std::string& source = "127.0.0.1") {
    SocketFd s = ConnectFrom(port, source);
    if (!s.IsOpen()) return "(connect failed)";
    SendAll(s.Get(), request, 20000);
    std::string reply;
    char buf[65536];
    for (;;) {
        ssize_t n = ReceiveSome(s.Get(), buf, sizeof buf, 20000);
        if (n <= 0) break;
        reply.append(buf, static_cast<size_t>(n));
    }
    return reply;
}

inline std::string Get(int port, const std::string& path, const std::string& headers = "") {
    return Exchange(port, "GET " + path + " HTTP/1.0\r\n" + headers + "\r\n");
}
