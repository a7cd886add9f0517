#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/media/Frame.h"
#include "viewer/AviFileWriter.h"

namespace kelview {

// One slot's recording written on a thread of its own, as the station's recorder writes: the UI
// thread hands each picture over and never waits for the disk while the recording runs. The file
// is made with the first picture, so a recording that got none leaves no file. Every call from the
// UI thread; while a recording runs only the writing thread touches the writer.
class SlotRecorder {
public:
    // Called on the writing thread, once, when the recording cannot go on: its file could not be
    // made, or a write or a rollover failed (the reason is on standard error).
    using Ended = std::function<void()>;
    // Pictures waiting for the disk beyond this many are dropped: the recording goes on with those
    // the disk takes.
    static constexpr size_t kQueueLimit = 50;

    SlotRecorder(CAviFileWriter& writer, std::string threadName);
    ~SlotRecorder();
    SlotRecorder(const SlotRecorder&) = delete;
    SlotRecorder& operator=(const SlotRecorder&) = delete;

    // Starts a recording with the writer as configured (closed); a running one is stopped first.
    void Start(Ended ended);
    // Hands a picture over; false when no recording runs or the queue is full.
    bool Add(Frame picture);
    // Writes the pictures handed over, finishes the file and ends the thread; waits for that.
    // Nothing when no recording runs.
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    // The file the recording writes: the writer's name until its file is made, then the name it
    // took (NAME-1.avi for a taken one) or went on in after a rollover.
    std::string FileName() const;

private:
    void Run(std::stop_token stop);
    // Writes one picture, making the file first when due; false when the recording cannot go on.
    bool Write(const Frame& picture, bool& fileDue);

    CAviFileWriter& m_writer;
    std::string m_threadName;
    Ended m_ended;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Frame> m_queue;  // guarded by m_mutex
    std::string m_fileName;     // guarded by m_mutex
    std::jthread m_thread;
};

}  // namespace kelview
