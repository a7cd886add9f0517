#include "engine/recording/EncodeWorkers.h"

#include <pthread.h>

#include <algorithm>
#include <string>

EncodeWorkers::EncodeWorkers(int threads) {
    const int n = std::max(threads, 1);
    for (int i = 0; i < n; ++i) {
        auto worker = std::make_unique<Worker>();
        Worker& w = *worker;
        w.thread = std::thread([&w, i] { Run(w, i + 1); });
        m_workers.push_back(std::move(worker));
    }
}

EncodeWorkers::~EncodeWorkers() {
    for (auto& w : m_workers) {
        {
            std::lock_guard lock(w->mutex);
            w->stop = true;
        }
        w->wake.notify_all();
    }
    for (auto& w : m_workers) w->thread.join();
}

int EncodeWorkers::DefaultThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8);
}

EncodeWorkers::Worker& EncodeWorkers::WorkerOf(int slot) {
    return *m_workers[static_cast<size_t>(std::max(slot, 0)) % m_workers.size()];
}

void EncodeWorkers::Post(int slot, std::function<void()> job) {
    Worker& w = WorkerOf(slot);
    {
        std::lock_guard lock(w.mutex);
        w.jobs.push_back(std::move(job));
    }
    w.wake.notify_one();
}

void EncodeWorkers::Drain(int slot) {
    if (slot >= 0) {
        DrainWorker(WorkerOf(slot));
        return;
    }
    for (auto& w : m_workers) DrainWorker(*w);
}

void EncodeWorkers::DrainWorker(Worker& w) {
    std::unique_lock lock(w.mutex);
    w.idle.wait(lock, [&] { return w.jobs.empty() && !w.busy; });
}

void EncodeWorkers::Run(Worker& w, int number) {
    ::pthread_setname_np(::pthread_self(), ("record: enc " + std::to_string(number)).substr(0, 15).c_str());
    std::unique_lock lock(w.mutex);
    for (;;) {
        w.wake.wait(lock, [&] { return w.stop || !w.jobs.empty(); });
        if (w.jobs.empty()) return;  // stopping, and everything posted has run
        std::function<void()> job = std::move(w.jobs.front());
        w.jobs.pop_front();
        w.busy = true;
        lock.unlock();
        job();
        lock.lock();
        w.busy = false;
        if (w.jobs.empty()) w.idle.notify_all();
    }
}
