#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/CameraData.h"
#include "engine/alerts/AlertClip.h"
#include "engine/alerts/DeliveryNotices.h"
#include "engine/alerts/DeliveryWorker.h"

// The boxes the deliveries tell through.
enum class DeliveryBox { Dropped, Failure };

// What the alert deliveries need of their owner, filled once. Called on the UI thread unless said.
struct AlertDeliveriesHost {
    std::function<void(const std::string& line)> log;
    // Runs `work` on the UI thread later; called on a delivery thread.
    std::function<void(std::function<void()> work)> post;
    // Runs `work` on the UI thread: at once when called there, else later. Any thread.
    std::function<void(std::function<void()> work)> postOrRun;
    // Shows a box that holds no window; `closed` runs when the person closed it.
    std::function<void(DeliveryBox box, const std::string& text, std::function<void()> closed)> box;
    // The camera at `cameraIndex` when a slot shows it; null otherwise.
    std::function<const CCameraData*(int cameraIndex)> shownCamera;
    std::function<std::string(int slot)> cameraName;  // empty when the slot shows none
    std::function<std::string()> title;               // the mails' subject names it
    std::function<bool()> exiting;
};

// The files of a finished alert clip and what they are for.
struct ClipFiles {
    std::vector<ClipDelivery> deliveries;
    int cameraIndex = -1;
    CAlertType settings;  // the uploads' (the mail takes the camera's settings when it is queued)
    int slot = 0;
    std::vector<std::string> files;  // the first, then each the recording went on in
    std::string mailLine, ftpLine;   // the success lines, before the file's name
};

// The alert e-mails and uploads: queued for the delivery threads, their results logged on the UI
// thread, failures and drops told through the notices. UI thread unless said.
class AlertDeliveries {
public:
    explicit AlertDeliveries(AlertDeliveriesHost host);
    AlertDeliveries(const AlertDeliveries&) = delete;
    AlertDeliveries& operator=(const AlertDeliveries&) = delete;

    // Queues the alert mail of the camera at `cameraIndex` with `files`: 1 queued, 0 when the camera
    // is not shown by a slot or has no mail server.
    int QueueMail(int cameraIndex, const std::vector<std::string>& files, const std::string& doneLog);
    // Queues the upload of `file` (the `part`-th of its clip): 1 queued, 0 for a bad slot or no file.
    int QueueFtp(const CAlertType& settings, int slot, const std::string& file, const std::string& doneLog,
                 int part = 0);
    // One mail carrying every file, whose line names the last (the one the recording ended in), and
    // one upload for each file.
    void DeliverClip(const ClipFiles& clip);
    // The settings pages' tests: `then` gets the result on the UI thread.
    void TestMail(const CAlertType& settings, const std::string& file,
                  std::function<void(const DeliveryResult&)> then);
    void TestFtp(const CAlertType& settings, int slot, const std::string& file,
                 std::function<void(const DeliveryResult&)> then);

    // A delivery's result on the UI thread: its lines, the notices, its `then`.
    void Done(const DeliveryResult& result);
    // Alert deliveries of `kind` the full queue dropped: one line, and a box the first time a run.
    void Dropped(DeliveryJob::Kind kind, int dropped);
    // Exit: the queued deliveries get a bounded time; each one left is logged as dropped. Whether
    // anything was logged.
    bool Finish(std::chrono::milliseconds bound = kDrainLimit);

    void SetTimeouts(int connectMs, int replyMs) { m_worker.SetTimeouts(connectMs, replyMs); }
    // Test seam: where the jobs go instead of the delivery threads.
    void SetSubmit(std::function<void(DeliveryJob)> submit) { m_submit = std::move(submit); }

    // A stalled server holds the exit no longer.
    static constexpr std::chrono::seconds kDrainLimit{5};

private:
    void Submit(DeliveryJob job);
    void LogResult(const DeliveryResult& result);
    void ShowFailure(const DeliveryResult& result);

    AlertDeliveriesHost m_host;
    DeliveryNotices m_notices;
    std::function<void(DeliveryJob)> m_submit;
    // Last: its threads post to the members above.
    DeliveryWorker m_worker;
};
