#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "engine/recording/EncodeJob.h"
#include "engine/recording/RingQueue.h"

// A few named threads ("record: enc N") that compress and write recorded frames off the record
// step. Jobs go in lanes, one a recording: a lane's jobs run in the order posted, one at a time,
// so a file gets its frames in order from one thread at a time. Lanes take turns job by job on
// whichever thread is free, so a slow disk or encoder holds up its own lane, not the others.
// Any thread may post; jobs must not post again. Once the queues have grown to the most they
// held, posting and running a job that fits in an EncodeJob allocates nothing.
class EncodeWorkers {
public:
    class Lane;

    explicit EncodeWorkers(int threads = DefaultThreads());
    ~EncodeWorkers();  // runs what was posted, then joins
    EncodeWorkers(const EncodeWorkers&) = delete;
    EncodeWorkers& operator=(const EncodeWorkers&) = delete;

    // A new lane for the jobs of one file; keep it as long as jobs are posted into it.
    static std::shared_ptr<Lane> NewLane();
    void Post(const std::shared_ptr<Lane>& lane, EncodeJob job);
    // Waits until every job posted so far into `lane` has run; jobs of other lanes are not waited for.
    void Drain(const Lane& lane);
    // Waits until every job posted so far, in any lane, has run.
    void DrainAll();

    // One thread a core, at least two and at most eight.
    static int DefaultThreads();

    class Lane {
        friend class EncodeWorkers;
        // Guarded by the workers' mutex.
        RingQueue<EncodeJob> jobs;
        bool running = false;  // a thread runs its front job; it is not in the turn queue meanwhile
    };

private:
    void Run(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    RingQueue<std::shared_ptr<Lane>> m_turns;  // lanes with a job waiting and none running, in turn
    int64_t m_pending = 0;                     // jobs posted and not yet run to the end
    std::vector<std::jthread> m_threads;
};
