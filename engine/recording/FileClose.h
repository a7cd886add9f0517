#pragma once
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
    // Once, by whoever closed the file.
    void Finish(int result);

private:
    const std::string m_file;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    bool m_finished = false;
    int m_result = 0;
};
