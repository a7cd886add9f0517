/*
 * Runs an HTTP server on one epoll loop thread and a fixed set of workers. The loop accepts
 * connections, reads requests and keeps the deadlines. A complete request leaves the loop's tables
 * as a Job; a worker authorizes it and begins its answer, and what it cannot end itself comes back
 * through m_answered and the eventfd for the loop to finish. So a descriptor belongs either to the
 * loop or to one job at a time. While the loop runs, m_open, m_table and m_throttle are used by
 * its thread alone, and they need no lock for that reason.
 */
#include "netserver/http/WebServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "netserver/http/HttpAnswers.h"
#include "netserver/http/HttpAuthorizer.h"
#include "netserver/http/HttpRouter.h"
#include "netserver/http/HttpTime.h"
#include "netserver/http/IpFilter.h"
#include "platform/app/Clock.h"
#include "platform/app/NamedThread.h"
#include "platform/net/Socket.h"

namespace {
using namespace std::chrono_literals;
constexpr auto kTick = 20ms;  // deadlines are checked this often at most
// How long accepting rests after a failure, unless a closed connection makes room sooner.
constexpr auto kAcceptPause = 100ms;

// Connections the descriptor limit leaves room for, the loop's own and the program's kept aside.
int Capacity() {
    // An unreadable or infinite limit gives the full table size.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return CConnectionTable::kMaxConnections;
    // Half the limit, held between the two bounds: a limit of 1024 gives 512 if the bounds allow
    // it.
    return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur / 2, CWebServer::kMinConnections,
                                               static_cast<rlim_t>(CConnectionTable::kMaxConnections)));
}

// Returns the bytes taken, 0 when the socket can take none now, or -1 when the connection is
// broken. MSG_NOSIGNAL makes a vanished peer an error here; otherwise SIGPIPE could end the
// process.
long SendSome(int fd, const char* data, size_t size) {
    for (;;) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}
}  // namespace

CWebServer::CWebServer(LogSink log) : m_log(std::move(log)), m_watchControl(::epoll_ctl) {}

// The threads use the members, so they must end before the members are destroyed.
CWebServer::~CWebServer() {
    Stop();
}

bool CWebServer::Start(int port, std::shared_ptr<const WebServerSettings> settings,
                       const std::string& bindAddress, std::string* error) {
    // A running server keeps its port and settings, and the arguments are ignored; UpdateSettings
    // is the way to change settings then.
    if (m_running) return true;
    UpdateSettings(std::move(settings));
    // Linux drops connection attempts that find the listen queue full and the client retries a
    // second later: a flood must not fill it before honest clients, so it is as long as allowed.
    m_listener = ListenTcp(bindAddress, port, SystemListenBacklog(), error);
    if (!m_listener.IsOpen()) return false;
    ::fcntl(m_listener.Get(), F_SETFL, ::fcntl(m_listener.Get(), F_GETFL) | O_NONBLOCK);
    // Cleared before the first Watch, which may already have a failure to log.
    m_watchFailed = false;
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epoll < 0 || m_wake < 0 || !Watch(m_listener.Get(), EPOLLIN, true) ||
        !Watch(m_wake, EPOLLIN, true)) {
        // After a failed Watch errno is still that of epoll_ctl, since ControlWatch restores it.
        if (error) *error = SocketErrorText("Listen Socket", errno);
        if (m_epoll >= 0) ::close(m_epoll);
        if (m_wake >= 0) ::close(m_wake);
        m_epoll = m_wake = -1;
        m_listener.Close();
        return false;
    }

    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&local), &len);
    // Read back from the socket, because binding to port 0 lets the system choose the port.
    m_port = ntohs(local.sin_port);
    m_connections = 0;
    {
        std::lock_guard lock(m_clientMutex);
        m_loggedRefusals.clear();
    }
    // What an earlier run left behind is reset here, before a thread exists that could use it.
    m_table.Reset(Capacity());
    m_working = 0;
    m_acceptFailing = false;
    m_acceptPausedUntil = {};
    m_throttle = CLoginThrottle();
    m_clientLog = CClientLog();
    m_guessesJudged = 0;
    m_running = true;
    // The workers are all in m_workers before the loop starts, because the loop's Drain clears
    // that vector; filling it later would let two threads change it at once.
    for (int i = 0; i < kWorkers; ++i)
        m_workers.push_back(StartNamedThread("http: worker", [this](std::stop_token stop) { Work(stop); }));
    m_loop = StartNamedThread("http: loop", [this](std::stop_token stop) { Loop(stop); });
    return true;
}

