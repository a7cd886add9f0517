#include "platform/app/ExitSignals.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <future>
#include <optional>
#include <system_error>

#include "platform/app/Clock.h"
#include "platform/app/NamedThread.h"

namespace {
int g_pipe[2] = {-1, -1};
// The armed watchdog's pipe, which hears the signals too: the thread of the event loop may be busy
// with the exit, or held by a disk, and hear nothing.
std::atomic<int> g_watchdogFd{-1};

constexpr char kSignalled = 's';
constexpr char kBegun = 'b';
constexpr char kSettled = 'c';
constexpr char kEnded = 'e';

// Async-signal-safe: writes only.
void OnSignal(int) {
    const char byte = kSignalled;
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    if (const int watchdog = g_watchdogFd.load(); watchdog >= 0) n = ::write(watchdog, &byte, 1);
}
}  // namespace

bool InstallExitSignals(std::function<void()> onSignal, int* error) {
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = errno;
        return false;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        char buf[16];
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        onSignal();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    return true;
}

bool ExitWatchdog::Arm(std::chrono::milliseconds bound, LastWords lastWords, int* error) {
    if (m_thread.joinable()) return true;
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = errno;
        return false;
    }
    const int in = m_pipe[0];
    m_bound = bound;
    m_end = 0;
    auto watch = [this, in, lastWords = std::move(lastWords)] {
        using Clock = BootClock;
        std::optional<Clock::time_point> end;  // set once the exit has begun
        bool settled = false, again = false;   // the exit's Settled came; a further signal came
        Cut cut = Cut::Late;
        for (;;) {
            int wait = -1;
            if (end) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end - Clock::now());
                if (left.count() <= 0) break;
                wait = static_cast<int>(left.count());
            }
            pollfd wake{in, POLLIN, 0};
            char byte = 0;
            if (::poll(&wake, 1, wait) <= 0 || ::read(in, &byte, 1) != 1) continue;
            if (byte == kEnded) return;
            // A second signal ten milliseconds after the first comes before the exit has saved
            // anything: it ends the waits that follow the save and the files, never those.
            again |= byte == kSignalled && end.has_value();
            settled |= byte == kSettled;
            if (again && settled) {
                cut = Cut::Signal;
                break;
            }
            if (!end) end = SetEnd();
        }
        // The last words may meet the disk that held the exit: they get a second on a thread of
        // their own, and the process ends with its promised status whether they are said or not.
        // A timer signal would end it by that signal instead. Never joined: the process ends.
        std::promise<void> said;
        std::future<void> saying = said.get_future();
        std::jthread words;
        try {
            words = StartNamedThread("exit: words", [&] {
                if (lastWords) lastWords(cut);
                said.set_value();
            });
            saying.wait_for(std::chrono::seconds(1));
        } catch (const std::system_error&) {  // no thread to spare: no last words
        }
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
        ::_exit(0);
    };
    try {
        m_thread = StartNamedThread("exit: watchdog", std::move(watch));
    } catch (const std::system_error& e) {  // no thread to spare: no bound
        if (error) *error = e.code().value();
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
        m_pipe[0] = m_pipe[1] = -1;
        return false;
    }
    g_watchdogFd = m_pipe[1];
    return true;
}

BootClock::time_point ExitWatchdog::SetEnd() {
    using Clock = BootClock;
    Clock::rep end = 0;
    m_end.compare_exchange_strong(end, (Clock::now() + m_bound).time_since_epoch().count());
    return Clock::time_point(Clock::duration(m_end.load()));
}

std::optional<BootClock::time_point> ExitWatchdog::End() const {
    using Clock = BootClock;
    const Clock::rep end = m_end.load();
    if (end == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(end));
}

void ExitWatchdog::Begin() {
    if (!m_thread.joinable()) return;
    SetEnd();
    const char byte = kBegun;
    [[maybe_unused]] ssize_t n = ::write(m_pipe[1], &byte, 1);
}

void ExitWatchdog::Settled() {
    if (!m_thread.joinable()) return;
    const char byte = kSettled;
    [[maybe_unused]] ssize_t n = ::write(m_pipe[1], &byte, 1);
}

void ExitWatchdog::Disarm() {
    if (!m_thread.joinable()) return;
    g_watchdogFd = -1;
    const char byte = kEnded;
    [[maybe_unused]] ssize_t n = ::write(m_pipe[1], &byte, 1);
    m_thread.join();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
    m_pipe[0] = m_pipe[1] = -1;
}
