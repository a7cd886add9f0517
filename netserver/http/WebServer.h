#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "netserver/SimpleBlockSocket.h"
#include "netserver/http/SessionTokens.h"
#include "netserver/http/WebServerSettings.h"

// The built-in HTTP/1.0 server: one request and one answer per connection. A fixed set of serving
// threads each accept a connection, put it through the IP filter and answer it, the request staged
// as parse, authorise, route, answer. Owned by the hub for the whole run; Start and Stop are
// called from one thread.
class CWebServer {
public:
    static constexpr int kMaxServing = 64;  // connections answered at once; more wait in the backlog
    // Linux drops connection attempts that find a backlog of 5 full, and the client retries a
    // second later; a burst of browsers or viewers must not pay that.
    static constexpr int kListenBacklog = 128;

    // `log` receives stamped log lines ("YYYY-MM-DD HH:MM:SS|text") from the serving threads;
    // it must be thread-safe and must not block (the hub queues them for its own thread).
    using LogSink = std::function<void(const std::string& line)>;
    explicit CWebServer(LogSink log);
    ~CWebServer();  // stops
    CWebServer(const CWebServer&) = delete;
    CWebServer& operator=(const CWebServer&) = delete;

    // Listens on `port` (0: any free port) of `bindAddress` ("": every interface) and starts
    // serving with `settings`. False with the socket layer's message in `error` when the socket
    // cannot be made, bound or listened on; the server then stays stopped. The connection count
    // and the refusal log start empty. True at once when already running.
    bool Start(int port, std::shared_ptr<const WebServerSettings> settings,
               const std::string& bindAddress = "", std::string* error = nullptr);
    // Stops accepting, drops unfinished connections and joins every thread; returns within
    // about a second. Sessions end. Nothing happens when stopped.
    void Stop();
    // Replaces the settings; requests that start afterwards use them. Any thread.
    void UpdateSettings(std::shared_ptr<const WebServerSettings> settings);

    bool IsRunning() const { return m_running.load(); }
    int Port() const { return m_port.load(); }                // the listening port while running
    int Connections() const { return m_connections.load(); }  // accepted and not yet ended
    std::string LastClientIp() const;                         // "" until a client was accepted

private:
    void ServeLoop();
    // Accepts one connection; -1 when the server stops. An accept error is logged (once for a
    // run of them) and retried after a pause.
    int AcceptNext(std::string& address);
    // The IP filter and the new-client log; false when the address is refused.
    bool Admit(const std::string& address);
    void Serve(int connection);
    void EndConnection();
    void Log(const std::string& text);
    std::shared_ptr<const WebServerSettings> Settings() const;

    LogSink m_log;
    CSimpleBlockSocket m_listener;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_acceptFailing{false};
    std::atomic<int> m_port{0};
    std::atomic<int> m_connections{0};

    mutable std::mutex m_settingsMutex;
    std::shared_ptr<const WebServerSettings> m_settings;

    mutable std::mutex m_clientMutex;  // last client and refusal log
    std::string m_lastClientIp;
    std::set<std::string> m_loggedRefusals;

    std::mutex m_servingMutex;
    std::condition_variable m_stopped;  // ends the pause after an accept error
    std::set<int> m_serving;            // descriptors being answered, shut down at stop

    CSessionTokens m_sessions;
    std::vector<std::thread> m_threads;
};
