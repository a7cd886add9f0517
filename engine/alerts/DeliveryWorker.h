#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/alerts/Delivery.h"

// The delivery thread ("alerts: delivery"): carries out e-mail and FTP jobs one at a time, so the
// UI thread never waits on a mail or FTP server. Each result goes to the sink on this thread; the
// owner posts it on to the UI thread.
class DeliveryWorker {
public:
    using Sink = std::function<void(DeliveryResult)>;
    // Told how many alert deliveries the full queue dropped since it last told: a minute
    // (NowSeconds) after the first of them, on a submitting thread or the delivery thread, whichever
    // comes first, and at the drain.
    using DropReport = std::function<void(int dropped)>;
    // Alert deliveries waiting at most; a settings page's test is never dropped.
    static constexpr size_t kMaxWaiting = 32;
    static constexpr int64_t kDropReportSeconds = 60;

    explicit DeliveryWorker(Sink sink, DropReport dropReport = {});
    // Stops: the job in progress is abandoned at once (its connection closed unanswered, its
    // result going nowhere), queued jobs are dropped; joins the thread.
    ~DeliveryWorker();
    DeliveryWorker(const DeliveryWorker&) = delete;
    DeliveryWorker& operator=(const DeliveryWorker&) = delete;

    // Queues a job; any thread. With kMaxWaiting alert deliveries waiting, the oldest is dropped.
    void Submit(DeliveryJob job);
    // Alert deliveries waiting now; any thread.
    size_t Waiting();
    // Milliseconds for the jobs that start afterwards: connect, and silence on a reply.
    void SetTimeouts(int connectMs, int replyMs);

    // A delivery that never reached its server.
    struct Undelivered {
        DeliveryJob::Kind kind;
        std::string camera;  // empty for a settings page's test
    };
    // For the exit: carries out the queued jobs for up to `bound`, handing each result to `done`
    // on the calling thread instead of the sink, then takes no more jobs. Returns the jobs left
    // undelivered: those never started and the one still running (abandoned at once, its result
    // going nowhere). Drops not yet reported are reported first. Called once, on the owner's thread.
    std::vector<Undelivered> Drain(std::chrono::milliseconds bound, const Sink& done);

private:
    void Run();
    // The count to report now, or 0; takes it. With m_mutex held.
    int TakeDropReport(bool force);
    void Report(int dropped) const;

    Sink m_sink;
    DropReport m_dropReport;
    int m_dropped = 0;        // dropped and not reported yet
    int64_t m_firstDrop = 0;  // of those
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_progress;  // a drained result, or the queue ran dry
    std::deque<DeliveryJob> m_jobs;
    std::deque<DeliveryResult> m_drained;  // results while draining, for the drainer
    bool m_draining = false;
    std::optional<Undelivered> m_running;  // the job being carried out
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connectMs{10000}, m_replyMs{60000};
    std::thread m_thread;  // last: starts once the rest is built
};
