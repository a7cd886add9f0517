#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A few named threads ("record: encode N") that compress and write recorded frames off the record
// step. Each slot's jobs always go to the same thread, so a slot's frames stay in order and its
// writers are used by one thread at a time. Any thread may post; jobs must not post again.
class EncodeWorkers {
public:
    explicit EncodeWorkers(int threads = DefaultThreads());
    ~EncodeWorkers();  // runs what was posted, then joins
    EncodeWorkers(const EncodeWorkers&) = delete;
    EncodeWorkers& operator=(const EncodeWorkers&) = delete;

    void Post(int slot, std::function<void()> job);
    // Waits until every job posted so far for `slot` (for every slot when -1) has run.
    void Drain(int slot = -1);

    // One thread a core, at least two and at most eight.
    static int DefaultThreads();

private:
    struct Worker {
        std::mutex mutex;
        std::condition_variable wake, idle;
        std::deque<std::function<void()>> jobs;
        bool busy = false;
        bool stop = false;
        std::thread thread;
    };
    static void Run(Worker& worker, int number);
    Worker& WorkerOf(int slot);
    static void DrainWorker(Worker& worker);

    std::vector<std::unique_ptr<Worker>> m_workers;
};
