#include "engine/cache/AviMergeThread.h"

#include <system_error>

#include "platform/app/NamedThread.h"

CAviMergeThread::CAviMergeThread(Params params, MergeLog log, Report report)
    : m_params(std::move(params)), m_log(std::move(log)), m_report(std::move(report)) {}

CAviMergeThread::~CAviMergeThread() {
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
    if (m_thread.joinable() || m_finished) return false;
    try {
        m_thread = StartNamedThread("merge: slot " + std::to_string(m_params.slot + 1), [this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CAviMergeThread::Run() {
    const MergeOutcome outcome = MergeCachedClip(m_params.job, m_stop.get_token(), m_log);
    const bool good = outcome == MergeOutcome::Merged || outcome == MergeOutcome::NothingCached;
    {
        std::lock_guard lock(m_mutex);
        m_outcome = outcome;
        m_finished = true;
    }
    m_done.notify_all();
    if (m_report) m_report(good ? KindOfPurpose(m_params.purpose) : 0, m_params.slot);
}

bool CAviMergeThread::WaitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, timeout, [this] { return m_finished.load(); });
}

void CAviMergeThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}
