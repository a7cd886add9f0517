/*
 * Moves one slot's pictures from the UI thread to a writing thread through a bounded queue. Start
 * launches the thread, Add queues and wakes it, and Stop asks it to end and joins it once the
 * queue is empty. The mutex guards the queue and the file name; the writer itself needs no lock
 * because the two threads use it in turns.
 */
#include "viewer/SlotRecorder.h"

#include <cstdio>

#include "platform/app/NamedThread.h"

namespace kelview {

SlotRecorder::SlotRecorder(CAviFileWriter& writer, std::string threadName)
    : m_writer(writer), m_threadName(std::move(threadName)) {}

SlotRecorder::~SlotRecorder() {
    Stop();
}

void SlotRecorder::Start(Ended ended) {
    // The old thread must be joined first: it reads m_ended and the writer without the lock.
    Stop();
    m_ended = std::move(ended);
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_fileName = m_writer.FileName();
    }
    m_thread = StartNamedThread(m_threadName, [this](std::stop_token stop) { Run(stop); });
}

bool SlotRecorder::Add(Frame picture) {
    if (!Running()) return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.size() >= kQueueLimit) return false;
        m_queue.push_back(std::move(picture));
    }
    m_changed.notify_one();
    return true;
}

void SlotRecorder::Stop() {
    if (!Running()) return;
    m_thread.request_stop();
    m_thread.join();
    m_thread = {};
}

std::string SlotRecorder::FileName() const {
    std::lock_guard lock(m_mutex);
    return m_fileName;
}

void SlotRecorder::Run(std::stop_token stop) {
    bool fileDue = true;
    bool going = true;
    for (;;) {
        Frame picture;
        {
            std::unique_lock lock(m_mutex);
            // A stop still writes what was handed over before it.
            m_changed.wait(lock, stop, [&] { return !m_queue.empty(); });
            if (m_queue.empty()) break;
            picture = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // After a failure the loop keeps emptying the queue unwritten until Stop, so m_ended
        // cannot be called twice.
        if (!going) continue;
        going = Write(picture, fileDue);
        // The callback must not call Stop, as this thread would then join itself.
        if (!going && m_ended) m_ended();
    }
    m_writer.Release();
}

bool SlotRecorder::Write(const Frame& picture, bool& fileDue) {
    if (fileDue) {
        fileDue = false;
        if (m_writer.Open() < 0) {
            std::fprintf(stderr, "kelview: %s\n", m_writer.StatusText().c_str());
            m_writer.Release();
            return false;
        }
        if (!m_writer.Notice().empty()) std::fprintf(stderr, "kelview: %s\n", m_writer.Notice().c_str());
    }
    m_writer.AddFrame(picture);
    {
        std::lock_guard lock(m_mutex);
        m_fileName = m_writer.FileName();  // a new file after a rollover
    }
    return m_writer.IsOpen();
}

}  // namespace kelview