void CWebServer::Stop() {
    // Not joinable means never started or already stopped, so a second call does nothing.
    if (!m_loop.joinable()) return;
    m_loop.request_stop();
    // Wakes epoll_wait at once; without it the loop would see the stop only when its wait of up to
    // 20 ms ends.
    uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    m_loop.join();
    ::close(m_epoll);
    ::close(m_wake);
    // Closed only after the join, since the loop still uses both descriptors while it drains.
    m_epoll = m_wake = -1;
    m_sessions.Clear();
    m_connections = 0;
    m_running = false;
}

// Replaces the whole settings object and never changes one in use: a connection keeps the object
// it was accepted with, so its request is read, authorized and answered under the same settings.
// Null stands for the defaults.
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

// A change replaces the whole set of events, so `events` of 0 leaves only the errors and hang-ups
// that epoll reports unasked.
bool CWebServer::Watch(int fd, uint32_t events, bool add) {
    return ControlWatch(add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, events);
}

bool CWebServer::Unwatch(int fd) {
    return ControlWatch(EPOLL_CTL_DEL, fd, 0);
}

bool CWebServer::ControlWatch(int op, int fd, uint32_t events) {
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    if (m_watchControl(m_epoll, op, fd, &e) == 0) return true;
    // Out of watches (the user's limit) or memory, say.
    const int error = errno;
    // Logged once until Start clears the flag, or a lasting shortage would add a line for each
    // connection.
    if (!m_watchFailed) {
        m_watchFailed = true;
        Log("The web server failed to watch a connection: " + SocketErrorText("Watch Socket", error));
    }
    // Log may have changed errno, and Start makes its error text from it.
    errno = error;
    return false;
}

// Each round serves the ready descriptors by their state, then checks the deadlines if a tick has
// passed. The timeout of epoll_wait keeps the checks going when no descriptor is ready.
void CWebServer::Loop(std::stop_token stop) {
    epoll_event events[256];
    Clock::time_point lastCheck{};
    while (!stop.stop_requested()) {
        // An interrupted wait gives -1: no event is handled, and the deadlines are still looked
        // at.
        int n = ::epoll_wait(m_epoll, events, 256, static_cast<int>(kTick.count()));
        Clock::time_point now = Clock::now();
        // A lone request is answered here at once: waking a worker would only add its wake-up time.
        m_answerHere = n <= 1 && m_working == 0;
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake) {
                // Reading sets the eventfd's count to 0 before the answers are taken. A worker
                // that adds one after that raises the count again, so the next wait returns at
                // once and no answer is left lying.
                uint64_t count;
                (void)!::read(m_wake, &count, sizeof count);
                TakeAnswers(now, false);
                continue;
            }
            if (fd == m_listener.Get()) {
                AcceptConnections(now);
                continue;
            }
            auto it = m_open.find(fd);
            // An earlier event of the same batch may have closed this descriptor or passed it to a
            // worker.
            if (it == m_open.end()) continue;
            Connection& c = it->second;
            const State state = m_table.StateOf(fd);
            if (state == State::Reading)
                OnReadable(c, now);
            else if (state == State::Writing)
                OnWritable(c, now);
            else if (events[i].events & (EPOLLERR | EPOLLHUP))
                Close(fd);  // reported whatever is watched: a waiting connection the peer broke
        }
        if (now - lastCheck >= kTick) {
            CheckDeadlines(now);
            lastCheck = now;
        }
    }
    Drain();
    const std::string summary = m_clientLog.FinalSummary();
    if (!summary.empty()) Log(summary);
}

