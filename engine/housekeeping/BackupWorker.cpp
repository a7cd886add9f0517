/*
 * Runs one backup job at a time on its own thread and queues its log lines until the owner takes
 * them. Unless abandoned, each line and the job's end call notify. The thread keeps its own
 * reference to the shared state, so a job given up by Abandon can outlive the worker.
 */
#include "engine/housekeeping/BackupWorker.h"

#include "platform/app/NamedThread.h"

BackupWorker::BackupWorker(Notify notify) {
    m_shared->notify = std::move(notify);
}

// Waits without a limit, unlike Stop; after Abandon the thread is detached and there is nothing to
// join.
BackupWorker::~BackupWorker() {
    if (!m_thread.joinable()) return;
    m_shared->stopping = true;
    m_thread.request_stop();
    m_thread.join();
}

bool BackupWorker::Start(Job job) {
    if (m_shared->running) return false;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->abandoned) return false;
    }
    if (m_thread.joinable()) m_thread.join();  // the last backup's thread, already ended
    m_shared->stopping = false;
    m_shared->running = true;
    m_thread = StartNamedThread("backup", [shared = m_shared, job = std::move(job)](std::stop_token stop) {
        // Told under the lock, so an owner that abandoned the backup is told nothing afterwards.
        auto tell = [&shared] {
            // Runs with the mutex held, so notify must not itself call TakeLines.
            if (!shared->abandoned && shared->notify) shared->notify();
        };
        const auto log = [&shared, &tell](const std::string& line) {
            std::lock_guard lock(shared->mutex);
            if (shared->abandoned) return;
            shared->lines.push_back(line);
            tell();
        };
        // The call runs under the mutex: Abandon waits for one under way, and none starts after
        // it.
        const auto owner = [&shared](const std::function<void()>& call) {
            std::lock_guard lock(shared->mutex);
            if (shared->abandoned) return false;
            call();
            return true;
        };
        job(stop, log, owner);
        std::lock_guard lock(shared->mutex);
        // Cleared under the mutex, so Wait cannot miss the wake-up between its check and its
        // sleep.
        shared->running = false;
        shared->ended.notify_all();
        tell();
    });
    return true;
}

std::vector<std::string> BackupWorker::TakeLines() {
    std::lock_guard lock(m_shared->mutex);
    return std::exchange(m_shared->lines, {});
}

bool BackupWorker::Wait(std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(m_shared->mutex);
        if (!m_shared->ended.wait_for(lock, limit, [this] { return !m_shared->running; })) return false;
    }
    if (m_thread.joinable()) m_thread.join();  // it has ended: the join is immediate
    return true;
}

// False means the job outlasted the limit; its thread stays joinable for another Wait or for
// Abandon.
bool BackupWorker::Stop(std::chrono::milliseconds limit) {
    if (!m_thread.joinable()) return true;
    m_shared->stopping = true;
    m_thread.request_stop();
    return Wait(limit);
}

void BackupWorker::Abandon() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->abandoned = true;
        m_shared->lines.clear();
    }
    m_shared->stopping = true;
    m_thread.request_stop();
    if (m_thread.joinable()) m_thread.detach();
}
