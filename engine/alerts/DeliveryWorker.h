#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/alerts/Delivery.h"

// The delivery threads: one for e-mail ("alerts: mail") and one for FTP ("alerts: ftp"), each
// carrying out its own queue one job at a time, so the UI thread never waits on a mail or FTP
// server and a server that stalls holds up only deliveries of its own kind. Each result goes to
// the sink on the thread that carried it out; the owner posts it on to the UI thread.
class DeliveryWorker {
public:
    // Called on either delivery thread, both at once when both finish together.
    using Sink = std::function<void(DeliveryResult)>;
    // Told how many alert deliveries one kind's full queue dropped since it last told: a minute
    // (NowSeconds) after the first of them, on a submitting thread or that kind's delivery thread,
    // whichever comes first, and at the drain.
    using DropReport = std::function<void(DeliveryJob::Kind kind, int dropped)>;
    // Alert deliveries of one kind waiting at most; a settings page's test is never dropped.
    static constexpr size_t kMaxWaiting = 32;
    static constexpr int64_t kDropReportSeconds = 60;

    explicit DeliveryWorker(Sink sink, DropReport dropReport = {});
    // Stops: the jobs in progress are abandoned at once (their connections closed unanswered, their
    // results going nowhere), queued jobs are dropped; joins the threads.
    ~DeliveryWorker();
    DeliveryWorker(const DeliveryWorker&) = delete;
    DeliveryWorker& operator=(const DeliveryWorker&) = delete;

    // Queues a job on its kind's queue; any thread. With kMaxWaiting alert deliveries of that kind
    // waiting, the oldest of them is dropped.
    void Submit(DeliveryJob job);
    // Alert deliveries of `kind` waiting now; any thread.
    size_t Waiting(DeliveryJob::Kind kind);
    // Milliseconds for the jobs that start afterwards: connect, and silence on a reply.
    void SetTimeouts(int connectMs, int replyMs);

    // A delivery that never reached its server.
    struct Undelivered {
        DeliveryJob::Kind kind;
        std::string camera;  // empty for a settings page's test
    };
    // For the exit: carries out the queued jobs of both kinds side by side for up to `bound` in all,
    // handing each result to `done` on the calling thread instead of the sink, then takes no more
    // jobs. Returns the jobs left undelivered, mail first: those never started and those still
    // running (abandoned at once, their results going nowhere). Drops not yet reported are reported
    // first. Called once, on the owner's thread.
    std::vector<Undelivered> Drain(std::chrono::milliseconds bound, const Sink& done);

private:
    class Lane;
    Lane& LaneOf(DeliveryJob::Kind kind);

    Sink m_sink;
    DropReport m_dropReport;
    std::atomic<int> m_connectMs{10000}, m_replyMs{60000};
    // Last: their threads use the members above.
    std::unique_ptr<Lane> m_mail;
    std::unique_ptr<Lane> m_ftp;
};
