#include "engine/alerts/DeliveryWorker.h"

#include <algorithm>
#include <utility>

#include "platform/app/Clock.h"
#include "platform/app/NamedThread.h"

namespace {
// An alert's delivery, not a settings page's test (someone waits for the test's answer).
bool IsAlert(const DeliveryJob& job) {
    return !job.then;
}
}  // namespace

DeliveryWorker::DeliveryWorker(Sink sink, DropReport dropReport)
    : m_sink(std::move(sink)), m_dropReport(std::move(dropReport)), m_thread([this] { Run(); }) {}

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
    int report = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        if (IsAlert(job)) {
            // A stalled server must not let the queue grow without end. The oldest goes: the newest
            // shows what the camera sees now, and a server that comes back gets that first.
            if (static_cast<size_t>(std::count_if(m_jobs.begin(), m_jobs.end(), IsAlert)) >= kMaxWaiting) {
                m_jobs.erase(std::find_if(m_jobs.begin(), m_jobs.end(), IsAlert));
                if (m_dropped++ == 0) m_firstDrop = NowSeconds();
            }
        }
        m_jobs.push_back(std::move(job));
        report = TakeDropReport(false);
    }
    m_wake.notify_one();
    Report(report);
}

size_t DeliveryWorker::Waiting() {
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_jobs.begin(), m_jobs.end(), IsAlert));
}

void DeliveryWorker::SetTimeouts(int connectMs, int replyMs) {
    m_connectMs = connectMs;
    m_replyMs = replyMs;
}

int DeliveryWorker::TakeDropReport(bool force) {
    // One report per minute of drops, not a line per drop: a stalled server drops many.
    if (m_dropped == 0 || (!force && NowSeconds() < m_firstDrop + kDropReportSeconds)) return 0;
    return std::exchange(m_dropped, 0);
}

void DeliveryWorker::Report(int dropped) const {
    if (dropped > 0 && m_dropReport) m_dropReport(dropped);
}

std::vector<DeliveryWorker::Undelivered> DeliveryWorker::Drain(std::chrono::milliseconds bound,
                                                               const Sink& done) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(m_mutex);
    const int report = TakeDropReport(true);
    lock.unlock();
    Report(report);
    lock.lock();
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
        int report = 0;
        {
            std::unique_lock lock(m_mutex);
            report = TakeDropReport(false);
            while (!m_stop && m_jobs.empty() && report == 0) {
                m_wake.wait_for(lock, std::chrono::seconds(1));
                report = TakeDropReport(false);
            }
            if (m_stop) return;
            if (report == 0) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_running = Undelivered{job.kind, job.camera};
            }
        }
        if (report != 0) {
            // Drops counted while a delivery stalled are told once the minute is up.
            Report(report);
            continue;
        }
        DeliveryResult result = RunDelivery(job, m_connectMs, m_replyMs, &m_stop);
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