// Takes at most 64 newcomers a round, so that a flood cannot keep the loop from the connections it
// already has; the listener is reported again while more are waiting.
void CWebServer::AcceptConnections(Clock::time_point now) {
    bool madeDescriptor = false;  // closed a connection this round for want of a descriptor
    for (int i = 0; i < 64; ++i) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = ::accept4(m_listener.Get(), reinterpret_cast<sockaddr*>(&peer), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Interrupted by a signal, or the client gave up before it was accepted: neither says
            // anything about the next one.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors, say: log a run of failures once. The shortage may pass (a
            // recording's files closing), so the capacity stays; one connection that may make room
            // gives its descriptor to the newcomer, as when full, else the answers in progress get
            // time to release some before the next try.
            const int error = errno;
            if (!m_acceptFailing) {
                m_acceptFailing = true;
                Log("The web server failed to accept a connection: " +
                    SocketErrorText("Accept Socket", error));
            }
            const int victim = (error == EMFILE || error == ENFILE) && !madeDescriptor
                                   ? m_table.FreeDescriptor(now)
                                   : CConnectionTable::kNone;
            // At most one connection per round is given up for a descriptor. If accepting fails
            // again after that, it pauses and no further connection is sacrificed.
            if (victim == CConnectionTable::kNone) return PauseAccepting(now + kAcceptPause);
            Close(victim);
            madeDescriptor = true;
            continue;
        }
        // A success bought by closing a connection does not end the run of failures; otherwise a
        // lasting shortage would be logged again and again.
        if (!madeDescriptor) m_acceptFailing = false;
        ++m_connections;
        const std::string address = AddressText(peer);
        const CConnectionTable::Room room =
            Screen(address, now) ? m_table.Admit(address, now) : CConnectionTable::Room{false};
        if (!room.admitted) {
            ::close(fd);
            m_connections.fetch_sub(1);
            continue;
        }
        // The connection that gives way is closed before the newcomer enters m_open and the table.
        if (room.close != CConnectionTable::kNone) Close(room.close);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection& c = m_open[fd];
        c.fd = fd;
        c.address = address;
        c.settings = Settings();
        // Each further line read renews lineDeadline, but requestDeadline is never renewed and
        // also covers sending the answer. A client that sends its lines just in time therefore
        // still comes to an end. A timeout setting of 0 or less counts as 1 second.
        c.lineDeadline = now + std::chrono::seconds(http::kReadTimeoutSecs);
        c.requestDeadline = now + std::chrono::seconds(std::max(c.settings->requestTimeoutSeconds, 1));
        m_table.Add(fd, address, now);
        if (!Watch(fd, EPOLLIN | EPOLLRDHUP, true)) {
            Close(fd);
            continue;
        }
        OnReadable(c, now);  // a request sent with the connection needs no wait for readiness
    }
}

// The listener stays registered but asks for no events: with clients waiting it would otherwise be
// ready all the time and keep the loop spinning. CheckDeadlines or Close turns it on again.
void CWebServer::PauseAccepting(Clock::time_point until) {
    Watch(m_listener.Get(), 0, false);
    m_acceptPausedUntil = until;
}

bool CWebServer::Screen(const std::string& address, Clock::time_point now) {
    // The temporary pointer keeps the settings alive during the call, even if UpdateSettings
    // replaces them meanwhile.
    IpFilterDecision filter = CheckIpFilter(*Settings(), address);
    std::string text;
    {
        std::lock_guard lock(m_clientMutex);
        if (filter.refused) {
            // insert reports whether the key is new, so each refused key is logged once per start.
            if (m_loggedRefusals.insert(filter.key).second) text = filter.logText;
        } else {
            text = m_clientLog.Accepted(address, now);
            m_lastClientIp = address;
        }
    }
    // Logged after the lock is released, so a slow sink does not hold up LastClientIp.
    if (!text.empty()) Log(text);
    return !filter.refused;
}

// Reads until the socket has no more or the reader has decided. Close and Dispatch erase the
// connection, so a caller must not use `c` afterwards.
void CWebServer::OnReadable(Connection& c, Clock::time_point now) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return Close(c.fd);
        }
        if (n > 0) m_table.Heard(c.fd, now);
        if ((n == 0 ? c.reader.PeerClosed() : c.reader.Feed(buffer, static_cast<size_t>(n))) !=
            CHttpRequestReader::Progress::NeedMore)
            break;
    }
    switch (c.reader.State()) {
        case CHttpRequestReader::Progress::Refused:
            return Close(c.fd);
        case CHttpRequestReader::Progress::Complete: {
            const bool offers = OffersCredentials(c.reader.Request(), *c.settings);
            // The throttle is asked only about requests that offer credentials; the others go on
            // as Now.
            auto judge = CLoginThrottle::Judge::Now;
            if (offers) {
                Clock::time_point judgeAt;
                judge = m_throttle.MayJudge(c.address, now, judgeAt);
                if (judge == CLoginThrottle::Judge::Reserved && judgeAt > now) {
                    // Its turn among the failures of every address comes later: it waits here.
                    m_table.SetState(c.fd, State::Parked);
                    // It is Parked already, so a Close from here on gives the reserved turn back
                    // to the throttle.
                    c.sendAt = judgeAt;
                    // No longer watched for input, so whatever the client sends meanwhile cannot
                    // wake the loop. CheckDeadlines dispatches the request when its turn comes.
                    if (!Watch(c.fd, 0, false)) Close(c.fd);
                    return;
                }
            }
            return Dispatch(c, offers, judge, now);
        }
        case CHttpRequestReader::Progress::NeedMore:
            // Only a further line earns more time; single bytes trickling in leave the deadline
            // where it was.
            if (c.reader.LinesRead() != c.linesRead) {
                c.linesRead = c.reader.LinesRead();
                c.lineDeadline = now + std::chrono::seconds(http::kReadTimeoutSecs);
            }
            return;
    }
}

