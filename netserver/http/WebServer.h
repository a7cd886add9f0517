#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "netserver/http/ClientLog.h"
#include "netserver/http/ConnectionTable.h"
#include "netserver/http/HttpAnswer.h"
#include "netserver/http/HttpRequestReader.h"
#include "netserver/http/LoginThrottle.h"
#include "netserver/http/SessionTokens.h"
#include "netserver/http/WebServerSettings.h"
#include "platform/app/Clock.h"
#include "platform/net/Socket.h"

struct epoll_event;

// The built-in HTTP/1.0 server: one request and one answer per connection. One event loop thread
// ("http: loop") accepts every connection, puts it through the IP filter and reads its request with
// non-blocking sockets and their deadlines; a few workers ("http: worker") take over complete
// requests, answer them (staged as parse, authorise, route, answer), write what the peer takes at
// once and close (a lone request the loop answers itself, sparing a worker's wake-up); an answer
// the peer does not take at once comes back to the loop, which writes the rest as the peer takes it. So idle,
// trickling or slow-reading clients hold nothing but their own connection. Owned by the hub for the whole
// run; Start and Stop are called from one thread.
class CWebServer {
public:
    using Clock = BootClock;
    // Connections kept however low the descriptor limit (at most CConnectionTable::kMaxConnections).
    static constexpr int kMinConnections = 16;
    // How long Stop lets answers already being written finish.
    static constexpr std::chrono::milliseconds kStopGrace{1000};
    static constexpr int kWorkers = 4;

    // `log` receives stamped log lines ("YYYY-MM-DD HH:MM:SS|text") from the loop thread;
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
    // Stops accepting, drops connections still sending their request, lets answers being written
    // finish for up to kStopGrace, closes the rest and joins the loop. Sessions end. Nothing
    // happens when stopped.
    void Stop();
    // Replaces the settings; connections accepted afterwards use them. Any thread.
    void UpdateSettings(std::shared_ptr<const WebServerSettings> settings);

    bool IsRunning() const { return m_running.load(); }
    int Port() const { return m_port.load(); }                // the listening port while running
    int Connections() const { return m_connections.load(); }  // accepted and not yet ended
    std::string LastClientIp() const;                         // "" until a client was accepted
    // Offered user names and passwords compared since the start, right or wrong.
    int64_t GuessesJudged() const { return m_guessesJudged.load(); }

    // Test seam: every change to the loop's watch list goes through `control` in place of
    // epoll_ctl (same arguments; -1 with errno set when it fails). Before Start.
    using WatchControl = std::function<int(int epoll, int op, int fd, epoll_event* event)>;
    void SetWatchControlForTest(WatchControl control) { m_watchControl = std::move(control); }

private:
    using State = CConnectionTable::State;  // of each connection, kept in m_table
    struct Connection {
        int fd = -1;
        std::string address;
        std::shared_ptr<const WebServerSettings> settings;  // as when it was accepted
        CHttpRequestReader reader;
        int linesRead = 0;
        Clock::time_point lineDeadline;     // the line being read
        Clock::time_point requestDeadline;  // the whole request, answer included
        Clock::time_point writeDeadline;    // the peer must take some bytes by then
        Clock::time_point sendAt;           // Delayed: when the answer goes out; Parked: when judged
        CHttpAnswer answer;
    };

    void Loop(std::stop_token stop);
    void AcceptConnections(Clock::time_point now);
    // The IP filter and the new-client log; false when the address is refused.
    bool Screen(const std::string& address, Clock::time_point now);
    // Leaves new connections in the listen queue until `until`.
    void PauseAccepting(Clock::time_point until);
    void OnReadable(Connection& c, Clock::time_point now);
    // Hands the complete request of `c` to a worker (or answers it here); the loop forgets `c`.
    void Dispatch(Connection& c, bool offersCredentials, CLoginThrottle::Judge judge, Clock::time_point now);
    // A complete request handed to the workers, and what a worker made of it.
    // The worker owns the descriptor until it closes it or hands the answer back.
    struct Job {
        int fd = -1;
        std::string address;
        HttpRequest request;
        std::shared_ptr<const WebServerSettings> settings;
        Clock::time_point requestDeadline;
        bool offersCredentials = false;
        CLoginThrottle::Judge judge = CLoginThrottle::Judge::Now;
    };
    struct Answered {
        Job job;
        CHttpAnswer answer;
        bool credentialsRight = false;
        bool credentialsWrong = false;  // not written yet: the loop decides when
    };
    void Work(std::stop_token stop);
    // Answers and closes; false with `answered` filled when the loop must go on with it.
    bool Answer(Job& job, Answered& answered);
    void TakeAnswers(Clock::time_point now, bool draining);
    void Finish(Answered& a, Clock::time_point now, bool draining);
    void StartWriting(Connection& c, Clock::time_point now);
    void OnWritable(Connection& c, Clock::time_point now);
    void CheckDeadlines(Clock::time_point now);
    // Finishes answers being written for up to kStopGrace, then closes every connection.
    void Drain();
    void Close(int fd);
    // Drops the loop's record of a connection, leaving the descriptor open.
    void Forget(int fd);
    void EndConnection();  // any thread
    // Adds `fd` to the watch list or changes its events; false when the system refuses, which is
    // logged once a run. A connection that cannot be watched must be closed: it would never be
    // read, written or timed out.
    bool Watch(int fd, uint32_t events, bool add);
    bool Unwatch(int fd);
    bool ControlWatch(int op, int fd, uint32_t events);
    void Log(const std::string& text);
    std::shared_ptr<const WebServerSettings> Settings() const;

    LogSink m_log;
    SocketFd m_listener;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_port{0};
    std::atomic<int> m_connections{0};

    mutable std::mutex m_settingsMutex;
    std::shared_ptr<const WebServerSettings> m_settings;

    mutable std::mutex m_clientMutex;  // last client and refusal log
    std::string m_lastClientIp;
    std::set<std::string> m_loggedRefusals;

    // Owned by the loop thread while it runs.
    int m_epoll = -1;
    int m_wake = -1;  // eventfd that ends the loop's wait at stop
    WatchControl m_watchControl;
    bool m_watchFailed = false;  // logged in this run
    std::unordered_map<int, Connection> m_open;
    CConnectionTable m_table;  // the same connections, by address, and who makes room
    bool m_acceptFailing = false;
    Clock::time_point m_acceptPausedUntil{};
    CLoginThrottle m_throttle;
    CClientLog m_clientLog;
    std::atomic<int64_t> m_guessesJudged{0};

    std::mutex m_jobMutex;
    std::condition_variable_any m_jobReady;
    std::deque<Job> m_jobs;
    std::mutex m_answeredMutex;
    std::vector<Answered> m_answered;  // handed back to the loop, which is woken through m_wake
    std::vector<std::jthread> m_workers;
    std::atomic<int> m_working{0};  // connections a worker holds or hands back
    bool m_answerHere = false;      // the loop answers complete requests itself in this round

    CSessionTokens m_sessions;
    std::jthread m_loop;
};
