#include "engine/housekeeping/BackupWorker.h"

#include "platform/app/NamedThread.h"

BackupWorker::BackupWorker(Notify notify) : m_notify(std::move(notify)) {}

BackupWorker::~BackupWorker() {
    Stop();
}

bool BackupWorker::Start(Job job) {
    if (m_running) return false;
    if (m_thread.joinable()) m_thread.join();  // the last backup's thread, already ended
    m_stopping = false;
    m_running = true;
    m_thread = StartNamedThread("backup", [this, job = std::move(job)](std::stop_token stop) {
        job(stop, [this](const std::string& line) {
            {
                std::lock_guard lock(m_mutex);
                m_lines.push_back(line);
            }
            if (m_notify) m_notify();
        });
        m_running = false;
        if (m_notify) m_notify();
    });
    return true;
}

std::vector<std::string> BackupWorker::TakeLines() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_lines, {});
}

void BackupWorker::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

void BackupWorker::Stop() {
    if (!m_thread.joinable()) return;
    m_stopping = true;
    m_thread.request_stop();
    m_thread.join();
}