// Passes a complete request on to be answered. `c` is gone on return, whichever way this ends:
// closed if it cannot be unwatched, else erased by Forget while its descriptor lives on in the
// job.
void CWebServer::Dispatch(Connection& c, bool offersCredentials, CLoginThrottle::Judge judge,
                          Clock::time_point now) {
    m_table.Served(c.address, now);
    // Still watched, it would wake the loop for a descriptor the loop no longer knows.
    if (!Unwatch(c.fd)) return Close(c.fd);
    // Copied out before Forget erases the connection these values belong to.
    Job job{c.fd, c.address, c.reader.Request(), c.settings, c.requestDeadline};
    job.offersCredentials = offersCredentials;
    job.judge = judge;
    Forget(c.fd);  // the worker's now, or answered here as a worker would
    if (m_answerHere) {
        Answered answered;
        // False means the connection is not over: Finish takes it back, as TakeAnswers does for a
        // worker's answer.
        if (!Answer(job, answered)) Finish(answered, now, false);
        return;
    }
    // Raised before the job is queued, or a quick worker could lower the count first and take it
    // below 0.
    ++m_working;
    {
        std::lock_guard lock(m_jobMutex);
        m_jobs.push_back(std::move(job));
    }
    m_jobReady.notify_one();
}

void CWebServer::Work(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_jobMutex);
            // After a stop request wait still returns true while jobs are queued, so a worker
            // leaves only when it finds the queue empty.
            if (!m_jobReady.wait(lock, stop, [this] { return !m_jobs.empty(); })) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Answered answered;
        if (Answer(job, answered)) {
            // The connection is over and the loop will not hear of it, so the count is lowered
            // here; for the others TakeAnswers does it.
            --m_working;
            continue;
        }
        {
            std::lock_guard lock(m_answeredMutex);
            m_answered.push_back(std::move(answered));
        }
        // Written after the answer is queued, so that the woken loop finds it. Several writes may
        // merge into one wake, which is enough because TakeAnswers takes the whole batch.
        uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
    }
}

// Authorizes and routes the request, then sends as much of the answer as the socket takes without
// waiting. True means the descriptor is closed and the connection counted out; false means `a` now
// holds the job and the loop must finish it. It runs on several threads at once, so it leaves
// m_throttle alone.
bool CWebServer::Answer(Job& job, Answered& a) {
    const HttpRequest& request = job.request;
    const WebServerSettings& settings = *job.settings;
    const bool judge = job.judge != CLoginThrottle::Judge::Refuse;
    Authorization auth = Authorize(request, settings, m_sessions.IsValid(request.session), judge);
    if (job.offersCredentials && judge) ++m_guessesJudged;
    a.answer = http::MakeAnswer(Route(request, settings, auth), settings, m_sessions);
    a.credentialsRight = auth.credentialsRight;
    a.credentialsWrong = auth.credentialsWrong;
    bool done;
    // Wrong credentials and reserved turns go back with nothing sent yet, because the throttle
    // must hear of them and may put off the refusal.
    if (a.credentialsWrong || job.judge == CLoginThrottle::Judge::Reserved)
        done = false;  // the loop keeps the failures per address
    else if (a.answer.Empty())
        done = true;
    else
        done = a.answer.Pump([fd = job.fd](const char* data, size_t size) {
            return SendSome(fd, data, size);
        }) != CHttpAnswer::Progress::Again;
    // An empty answer, or one whose sending has ended or failed, needs no trip through the loop.
    if (done) {
        ::close(job.fd);
        EndConnection();
        return true;
    }
    a.job = std::move(job);
    return false;
}

