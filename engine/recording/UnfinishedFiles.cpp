/*
 * Retries closing refused video files from one background thread. Add queues a file and starts the
 * thread on first use; Run sleeps between rounds, and TryAll takes the whole queue out, closes
 * what it can and puts the rest back. m_mutex guards m_waiting and m_trying but is not held during
 * the closing.
 */
#include "engine/recording/UnfinishedFiles.h"

#include "platform/app/NamedThread.h"
#include "platform/media/AviVideoFile.h"

std::string FinishedLateLine(const std::string& name, uint32_t frames) {
    return "The video file " + name + " was finished with its " + std::to_string(frames) + " frames.";
}

UnfinishedFiles::UnfinishedFiles() = default;

UnfinishedFiles::~UnfinishedFiles() {
    // Joined before AbandonAll, so a round under way has already put its refused files back into
    // m_waiting and they are abandoned too.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    AbandonAll();
}

void UnfinishedFiles::Add(std::unique_ptr<AviVideoFile> file, std::string name, NoticeSink notice) {
    if (!file) return;
    std::lock_guard lock(m_mutex);
    m_waiting.push_back({std::move(file), std::move(name), std::move(notice)});
    if (!m_thread.joinable())
        m_thread = StartNamedThread("record: unfinished", [this](std::stop_token stop) { Run(stop); });
}

std::vector<std::string> UnfinishedFiles::Names() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names = m_trying;
    for (const Waiting& w : m_waiting) names.push_back(w.name);
    return names;
}

void UnfinishedFiles::AbandonAll() {
    std::lock_guard lock(m_mutex);
    for (Waiting& w : m_waiting) w.file->Abandon();
    m_waiting.clear();
}

void UnfinishedFiles::Run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        // The predicate is always false, so only the elapsed interval or a stop request ends the
        // wait; the lock is free meanwhile.
        m_wake.wait_for(lock, stop, kRetryInterval, [] { return false; });
        if (stop.stop_requested()) return;
        lock.unlock();
        TryAll();
        lock.lock();
    }
}

void UnfinishedFiles::TryAll() {
    // Taken out while tried: a disk that hangs holds this thread alone, never Add or Names.
    std::vector<Waiting> trying;
    {
        std::lock_guard lock(m_mutex);
        trying.swap(m_waiting);
        for (const Waiting& w : trying) m_trying.push_back(w.name);
    }
    std::vector<Waiting> still;
    for (Waiting& w : trying) {
        const uint32_t frames = w.file->Frames();
        if (!w.file->CloseWhole() && w.file->IsOpen()) {
            still.push_back(std::move(w));
            continue;
        }
        // Called without the lock, so the sink may call Names, which still lists this file until
        // the round ends.
        if (w.notice) w.notice(FinishedLateLine(w.name, frames));
    }
    std::lock_guard lock(m_mutex);
    for (Waiting& w : still) m_waiting.push_back(std::move(w));
    m_trying.clear();
}
