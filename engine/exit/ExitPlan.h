#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/app/Clock.h"
#include "platform/app/ExitSignals.h"

// The exit every way of leaving goes through: its steps in order, each wait's deadline within the
// bound on the whole exit, and the last words when the bound or a further signal cuts it short.
// The owner does the work of each step; the plan says when, and what the exit waits for meanwhile.
// Owner's thread, but for the last words (the watchdog's thread).
class ExitPlan {
public:
    using Now = std::function<BootClock::time_point()>;
    // Takes the last words' line into the log at once (watchdog thread).
    using LogNow = std::function<void(const std::string& line)>;

    // The owner's work of each step, run in the order of the members. Each may be empty.
    struct Steps {
        std::function<void()> hideWindows;
        std::function<bool()> saveSettings;   // false when the save failed
        std::function<void()> saveFailed;     // told once, though the exit saves twice
        std::function<void()> stopJobs;       // services, recordings and alerts; their files finished
        std::function<void()> stopThreads;    // what reads the frames and the captures
        std::function<void()> finishFiles;    // every recording's file finished
        std::function<void()> stopLogWriter;  // when the closing lines stay out of the log file
        std::function<void()> logClosingLine;
        std::function<void()> saveLog;  // when the closing lines go to the log file
        std::function<void()> backUp;
        std::function<void()> stopMerges;
        std::function<void()> finishDeliveries;
        std::function<void()> closeWindows;
        std::function<void()> stopCameras;
        std::function<void()> endThreads;
    };

    explicit ExitPlan(Now now = BootClock::now) : m_now(std::move(now)) {}
    ExitPlan(const ExitPlan&) = delete;
    ExitPlan& operator=(const ExitPlan&) = delete;

    // How long the backup may hold the exit, and the bound on the whole exit, after which the process
    // ends without it (zero: none, the default). The last words go to standard error, and through
    // `logNow` while the exit's lines are logged. False when the bound cannot be set up: the exit
    // then has none, and BoundFailure says why.
    [[nodiscard]] bool SetBounds(std::chrono::milliseconds backup, std::chrono::milliseconds whole,
                                 LogNow logNow);
    // The line telling that the exit could not be bounded; empty when it was, or was not asked to be.
    std::string BoundFailure() const;

    // Start-up: an exit asked for meanwhile waits until it is complete.
    void StartupBegins() { m_starting = true; }
    // Start-up is complete; whether an exit waits to be run now.
    bool StartupEnds();
    bool StartedUp() const { return m_started; }
    // An exit asked for now: true when it is put off until start-up is complete.
    bool PutOff();

    // Runs the exit, the closing lines going to the log file when `logged`; nothing once it has begun.
    void Run(const Steps& steps, bool logged);
    bool Exiting() const { return m_exiting; }  // begun, and still so once ended
    bool Ended() const { return m_ended; }

    // `want` from now, but no later than `margin` before the bound ends the process (or halfway
    // there, when less is left), so that each wait leaves the steps after it their time.
    BootClock::time_point Deadline(std::chrono::milliseconds want, std::chrono::milliseconds margin) const;
    // When the bound ends the process; none before the exit began or without a bound. Any thread.
    std::optional<BootClock::time_point> End() const { return m_watchdog.End(); }
    // The backup's wait: its own bound within the exit's.
    BootClock::time_point BackupDeadline() const;
    // Deadline, for a `now` and the end of the bound (none: not bounded).
    static BootClock::time_point DeadlineWithin(BootClock::time_point now,
                                                std::optional<BootClock::time_point> end,
                                                std::chrono::milliseconds want,
                                                std::chrono::milliseconds margin);

    // The line the exit ends with when it is cut short, naming what it waited for. Any thread.
    std::string LastWords(ExitWatchdog::Cut cut) const;

private:
    void Enter(const char* waitingFor) { m_step = waitingFor; }
    void SaveSettings(const Steps& steps);
    void CutShort(ExitWatchdog::Cut cut) const;  // watchdog thread

    // Declared first, so it stands until the rest has been torn down.
    ExitWatchdog m_watchdog;
    Now m_now;
    LogNow m_logNow;
    std::chrono::milliseconds m_backupBound{10000};
    bool m_starting = false;
    bool m_started = false;
    bool m_pending = false;  // asked for while starting
    bool m_exiting = false;
    bool m_ended = false;
    bool m_saveFailed = false;
    int m_boundError = 0;  // the errno of a bound that could not be set up
    // What the exit waits for, and whether its lines go to the log file: read by the last words.
    std::atomic<const char*> m_step{"the exit to begin"};
    std::atomic<bool> m_logged{true};
};