void CWebServer::TakeAnswers(Clock::time_point now, bool draining) {
    std::vector<Answered> answered;
    {
        std::lock_guard lock(m_answeredMutex);
        // Taking the whole batch at once keeps the lock short, so workers need not wait while it
        // is finished.
        answered.swap(m_answered);
    }
    for (Answered& a : answered) {
        Finish(a, now, draining);
        --m_working;
    }
}

// Tells the throttle how the credentials fared, then takes the descriptor back into m_open and
// m_table to send the rest of the answer.
void CWebServer::Finish(Answered& a, Clock::time_point now, bool draining) {
    const int fd = a.job.fd;
    const std::string& address = a.job.address;
    // A reserved turn that showed the credentials neither right nor wrong is given back unused.
    if (a.credentialsRight)
        m_throttle.Succeeded(address, now, a.job.judge);
    else if (!a.credentialsWrong && a.job.judge == CLoginThrottle::Judge::Reserved)
        m_throttle.Released(address);
    // Stays false while draining: a refusal held back could outlast the time Drain allows.
    bool delayed = false;
    Clock::time_point sendAt;
    if (a.credentialsWrong) {
        std::string report;
        auto delay = m_throttle.Failed(address, now, a.job.judge, report);
        if (!report.empty()) Log(report);
        // The refusal itself is unchanged; only its time is.
        delayed = delay.count() > 0 && !a.answer.Empty() && !draining;
        sendAt = now + delay;
    }
    // No other connection can have this number, since the descriptor stayed open while the job
    // owned it.
    Connection& c = m_open[fd];
    c.fd = fd;
    c.address = address;
    c.settings = a.job.settings;
    c.requestDeadline = a.job.requestDeadline;
    c.answer = std::move(a.answer);
    m_table.AddAnswer(fd, c.address, delayed ? State::Delayed : State::Writing, now);
    // Added without events: a delayed refusal must not be woken by a writable socket, and
    // StartWriting asks for EPOLLOUT when it is time. An empty answer only closes the connection.
    if (!Watch(fd, 0, true) || c.answer.Empty()) return Close(fd);
    if (delayed)
        c.sendAt = sendAt;
    else
        StartWriting(c, now);
}

// Tries to send at once and leaves the rest to EPOLLOUT. The connection may be closed and `c` gone
// on return.
void CWebServer::StartWriting(Connection& c, Clock::time_point now) {
    m_table.SetState(c.fd, State::Writing);
    c.writeDeadline = now + std::chrono::seconds(http::kSendTimeoutSecs);
    if (!Watch(c.fd, EPOLLOUT, false)) return Close(c.fd);
    OnWritable(c, now);
}

void CWebServer::OnWritable(Connection& c, Clock::time_point now) {
    bool progressed = false;
    const int fd = c.fd;
    auto progress = c.answer.Pump([&](const char* data, size_t size) {
        long n = SendSome(fd, data, size);
        progressed |= n > 0;
        return n;
    });
    // Again means the socket is full for now; any other result ends the connection, whether the
    // answer is complete or failed.
    if (progress != CHttpAnswer::Progress::Again) return Close(fd);
    // Only bytes the socket really took renew the deadline, so a client that stops reading is cut
    // off.
    if (progressed) c.writeDeadline = now + std::chrono::seconds(http::kSendTimeoutSecs);
}

