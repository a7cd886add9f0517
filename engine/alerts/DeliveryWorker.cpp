#include "engine/alerts/DeliveryWorker.h"

#include "platform/app/NamedThread.h"

DeliveryWorker::DeliveryWorker(Sink sink) : m_sink(std::move(sink)), m_thread([this] { Run(); }) {}

DeliveryWorker::~DeliveryWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void DeliveryWorker::Submit(DeliveryJob job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DeliveryWorker::SetTimeouts(int connectMs, int replyMs) {
    m_connectMs = connectMs;
    m_replyMs = replyMs;
}

std::vector<DeliveryWorker::Undelivered> DeliveryWorker::Drain(std::chrono::milliseconds bound,
                                                               const Sink& done) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(m_mutex);
    m_draining = true;
    for (;;) {
        while (!m_drained.empty()) {
            DeliveryResult result = std::move(m_drained.front());
            m_drained.pop_front();
            lock.unlock();
            if (done) done(std::move(result));
            lock.lock();
        }
        if (m_jobs.empty() && !m_running) break;
        if (m_progress.wait_until(lock, deadline) == std::cv_status::timeout && m_drained.empty()) break;
    }
    std::vector<Undelivered> left;
    if (m_running) left.push_back(*m_running);
    for (const DeliveryJob& job : m_jobs) left.push_back({job.kind, job.camera});
    m_jobs.clear();
    m_stop = true;
    lock.unlock();
    m_wake.notify_all();
    return left;
}

void DeliveryWorker::Run() {
    NameThisThread("alerts: deliver");
    for (;;) {
        DeliveryJob job;
        {
            std::unique_lock lock(m_mutex);
            while (!m_stop && m_jobs.empty()) m_wake.wait_for(lock, std::chrono::seconds(1));
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = Undelivered{job.kind, job.camera};
        }
        DeliveryResult result = RunDelivery(job, m_connectMs, m_replyMs);
        std::unique_lock lock(m_mutex);
        m_running.reset();
        if (m_stop) continue;
        if (m_draining) {
            m_drained.push_back(std::move(result));
            m_progress.notify_all();
            continue;
        }
        lock.unlock();
        if (m_sink) m_sink(std::move(result));
    }
}
