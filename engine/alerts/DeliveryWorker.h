#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/alerts/Delivery.h"

// The delivery thread ("alerts: delivery"): carries out e-mail and FTP jobs one at a time, so the
// UI thread never waits on a mail or FTP server. Each result goes to the sink on this thread; the
// owner posts it on to the UI thread.
class DeliveryWorker {
public:
    using Sink = std::function<void(DeliveryResult)>;
    explicit DeliveryWorker(Sink sink);
    // Stops: the job in progress ends in its time-outs, queued jobs are dropped; joins the thread.
    ~DeliveryWorker();
    DeliveryWorker(const DeliveryWorker&) = delete;
    DeliveryWorker& operator=(const DeliveryWorker&) = delete;

    // Queues a job; any thread.
    void Submit(DeliveryJob job);
    // Milliseconds for the jobs that start afterwards: connect, and silence on a reply.
    void SetTimeouts(int connectMs, int replyMs);

private:
    void Run();

    Sink m_sink;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<DeliveryJob> m_jobs;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connectMs{10000}, m_replyMs{60000};
    std::thread m_thread;  // last: starts once the rest is built
};
