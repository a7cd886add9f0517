#include "engine/alerts/DeliveryWorker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "platform/app/Clock.h"
#include "platform/app/NamedThread.h"

namespace {
// An alert's delivery, not a settings page's test (someone waits for the test's answer).
bool IsAlert(const DeliveryJob& job) {
    return !job.then;
}
}  // namespace

// One kind's bounded queue and the thread that works it.
class DeliveryWorker::Lane {
public:
    Lane(DeliveryJob::Kind kind, const char* threadName, const Sink& sink, const DropReport& dropReport,
         const std::atomic<int>& connectMs, const std::atomic<int>& replyMs)
        : m_kind(kind), m_sink(sink), m_dropReport(dropReport), m_connectMs(connectMs), m_replyMs(replyMs) {
        m_thread = StartNamedThread(threadName, [this](std::stop_token stop) { Run(stop); });
    }
    ~Lane() {
        RequestStop();
        m_thread.join();
    }
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    // Abandons the running job and drops the queue; does not wait.
    void RequestStop() {
        {
            std::lock_guard lock(m_mutex);
            m_thread.request_stop();  // wakes the thread's waits
            m_jobs.clear();
        }
    }

    void Submit(DeliveryJob job) {
        int report = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_thread.get_stop_token().stop_requested()) return;
            if (IsAlert(job)) {
                // A stalled server must not let the queue grow without end. The oldest goes: the
                // newest shows what the camera sees now, and a server that comes back gets that first.
                if (static_cast<size_t>(std::count_if(m_jobs.begin(), m_jobs.end(), IsAlert)) >=
                    kMaxWaiting) {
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

    size_t Waiting() {
        std::lock_guard lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_jobs.begin(), m_jobs.end(), IsAlert));
    }

    // Reports the drops not yet told and sends the results to the drainer from now on.
    void BeginDrain() {
        std::unique_lock lock(m_mutex);
        const int report = TakeDropReport(true);
        m_draining = true;
        lock.unlock();
        Report(report);
    }

    // Hands results to `done` until the queue ran dry or `deadline` passed.
    void Collect(BootClock::time_point deadline, const Sink& done) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            HandOver(lock, done);
            if (m_jobs.empty() && !m_running) return;
            if (m_progress.wait_until(lock, deadline) == std::cv_status::timeout && m_drained.empty()) return;
        }
    }

    // Ends the drain: hands over the results that came in since, stops taking jobs and names the
    // jobs left undelivered.
    void FinishDrain(const Sink& done, std::vector<Undelivered>& left) {
        std::unique_lock lock(m_mutex);
        HandOver(lock, done);
        if (m_running) left.push_back(*m_running);
        for (const DeliveryJob& job : m_jobs) left.push_back({job.kind, job.camera});
        m_jobs.clear();
        m_thread.request_stop();
    }

private:
    void HandOver(std::unique_lock<std::mutex>& lock, const Sink& done) {
        while (!m_drained.empty()) {
            DeliveryResult result = std::move(m_drained.front());
            m_drained.pop_front();
            lock.unlock();
            if (done) done(std::move(result));
            lock.lock();
        }
    }

    // The count to report now, or 0; takes it. With m_mutex held.
    int TakeDropReport(bool force) {
        // One report per minute of drops, not a line per drop: a stalled server drops many.
        if (m_dropped == 0 || (!force && NowSeconds() < m_firstDrop + kDropReportSeconds)) return 0;
        return std::exchange(m_dropped, 0);
    }

    void Report(int dropped) const {
        if (dropped > 0 && m_dropReport) m_dropReport(m_kind, dropped);
    }

    void Run(std::stop_token stop) {
        for (;;) {
            DeliveryJob job;
            int report = 0;
            {
                std::unique_lock lock(m_mutex);
                report = TakeDropReport(false);
                while (!stop.stop_requested() && m_jobs.empty() && report == 0) {
                    m_wake.wait_for(lock, stop, std::chrono::seconds(1), [&] { return !m_jobs.empty(); });
                    report = TakeDropReport(false);
                }
                if (stop.stop_requested()) return;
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
            DeliveryResult result = RunDelivery(job, m_connectMs, m_replyMs, stop);
            std::unique_lock lock(m_mutex);
            m_running.reset();
            if (stop.stop_requested()) continue;
            if (m_draining) {
                m_drained.push_back(std::move(result));
                m_progress.notify_all();
                continue;
            }
            lock.unlock();
            if (m_sink) m_sink(std::move(result));
        }
    }

    const DeliveryJob::Kind m_kind;
    const Sink& m_sink;
    const DropReport& m_dropReport;
    const std::atomic<int>& m_connectMs;
    const std::atomic<int>& m_replyMs;
    int m_dropped = 0;        // dropped and not reported yet
    int64_t m_firstDrop = 0;  // of those
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_progress;  // a drained result, or the queue ran dry
    std::deque<DeliveryJob> m_jobs;
    std::deque<DeliveryResult> m_drained;  // results while draining, for the drainer
    bool m_draining = false;
    std::optional<Undelivered> m_running;  // the job being carried out
    // Last: starts once the rest is built. Its stop ends the lane.
    std::jthread m_thread;
};

DeliveryWorker::DeliveryWorker(Sink sink, DropReport dropReport)
    : m_sink(std::move(sink)),
      m_dropReport(std::move(dropReport)),
      m_mail(std::make_unique<Lane>(DeliveryJob::Mail, "alerts: mail", m_sink, m_dropReport, m_connectMs,
                                    m_replyMs)),
      m_ftp(std::make_unique<Lane>(DeliveryJob::Ftp, "alerts: ftp", m_sink, m_dropReport, m_connectMs,
                                   m_replyMs)) {}

DeliveryWorker::~DeliveryWorker() {
    // Both let go at once, so neither waits for the other's server.
    m_mail->RequestStop();
    m_ftp->RequestStop();
    m_mail.reset();
    m_ftp.reset();
}

DeliveryWorker::Lane& DeliveryWorker::LaneOf(DeliveryJob::Kind kind) {
    return kind == DeliveryJob::Mail ? *m_mail : *m_ftp;
}

void DeliveryWorker::Submit(DeliveryJob job) {
    LaneOf(job.kind).Submit(std::move(job));
}

size_t DeliveryWorker::Waiting(DeliveryJob::Kind kind) {
    return LaneOf(kind).Waiting();
}

void DeliveryWorker::SetTimeouts(int connectMs, int replyMs) {
    m_connectMs = connectMs;
    m_replyMs = replyMs;
}

std::vector<DeliveryWorker::Undelivered> DeliveryWorker::Drain(std::chrono::milliseconds bound,
                                                               const Sink& done) {
    const auto deadline = BootClock::now() + bound;
    m_mail->BeginDrain();
    m_ftp->BeginDrain();
    // Both lanes go on working while either is waited on: one bound covers the two.
    m_mail->Collect(deadline, done);
    m_ftp->Collect(deadline, done);
    std::vector<Undelivered> left;
    m_mail->FinishDrain(done, left);
    m_ftp->FinishDrain(done, left);
    return left;
}
