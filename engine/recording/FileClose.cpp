/*
 * Finish stores the result under the mutex and wakes every waiter; the waits test the flag, so one
 * that begins after Finish returns at once.
 */
#include "engine/recording/FileClose.h"

std::shared_ptr<FileClose> FileClose::Finished(std::string file, int result) {
    auto close = std::make_shared<FileClose>(std::move(file));
    close->Finish(result);
    return close;
}

bool FileClose::Done() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

int FileClose::Wait() const {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished; });
    return m_result;
}

bool FileClose::WaitFor(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, limit, [this] { return m_finished; });
}

// Reads true until Finish says otherwise, so ask only once the close is done.
bool FileClose::Created() const {
    std::lock_guard lock(m_mutex);
    return m_created;
}

void FileClose::Finish(int result, bool created) {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_result = result;
        m_created = created;
    }
    m_done.notify_all();
}
