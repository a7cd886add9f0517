#include "engine/exit/ExitPlan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Left of the exit's bound when the backup has had its time: the files it must not keep from
// being finished, the merges and the deliveries.
constexpr std::chrono::milliseconds kBackupExitMargin{3000};

void Call(const std::function<void()>& step) {
    if (step) step();
}
}  // namespace

bool ExitPlan::SetBounds(std::chrono::milliseconds backup, std::chrono::milliseconds whole, LogNow logNow) {
    m_backupBound = backup;
    m_logNow = std::move(logNow);
    m_boundError = 0;
    if (whole.count() <= 0) return true;
    int error = 0;
    if (m_watchdog.Arm(
            whole, [this](ExitWatchdog::Cut cut) { CutShort(cut); }, &error))
        return true;
    m_boundError = error != 0 ? error : EAGAIN;
    return false;
}

std::string ExitPlan::BoundFailure() const {
    if (m_boundError == 0) return {};
    // New text: without its watchdog, a disk or a share that does not answer can hold the exit.
    return std::string("The exit could not be given its time bound (") + std::strerror(m_boundError) +
           "); a disk that does not answer can hold it.";
}

bool ExitPlan::StartupEnds() {
    m_starting = false;
    m_started = true;
    return m_pending;
}

bool ExitPlan::PutOff() {
    if (m_starting) m_pending = true;  // half-built: the exit runs once start-up is complete
    return m_starting;
}

void ExitPlan::Run(const Steps& steps, bool logged) {
    if (m_exiting || m_ended) return;
    m_exiting = true;
    m_logged = logged;
    m_watchdog.Begin();  // whatever a disk, a share or an encoder does, the process ends in time
    Call(steps.hideWindows);
    // Saved before anything that can wait on a disk, so a second signal while a disk holds the
    // exit cannot cost them; saved again below with what stopping the jobs changed.
    Enter("the settings to be saved");
    SaveSettings(steps);
    Enter("the recordings to stop");
    Call(steps.stopJobs);
    // Stop every thread before what they use goes away.
    Enter("the threads to stop");
    Call(steps.stopThreads);
    // Every file finished while the frames and captures still exist, and what waited for the
    // files ended after: merges, deliveries.
    Enter("the video files to be finished");
    Call(steps.finishFiles);
    // The option keeps the closing lines out of the file: the writer must not take them either.
    if (!logged) Call(steps.stopLogWriter);
    Enter("the settings to be saved");
    Call(steps.logClosingLine);
    if (logged) Call(steps.saveLog);
    SaveSettings(steps);
    // The settings and the files are safe: what follows only waits, and a further signal ends it.
    m_watchdog.Settled();
    // After the save: it copies the settings just saved, and a destination that hangs cannot cost them.
    Enter("the backup");
    Call(steps.backUp);
    if (logged) Call(steps.saveLog);
    Enter("the merges of the cached videos");
    Call(steps.stopMerges);
    Enter("the alert deliveries");
    Call(steps.finishDeliveries);  // the clips just ended may still be on their way
    Enter("the windows to close");
    Call(steps.closeWindows);
    Enter("the cameras to stop");
    Call(steps.stopCameras);
    Enter("the last threads to end");
    Call(steps.endThreads);
    m_ended = true;
}

void ExitPlan::SaveSettings(const Steps& steps) {
    if (!steps.saveSettings || steps.saveSettings() || m_saveFailed) return;
    m_saveFailed = true;
    Call(steps.saveFailed);
}

BootClock::time_point ExitPlan::Deadline(std::chrono::milliseconds want,
                                         std::chrono::milliseconds margin) const {
    return DeadlineWithin(m_now(), m_watchdog.End(), want, margin);
}

BootClock::time_point ExitPlan::BackupDeadline() const {
    return Deadline(m_backupBound, kBackupExitMargin);
}

BootClock::time_point ExitPlan::DeadlineWithin(BootClock::time_point now,
                                               std::optional<BootClock::time_point> end,
                                               std::chrono::milliseconds want,
                                               std::chrono::milliseconds margin) {
    if (!end) return now + want;
    // A short bound (a test's) keeps half of what is left for this wait, whatever the margin.
    return std::min(now + want, std::max(*end - margin, now + (*end - now) / 2));
}

std::string ExitPlan::LastWords(ExitWatchdog::Cut cut) const {
    return std::string(cut == ExitWatchdog::Cut::Late ? "The exit did not end in time"
                                                      : "The exit was asked for again") +
           "; the program ends without waiting for " + m_step.load() + ".";
}

void ExitPlan::CutShort(ExitWatchdog::Cut cut) const {
    const std::string line = LastWords(cut);
    std::fprintf(stderr, "kelvane: %s\n", line.c_str());
    if (m_logged && m_logNow) m_logNow(line);
}
