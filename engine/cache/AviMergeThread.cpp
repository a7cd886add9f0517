/*
 * Carries one clip merge from its note to its report on a separate thread. Start writes the note
 * and launches Run, which merges, settles the note, publishes the outcome and then reports. The
 * stop source carries a stop request into the merge, while the mutex and condition variable hand
 * the end over to WaitFinished.
 */
#include "engine/cache/AviMergeThread.h"

#include <cstdio>
#include <system_error>

#include "engine/cache/MergeNote.h"
#include "platform/app/NamedThread.h"

CAviMergeThread::CAviMergeThread(Params params, MergeLog log, Report report)
    : m_params(std::move(params)), m_log(std::move(log)), m_report(std::move(report)) {}

CAviMergeThread::~CAviMergeThread() {
    // The merge watches m_stop, not the thread's own stop token, so the request must be made here
    // before joining.
    RequestStop();
    Join();
}

int CAviMergeThread::KindOfPurpose(const std::string& purpose) {
    if (purpose == "motion") return 4;
    if (purpose == "period") return 2;
    if (purpose == "scheduler") return 3;
    if (purpose.empty()) return 1;
    return 0;
}

bool CAviMergeThread::Start() {
    // After Join the thread is no longer joinable; m_finished still refuses a second run.
    if (m_thread.joinable() || m_finished) return false;
    // Written before the thread runs, so that an exit cut the moment after still finds it. Without
    // its note the merge still runs; only a cut one is not done again.
    if (!m_params.noteFile.empty() && !WriteMergeNote(m_params.noteFile, m_params.job) && m_log)
        m_log("Failed to write " + m_params.noteFile +
              "; a merge cut short by the exit is not done by the next start.");
    try {
        m_thread = StartNamedThread("merge: slot " + std::to_string(m_params.slot + 1), [this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CAviMergeThread::Run() {
    const std::string& note = m_params.noteFile;
    const MergeOutcome outcome = MergeCachedClip(m_params.job, m_stop.get_token(), m_log);
    // A failed merge loses its note as well, so only a stopped one is left for the next start.
    if (!note.empty() && outcome != MergeOutcome::Stopped) std::remove(note.c_str());
    const bool good = outcome == MergeOutcome::Merged || outcome == MergeOutcome::NothingCached;
    {
        // Setting the flag under the mutex keeps a waiter from missing the notification between
        // its check and its sleep. The outcome is stored first, so whoever sees Finished() can
        // read it.
        std::lock_guard lock(m_mutex);
        m_outcome = outcome;
        m_finished = true;
    }
    m_done.notify_all();
    // A "period" merge that found nothing cached reports 2; one that was stopped reports 0.
    if (m_report) m_report(good ? KindOfPurpose(m_params.purpose) : 0, m_params.slot);
}

bool CAviMergeThread::WaitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, timeout, [this] { return m_finished.load(); });
}

void CAviMergeThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}
