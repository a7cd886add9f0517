#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/app/Clock.h"

// Turns SIGTERM and SIGINT into a call of `onSignal` on the thread that runs the Qt event loop,
// so a signal ends the program through its ordinary exit path. Call once, after the
// QCoreApplication exists, from its thread. False, with the errno in `error`, when the signals
// cannot be heard: they then end the program at once, without its exit.
[[nodiscard]] bool InstallExitSignals(std::function<void()> onSignal, int* error = nullptr);

// The bound on an exit, whatever a disk, a share or a thread does meanwhile. Once armed, the
// watchdog thread ("exit: watchdog") waits for the exit to begin: Begin, or SIGTERM or SIGINT, so
// the bound counts from the signal even while the event loop is held. It ends the process when
// Disarm has not come within the bound, or on a further signal: at once when the exit has Settled
// (saved what it must and finished its files), else as soon as it has, still within the bound. It
// says its last words, closes every descriptor beyond the standard ones (the instance locks with
// them, so a new start is not refused) and leaves with code 0. One armed watchdog in the process at
// a time.
class ExitWatchdog {
public:
    enum class Cut { Late, Signal };
    // Called on a thread of the watchdog's before the process ends; given about a second, then
    // the process ends without them, still with code 0.
    using LastWords = std::function<void(Cut)>;

    ExitWatchdog() = default;
    ~ExitWatchdog() { Disarm(); }
    ExitWatchdog(const ExitWatchdog&) = delete;
    ExitWatchdog& operator=(const ExitWatchdog&) = delete;

    // Starts the watchdog, idle until the exit begins; nothing when armed already. False, with the
    // errno in `error`, when it cannot be started: the exit then has no bound. Owner's thread.
    [[nodiscard]] bool Arm(std::chrono::milliseconds bound, LastWords lastWords, int* error = nullptr);
    // The exit begins now; nothing when it has begun already or nothing is armed. Any thread.
    void Begin();
    // What a further signal may not cut is done: from now on it ends the process at once. Any
    // thread.
    void Settled();
    // The exit ended in order, or never began: the watchdog stands down and is joined. Owner's
    // thread.
    void Disarm();
    // When the process is ended unless Disarm comes first; nothing before the exit has begun or
    // when nothing is armed. Any thread.
    std::optional<BootClock::time_point> End() const;

private:
    // The end, set by the first of Begin and the watchdog thread hearing of the exit.
    BootClock::time_point SetEnd();

    int m_pipe[2] = {-1, -1};
    std::chrono::milliseconds m_bound{0};
    std::atomic<BootClock::rep> m_end{0};  // 0: not begun
    std::jthread m_thread;
};
