#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The backup thread ("backup"): runs one backup at a time off the UI thread, so copying gigabytes
// never holds the window, the motion tick or the web export. The lines a backup logs wait here, in
// order, for the owner's thread to take them.
class BackupWorker {
public:
    // The backup: it logs through `log` and ends early once `stop` is requested.
    using Job = std::function<void(std::stop_token stop, const std::function<void(const std::string&)>& log)>;
    // Told on the backup thread that lines wait or the backup ended: have the owner's thread call
    // TakeLines.
    using Notify = std::function<void()>;

    explicit BackupWorker(Notify notify);
    // Stops a running backup and joins its thread.
    ~BackupWorker();
    BackupWorker(const BackupWorker&) = delete;
    BackupWorker& operator=(const BackupWorker&) = delete;

    // Starts `job` on the backup thread; false (and nothing started) while a backup runs. Owner's
    // thread.
    bool Start(Job job);
    // Whether a backup runs. Any thread.
    bool Running() const { return m_running; }
    // Whether a stop was asked of the running backup. Any thread.
    bool Stopping() const { return m_stopping; }
    // The lines logged since the last call, oldest first. Any thread.
    std::vector<std::string> TakeLines();
    // Waits until the running backup ends. Owner's thread.
    void Wait();
    // Asks the running backup to stop between files or blocks, and waits until it has. Owner's thread.
    void Stop();

private:
    Notify m_notify;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    std::jthread m_thread;
};
