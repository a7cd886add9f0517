#include "netserver/http/WebServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "netserver/SimpleHttpBlockSocket.h"
#include "netserver/http/HttpAnswers.h"
#include "netserver/http/HttpAuthorizer.h"
#include "netserver/http/HttpRequest.h"
#include "netserver/http/HttpRouter.h"
#include "netserver/http/HttpTime.h"
#include "netserver/http/IpFilter.h"
#include "platform/app/Clock.h"

CWebServer::CWebServer(LogSink log) : m_log(std::move(log)) {}

CWebServer::~CWebServer() {
    Stop();
}

bool CWebServer::Start(int port, std::shared_ptr<const WebServerSettings> settings,
                       const std::string& bindAddress, std::string* error) {
    if (m_running) return true;
    UpdateSettings(std::move(settings));
    try {
        CSimpleSockAddr address = bindAddress.empty()
                                      ? CSimpleSockAddr(static_cast<uint16_t>(port))
                                      : CSimpleSockAddr(bindAddress, static_cast<uint16_t>(port));
        m_listener.Create(SOCK_STREAM);
        m_listener.Bind(address);
        m_listener.Listen(kListenBacklog);
    } catch (const CSimpleBlockSocketException& e) {
        m_listener.Cleanup();
        if (error) *error = e.GetErrorMessage();
        return false;
    }
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(m_listener.Handle(), reinterpret_cast<sockaddr*>(&local), &len);
    m_port = ntohs(local.sin_port);
    m_connections = 0;
    {
        std::lock_guard lock(m_clientMutex);
        m_loggedRefusals.clear();
    }
    m_stopping = false;
    m_acceptFailing = false;
    m_running = true;
    for (int i = 0; i < kMaxServing; ++i) m_threads.emplace_back([this] { ServeLoop(); });
    return true;
}

void CWebServer::Stop() {
    if (m_threads.empty()) return;
    {
        std::lock_guard lock(m_servingMutex);
        m_stopping = true;
        for (int fd : m_serving) ::shutdown(fd, SHUT_RDWR);  // wakes their waits
    }
    m_stopped.notify_all();
    m_listener.Shutdown();  // wakes every thread blocked in Accept
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
    m_listener.Close();
    m_sessions.Clear();
    m_connections = 0;
    m_running = false;
}

void CWebServer::UpdateSettings(std::shared_ptr<const WebServerSettings> settings) {
    if (!settings) settings = std::make_shared<const WebServerSettings>();
    std::lock_guard lock(m_settingsMutex);
    m_settings = std::move(settings);
}

std::shared_ptr<const WebServerSettings> CWebServer::Settings() const {
    std::lock_guard lock(m_settingsMutex);
    return m_settings;
}

std::string CWebServer::LastClientIp() const {
    std::lock_guard lock(m_clientMutex);
    return m_lastClientIp;
}

void CWebServer::Log(const std::string& text) {
    if (m_log) m_log(StampLogLine(NowSeconds(), text));
}

void CWebServer::EndConnection() {
    // Never below 0: Stop resets the count while answers may still be ending.
    int n = m_connections.load();
    while (n > 0 && !m_connections.compare_exchange_weak(n, n - 1)) {
    }
}

void CWebServer::ServeLoop() {
    ::pthread_setname_np(::pthread_self(), "http: client");
    for (;;) {
        std::string address;
        int fd = AcceptNext(address);
        if (fd < 0) return;
        ++m_connections;
        if (Admit(address)) {
            bool serve;
            {
                std::lock_guard lock(m_servingMutex);
                serve = !m_stopping;
                if (serve) m_serving.insert(fd);
            }
            if (serve) Serve(fd);
            std::lock_guard lock(m_servingMutex);
            m_serving.erase(fd);
        }
        ::close(fd);
        EndConnection();
    }
}

int CWebServer::AcceptNext(std::string& address) {
    while (!m_stopping) {
        CSimpleBlockSocket connection;
        CSimpleSockAddr peer;
        try {
            if (!m_listener.Accept(connection, peer)) return -1;
            m_acceptFailing = false;
            address = peer.GetIpString();
            return connection.Release();
        } catch (const CSimpleBlockSocketException& e) {
            if (m_stopping) return -1;
            if (!m_acceptFailing.exchange(true))
                Log("The web server failed to accept a connection: " + e.GetErrorMessage());
            // Out of descriptors, say: give the answers in progress time to release some.
            std::unique_lock lock(m_servingMutex);
            m_stopped.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stopping.load(); });
        }
    }
    return -1;
}

bool CWebServer::Admit(const std::string& address) {
    IpFilterDecision filter = CheckIpFilter(*Settings(), address);
    bool log;
    {
        std::lock_guard lock(m_clientMutex);
        if (filter.refused) {
            log = m_loggedRefusals.insert(filter.key).second;
        } else {
            log = address != m_lastClientIp;
            if (log) m_lastClientIp = address;
        }
    }
    if (log)
        Log(filter.refused ? filter.logText
                           : "Accept the remote video monitoring requests from IP:" + address);
    return !filter.refused;
}

void CWebServer::Serve(int connection) {
    std::shared_ptr<const WebServerSettings> settings = Settings();
    int one = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The socket object only borrows the descriptor: ServeLoop closes it after its stop check.
    CSimpleHttpBlockSocket socket(connection);
    socket.SetDeadline(CSimpleBlockSocket::Clock::now() +
                       std::chrono::seconds(std::max(settings->requestTimeoutSeconds, 1)));
    try {
        HttpRequest request;
        if (http::ReadHttpRequest(socket, request)) {
            Authorization auth = Authorize(request, *settings, m_sessions.IsValid(request.session));
            http::SendAnswer(socket, Route(request, *settings, auth), *settings, m_sessions);
        }
    } catch (const CSimpleBlockSocketException&) {
        // A time-out or a peer gone: the connection ends without an answer.
    }
    (void)socket.Release();
}
