#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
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
    // Runs `call` on the backup thread unless the backup was abandoned, so what the owner lent the
    // backup (its recorder) is never reached once the owner stopped waiting for it; false, and
    // nothing run, when abandoned. Abandon waits for a call under way.
    using OwnerCall = std::function<bool(const std::function<void()>& call)>;
    // The backup: it logs through `log`, reaches its owner's things through `owner` and ends early
    // once `stop` is requested.
    using Job = std::function<void(std::stop_token stop, const std::function<void(const std::string&)>& log,
                                   const OwnerCall& owner)>;
    // Told on the backup thread that lines wait or the backup ended: have the owner's thread call
    // TakeLines.
    using Notify = std::function<void()>;

    explicit BackupWorker(Notify notify);
    // Stops a running backup and joins its thread; one abandoned is not waited for.
    ~BackupWorker();
    BackupWorker(const BackupWorker&) = delete;
    BackupWorker& operator=(const BackupWorker&) = delete;

    // Starts `job` on the backup thread; false (and nothing started) while a backup runs or after
    // one was abandoned. Owner's thread.
    bool Start(Job job);
    // Whether a backup runs. Any thread.
    bool Running() const { return m_shared->running; }
    // Whether a stop was asked of the running backup. Any thread.
    bool Stopping() const { return m_shared->stopping; }
    // The lines logged since the last call, oldest first. Any thread.
    std::vector<std::string> TakeLines();
    // Waits until the running backup ends, at most `limit`; true when none runs any more. Owner's
    // thread.
    bool Wait(std::chrono::milliseconds limit);
    // Asks the running backup to stop between files or blocks and waits until it has, at most
    // `limit`; true when none runs any more. Owner's thread.
    bool Stop(std::chrono::milliseconds limit);
    // Leaves a backup that did not end in time (a destination that does not answer holds it in a
    // system call) to end on its own: it is asked to stop, its thread is no longer joined, and its
    // later lines and notices are dropped. No backup starts afterwards. Owner's thread.
    void Abandon();

private:
    // What the backup thread uses: it outlives the worker when the thread is abandoned.
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        std::vector<std::string> lines;
        std::atomic<bool> running{false};
        std::atomic<bool> stopping{false};
        bool abandoned = false;  // guarded by `mutex`
        Notify notify;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::jthread m_thread;
};
