#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// The finishing of one recorded file (index, headers), which runs on an encode worker after the
// recording's last frame. Whoever reads, moves or sends the file waits for it, off the UI thread.
class FileClose {
public:
    explicit FileClose(std::string file) : m_file(std::move(file)) {}
    // One finished already, with `result`.
    static std::shared_ptr<FileClose> Finished(std::string file, int result);

    // The file's name when its recording ended.
    const std::string& File() const { return m_file; }
    bool Done() const;
    // Waits until the file is finished; the close's result: 0, or negative when the file could not
    // be finished.
    int Wait() const;
    // Waits at most `limit` for the file to be finished; whether it is.
    bool WaitFor(std::chrono::milliseconds limit) const;
    // Once finished: false when the file was never created (its opening failed, and the result
    // is the opening's).
    bool Created() const;
    // Once, by whoever closed the file.
    void Finish(int result, bool created = true);

private:
    const std::string m_file;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    bool m_finished = false;
    int m_result = 0;
    bool m_created = true;
};