void CWebServer::CheckDeadlines(Clock::time_point now) {
    // Tried again next time when the listener cannot be watched again.
    if (m_acceptPausedUntil != Clock::time_point{} && now >= m_acceptPausedUntil &&
        Watch(m_listener.Get(), EPOLLIN, false))
        m_acceptPausedUntil = {};
    // Collected first and acted on after the walk, because closing or dispatching a connection
    // erases it from m_open in the middle of the iteration.
    std::vector<int> expired;
    std::vector<Connection*> due;
    std::vector<int> turns;
    for (auto& [fd, c] : m_open) {
        switch (m_table.StateOf(fd)) {
            case State::Parked:
                // The request's own deadline goes first: a turn that comes too late is not used.
                if (now >= c.requestDeadline)
                    expired.push_back(fd);
                else if (now >= c.sendAt)
                    turns.push_back(fd);
                break;
            case State::Reading:
                if (now >= c.lineDeadline || now >= c.requestDeadline) expired.push_back(fd);
                break;
            case State::Delayed:
                if (now >= c.sendAt) due.push_back(&c);
                break;
            case State::Writing:
                if (now >= c.writeDeadline || now >= c.requestDeadline) expired.push_back(fd);
                break;
        }
    }
    for (Connection* c : due) StartWriting(*c, now);  // may close it: its descriptor is in no list
    for (int fd : expired) Close(fd);
    // Many turns may be due together, and answering them on this thread would hold up every other
    // connection.
    m_answerHere = false;
    // Only requests that offered credentials are parked, hence `true`. A descriptor is in one list
    // at most, so none of these was closed above.
    for (int fd : turns) Dispatch(m_open.at(fd), true, CLoginThrottle::Judge::Reserved, now);
    m_throttle.Forget(now);
    const std::string summary = m_clientLog.Summary(now);
    if (!summary.empty()) Log(summary);
}

// Ends a run in steps: newcomers are shut out, connections with no answer under way are closed,
// the workers and the answers being sent get up to kStopGrace, and then the rest is closed.
void CWebServer::Drain() {
    m_listener.Close();
    std::vector<int> idle;
    for (auto& [fd, c] : m_open)
        if (m_table.StateOf(fd) != State::Writing) idle.push_back(fd);
    for (int fd : idle) Close(fd);
    const Clock::time_point end = Clock::now() + kStopGrace;
    epoll_event events[256];
    while ((!m_open.empty() || m_working > 0) && Clock::now() < end) {
        int n = ::epoll_wait(m_epoll, events, 256, static_cast<int>(kTick.count()));
        Clock::time_point now = Clock::now();
        for (int i = 0; i < n; ++i) {
            if (events[i].data.fd == m_wake) {
                uint64_t count;
                (void)!::read(m_wake, &count, sizeof count);
                // Only the count is cleared here, since TakeAnswers follows in each round anyway.
                continue;
            }
            auto it = m_open.find(events[i].data.fd);
            if (it != m_open.end() && m_table.StateOf(it->first) == State::Writing)
                OnWritable(it->second, now);
        }
        TakeAnswers(now, true);
    }
    // No worker may hold a descriptor once they are closed.
    for (std::jthread& w : m_workers) w.request_stop();
    m_jobReady.notify_all();
    m_workers.clear();  // joins
    for (const Job& job : m_jobs) {
        ::close(job.fd);
        EndConnection();
        --m_working;
    }
    m_jobs.clear();
    // Takes the answers that workers finished after the last round. Finish sends what the socket
    // accepts at once, and what remains open is closed next.
    TakeAnswers(Clock::now(), true);
    while (!m_open.empty()) Close(m_open.begin()->first);
}

// Ends a connection the loop holds; an unknown descriptor is ignored. References to the connection
// are dead afterwards.
void CWebServer::Close(int fd) {
    auto it = m_open.find(fd);
    if (it == m_open.end()) return;
    // A parked request holds a reserved turn that it will now never use.
    if (m_table.StateOf(fd) == State::Parked) m_throttle.Released(it->second.address);
    // No Unwatch is needed, as epoll drops a socket when its last descriptor is closed.
    Forget(fd);
    ::close(fd);
    EndConnection();
    // Room again: newcomers waiting in the listen queue need not wait for the pause to end.
    if (m_acceptPausedUntil != Clock::time_point{} && m_listener.Get() >= 0 &&
        m_table.Size() < m_table.Capacity() && Watch(m_listener.Get(), EPOLLIN, false))
        m_acceptPausedUntil = {};
}

// Drops the loop's records but neither closes the descriptor nor lowers the connection count, for
// Dispatch passes both on with the job.
void CWebServer::Forget(int fd) {
    auto it = m_open.find(fd);
    if (it == m_open.end()) return;
    m_table.Remove(fd);
    m_open.erase(it);
}

void CWebServer::EndConnection() {
    // Never below 0: the count restarts at each start.
    int n = m_connections.load();
    // The loop and the workers may both be here. A failed exchange loads the present count into
    // `n`, so the test against 0 is made anew before each try.
    while (n > 0 && !m_connections.compare_exchange_weak(n, n - 1)) {
    }
}
