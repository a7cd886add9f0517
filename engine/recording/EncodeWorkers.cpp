#include "engine/recording/EncodeWorkers.h"

#include <algorithm>
#include <string>

#include "platform/app/NamedThread.h"

EncodeWorkers::EncodeWorkers(int threads) {
    const int n = std::max(threads, 1);
    for (int i = 1; i <= n; ++i)
        m_threads.push_back(StartNamedThread("record: enc " + std::to_string(i),
                                             [this](std::stop_token stop) { Run(stop); }));
}

EncodeWorkers::~EncodeWorkers() {
    for (auto& t : m_threads) t.request_stop();  // all at once: each still runs what was posted
    for (auto& t : m_threads) t.join();
}

int EncodeWorkers::DefaultThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8);
}

std::shared_ptr<EncodeWorkers::Lane> EncodeWorkers::NewLane() {
    return std::make_shared<Lane>();
}

void EncodeWorkers::Post(const std::shared_ptr<Lane>& lane, EncodeJob job) {
    {
        std::lock_guard lock(m_mutex);
        lane->jobs.Push(std::move(job));
        ++m_pending;
        // A lane that runs or waits for its turn already takes this job in order.
        if (lane->running || lane->jobs.Size() > 1) return;
        m_turns.Push(lane);
    }
    m_wake.notify_one();
}

void EncodeWorkers::Drain(const Lane& lane) {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return lane.jobs.Empty() && !lane.running; });
}

void EncodeWorkers::DrainAll() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_pending == 0; });
}

void EncodeWorkers::Run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, stop, [&] { return !m_turns.Empty(); });
        if (m_turns.Empty()) return;  // stopping, and everything posted has run
        std::shared_ptr<Lane> lane = m_turns.Pop();
        EncodeJob job = lane->jobs.Pop();
        lane->running = true;
        lock.unlock();
        job();
        job.Reset();  // what it holds (frames) goes before the lane counts as idle
        lock.lock();
        lane->running = false;
        --m_pending;
        if (!lane->jobs.Empty()) {
            // One job a turn: the lane goes behind the others waiting.
            m_turns.Push(std::move(lane));
            m_wake.notify_one();
        } else {
            m_idle.notify_all();
        }
    }
}
