#include "netserver/http/WebServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "netserver/http/HttpAnswers.h"
#include "netserver/http/HttpAuthorizer.h"
#include "netserver/http/HttpRequest.h"
#include "netserver/http/HttpRouter.h"
#include "netserver/http/HttpTime.h"
#include "netserver/http/IpFilter.h"
#include "platform/app/Clock.h"

namespace {
void NameThread(const char* name) {
    ::pthread_setname_np(::pthread_self(), name);
}
}  // namespace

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
    m_running = true;
    for (int i = 0; i < kMaxServing; ++i) m_serveThreads.emplace_back([this] { ServeLoop(); });
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CWebServer::Stop() {
    if (!m_acceptThread.joinable() && m_serveThreads.empty()) return;
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
        for (int fd : m_serving) ::shutdown(fd, SHUT_RDWR);  // wakes their waits
        for (int fd : m_queue) ::close(fd);
        m_connections -= static_cast<int>(m_queue.size());
        m_queue.clear();
    }
    m_queueChanged.notify_all();
    m_listener.Shutdown();  // wakes the accepting thread
    if (m_acceptThread.joinable()) m_acceptThread.join();
    for (std::thread& t : m_serveThreads) t.join();
    m_serveThreads.clear();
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

void CWebServer::AcceptLoop() {
    NameThread("http: accept");
    bool failing = false;  // log a run of accept errors once
    while (!m_stopping) {
        CSimpleBlockSocket connection;
        CSimpleSockAddr peer;
        try {
            if (!m_listener.Accept(connection, peer)) break;
        } catch (const CSimpleBlockSocketException& e) {
            if (m_stopping) break;
            if (!failing) Log("The web server failed to accept a connection: " + e.GetErrorMessage());
            failing = true;
            // Out of descriptors, say: give the serving threads time to release some.
            std::unique_lock lock(m_queueMutex);
            m_queueChanged.wait_for(lock, std::chrono::milliseconds(100),
                                    [this] { return m_stopping.load(); });
            continue;
        }
        failing = false;
        ++m_connections;
        std::string address = peer.GetIpString();
        IpFilterDecision filter = CheckIpFilter(*Settings(), address);
        if (filter.refused) {
            bool first;
            {
                std::lock_guard lock(m_clientMutex);
                first = m_loggedRefusals.insert(filter.key).second;
            }
            if (first) Log(filter.logText);
            connection.Close();
            EndConnection();
            continue;
        }
        bool newClient;
        {
            std::lock_guard lock(m_clientMutex);
            newClient = address != m_lastClientIp;
            if (newClient) m_lastClientIp = address;
        }
        if (newClient) Log("Accept the remote video monitoring requests from IP:" + address);
        int fd = connection.Release();
        if (!Enqueue(fd)) {
            ::close(fd);
            EndConnection();
        }
    }
}

bool CWebServer::Enqueue(int connection) {
    std::unique_lock lock(m_queueMutex);
    m_queueChanged.wait(lock,
                        [this] { return m_stopping || m_queue.size() < static_cast<size_t>(kMaxWaiting); });
    if (m_stopping) return false;
    m_queue.push_back(connection);
    m_queueChanged.notify_all();
    return true;
}

void CWebServer::ServeLoop() {
    NameThread("http: client");
    for (;;) {
        int next;
        {
            std::unique_lock lock(m_queueMutex);
            m_queueChanged.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
            m_serving.insert(next);
        }
        m_queueChanged.notify_all();
        Serve(next);
        {
            std::lock_guard lock(m_queueMutex);
            m_serving.erase(next);
            ::close(next);
        }
        EndConnection();
    }
}

void CWebServer::Serve(int connection) {
    std::shared_ptr<const WebServerSettings> settings = Settings();
    int one = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The socket object only borrows the descriptor: ServeLoop closes it under the queue lock.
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
