/*
 * Turns alert mails, uploads and settings tests into jobs for a background worker and brings their
 * results back to the UI thread. A job carries copies of the settings and texts it needs, so it
 * does not depend on the camera once queued. Results pass through Done, which logs, updates the
 * notices, may show a box and then answers the caller. At exit Finish takes over that role: it
 * drains the worker for a bounded time and only logs.
 */
#include "engine/alerts/AlertDeliveries.h"

#include "core/DisplaySlots.h"

// Results are posted to the UI thread before they touch the log or the notices. Both callbacks
// capture this, so the object must outlive the work it has posted.
AlertDeliveries::AlertDeliveries(AlertDeliveriesHost host)
    : m_host(std::move(host)),
      m_worker([this](DeliveryResult r) { m_host.post([this, r = std::move(r)] { Done(r); }); },
               [this](DeliveryJob::Kind kind, int dropped) {
                   // A job can be dropped while Submit runs on the UI thread as well as elsewhere,
                   // so this handler may run at once instead of being queued.
                   m_host.postOrRun([this, kind, dropped] { Dropped(kind, dropped); });
               }) {}

void AlertDeliveries::Submit(DeliveryJob job) {
    if (m_submit)
        m_submit(std::move(job));
    else
        m_worker.Submit(std::move(job));
}

int AlertDeliveries::QueueMail(int cameraIndex, const std::vector<std::string>& files,
                               const std::string& doneLog) {
    const CCameraData* camera = m_host.shownCamera(cameraIndex);
    if (!camera || camera->m_alertType.m_strSmtpServer.empty()) return 0;
    DeliveryJob job;
    job.kind = DeliveryJob::Mail;
    job.settings = camera->m_alertType;
    // The mail is built now from the settings of this moment; a later change to the camera does
    // not alter a queued mail.
    job.mail = BuildAlertMail(camera->m_alertType, m_host.title(), files);
    job.doneLog = doneLog;
    job.camera = camera->m_strName;
    Submit(std::move(job));
    return 1;
}

int AlertDeliveries::QueueFtp(const CAlertType& settings, int slot, const std::string& file,
                              const std::string& doneLog, int part) {
    if (!IsSlot(slot) || file.empty()) return 0;
    DeliveryJob job;
    job.kind = DeliveryJob::Ftp;
    job.settings = settings;
    job.file = file;
    job.slot = slot;
    job.part = part;
    job.doneLog = doneLog;
    job.camera = m_host.cameraName(slot);
    Submit(std::move(job));
    return 1;
}

void AlertDeliveries::DeliverClip(const ClipFiles& clip) {
    // This also protects the back() below, which needs at least one file.
    if (clip.files.empty()) return;
    // Video needs no sending, so it matches neither branch. With Email and Ftp asked for and three
    // files, one mail and three uploads are queued, the uploads as parts 0, 1 and 2.
    for (ClipDelivery delivery : clip.deliveries) {
        if (delivery == ClipDelivery::Email)
            QueueMail(clip.cameraIndex, clip.files, clip.mailLine + clip.files.back());
        if (delivery == ClipDelivery::Ftp)
            for (size_t part = 0; part < clip.files.size(); ++part)
                QueueFtp(clip.settings, clip.slot, clip.files[part], clip.ftpLine + clip.files[part],
                         static_cast<int>(part));
    }
}

// The job names no camera and has no success line; the caller learns the outcome through `then`.
void AlertDeliveries::TestMail(const CAlertType& settings, const std::string& file,
                               std::function<void(const DeliveryResult&)> then) {
    DeliveryJob job;
    job.kind = DeliveryJob::Mail;
    job.test = true;
    job.settings = settings;
    job.mail = BuildAlertMail(settings, m_host.title(), {file});
    job.then = std::move(then);
    Submit(std::move(job));
}

void AlertDeliveries::TestFtp(const CAlertType& settings, int slot, const std::string& file,
                              std::function<void(const DeliveryResult&)> then) {
    DeliveryJob job;
    job.kind = DeliveryJob::Ftp;
    job.settings = settings;
    job.file = file;
    job.slot = slot;
    job.then = std::move(then);
    Submit(std::move(job));
}

// A delivered alert can write two lines, its own success line and the general outcome; a failed
// one writes just the outcome. A result without a camera name gets no outcome line.
void AlertDeliveries::LogResult(const DeliveryResult& result) {
    if (result.result == 1 && !result.doneLog.empty()) m_host.log(result.doneLog);
    // Every alert delivery ends in a line of its own, refused ones included.
    if (!result.camera.empty())
        m_host.log(std::string("Alert service - ") + (result.mail ? "Email" : "FTP") +
                   " delivery for the camera - " + result.camera +
                   (result.result == 1 ? " successfully." : " failed."));
}

void AlertDeliveries::Done(const DeliveryResult& result) {
    LogResult(result);
    if (result.result == 1) m_notices.Succeeded(result);
    if (!result.boxText.empty()) ShowFailure(result);
    // Runs last, when the log and the notices already reflect this result.
    if (result.then) result.then(result);
}

void AlertDeliveries::ShowFailure(const DeliveryResult& result) {
    // A server that stays down fails every alert: the failures are in the log, the box tells once
    // and holds no window, so the program goes on answering.
    const std::string& text = result.boxText;
    // The notices decide whether this text may be shown now; when they refuse, no box opens. The
    // close handler keeps its own copy of the text, as the result is gone by the time the box
    // closes.
    if (!m_notices.ShowFailure(text, result)) return;
    m_host.box(DeliveryBox::Failure, text, [this, text] { m_notices.FailureClosed(text); });
}

void AlertDeliveries::Dropped(DeliveryJob::Kind kind, int dropped) {
    m_host.log("Alert service - Deliveries dropped because the queue is full: " + std::to_string(dropped));
    // Once a run, holding no window; at exit the log alone tells, as the windows are going.
    if (!m_host.exiting() && m_notices.ShowDropped())
        m_host.box(DeliveryBox::Dropped, DroppedDeliveriesText(kind), {});
}

bool AlertDeliveries::Finish(std::chrono::milliseconds bound) {
    bool logged = false;
    // The callback refers to a local flag, so it must not be called after Drain returns.
    const auto left = m_worker.Drain(bound, [this, &logged](const DeliveryResult& result) {
        LogResult(result);  // no box and no page to answer: the windows are going
        logged = true;
    });
    // Jobs that did not finish in time are told apart by their camera name: an empty one is logged
    // as a test, any other as an alert of that camera.
    for (const DeliveryWorker::Undelivered& job : left) {
        const std::string kind = job.kind == DeliveryJob::Mail ? "Email" : "FTP";
        m_host.log(job.camera.empty() ? "Test service - " + kind + " delivery dropped at exit."
                                      : "Alert service - " + kind + " delivery for the camera - " +
                                            job.camera + " dropped at exit.");
        logged = true;
    }
    return logged;
}
