// The alert actions: sound, snapshot, URL, program, e-mail, FTP and clips, and the results of the
// deliveries coming back from the delivery thread.
#include <algorithm>
#include <chrono>
#include <map>

#include "core/AppPath.h"
#include "engine/recording/RecordPurpose.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"
#include "platform/app/Shell.h"

namespace {
// How long the exit waits for the deliveries still queued; a stalled server holds the exit no longer.
constexpr std::chrono::seconds kDeliveryDrainLimit{5};

// The clip bank of a purpose key; none for another key.
std::optional<ClipBank> BankOfPurpose(const std::string& purpose) {
    if (purpose == "period") return ClipBank::Period;
    if (purpose == "scheduler") return ClipBank::Scheduler;
    if (purpose == "motion") return ClipBank::Motion;
    return std::nullopt;
}
}  // namespace

int CMainDlg::PlayAlertSound(int index, const std::string& file) {
    std::string played = file;
    std::string lead = "Test service - ";
    if (index >= 0) {
        const CCameraData* camera = CameraOfSlot(index);
        if (!camera) return 0;
        played = camera->m_alertType.m_nSoundType == 1 ? camera->m_alertType.m_strWavFile : std::string();
        if (camera->m_alertType.m_nSoundType == 1 && played.empty())
            played = GetAppPath(0) + "sysdata/demosnd.wav";
        lead = "Alert service - ";
    }
    const bool ok = played.empty() ? m_sound.PlaySound(MakeTone(200, 300)) : m_sound.PlayWavFile(played);
    if (index != -1) {
        const std::string text =
            played.empty() ? lead + "Play the computer alarm" : lead + "Play the sound file:" + played;
        AddLog(ok ? text : text + " failed.");
    }
    return ok ? 1 : 0;
}

int CMainDlg::TakeAlertSnapshot(int slot, const std::string& folder) {
    if (!IsSlot(slot)) return 0;
    const std::string lead = "Alert service - Snap the shot to the file:";
    std::string& last = m_slotSnapshotFileName[static_cast<size_t>(slot)];
    if (SnapshotDiskBelowMinimum()) {
        // Refused as a snapshot by hand is; a delivery must not take the older picture for this one.
        last.clear();
        AddLog(lead + SnapshotPath(slot, folder) + " failed");
        return 0;
    }
    const int saved = TakeSnapshot(slot, folder);
    AddLog(saved == 1 ? lead + last : lead + last + " failed");
    return saved == 1 ? 1 : 0;
}

int CMainDlg::OpenAlertUrl(int slot, const std::string& testUrl) {
    const CCameraData* camera = slot == -1 ? nullptr : CameraOfSlot(slot);
    const std::string url = slot == -1 ? testUrl : camera ? camera->m_alertType.m_strAlertUrl : std::string();
    const std::string text = "Alert service - Open the url link:" + url;
    if (url.empty() || !OpenWithShell(url)) {
        AddLog(text + " failed");
        return 0;
    }
    AddLog(text);
    return 1;
}

int CMainDlg::RunAlertProgram(int index, const std::string& program, const std::string& parameters) {
    std::string p = program, a = parameters;
    if (index != -1) {
        const CCameraData* camera = CameraOfSlot(index);
        if (!camera) return 0;
        p = camera->m_alertType.m_strRunProgram;
        a = camera->m_alertType.m_strRunParams;
    }
    const std::string text = "Alert service - Run program " + p;
    if (!RunProgram(p, a)) {
        AddLog(text + " failed.");
        return 0;
    }
    AddLog(text);
    return 1;
}

std::string CMainDlg::StartAlertClip(int slot, const std::string& purpose, ClipDelivery delivery) {
    return StartAlertClip(slot, purpose, delivery, NowSeconds());
}

std::string CMainDlg::StartAlertClip(int slot, const std::string& purpose, ClipDelivery delivery,
                                     int64_t since) {
    const auto bank = BankOfPurpose(purpose);
    if (!bank || !CameraOfSlot(slot)) return {};
    AlertClip& clip = m_alerts.bySlot[static_cast<size_t>(slot)].Clip(*bank);
    // A clip already recording is never reopened: it takes on this delivery as well.
    if (clip.Recording()) {
        clip.Add(delivery);
        return clip.FileName();
    }
    const RecordPurpose recordPurpose = *PurposeOfKey(purpose);
    const std::string name = MakeRecordingName(slot, recordPurpose);
    m_slotVideoFileName[static_cast<size_t>(slot)] = name;
    // Below the minimum free space a clip is refused as a manual recording is, not cut to a frame
    // by the disk guard.
    if (RefuseRecordingForDisk() || StartAlertRecording(purpose, slot, m_state.slotCamera[slot], name) != 1) {
        m_slotMergePending[static_cast<size_t>(slot)] = 0;
        return {};
    }
    clip.Begin(delivery, since, name,
               m_recordingFiles[static_cast<size_t>(recordPurpose)][static_cast<size_t>(slot)]);
    RecordingFlags(recordPurpose)[slot] = 1;
    RunAlertTimers();  // the once-a-second step ends the clip
    if (m_store.m_sysData.m_general.m_bVideoMinFree == 1 && !m_timers.IsSet(IDT_DISK_SPACE))
        SetHubTimer(IDT_DISK_SPACE, 33, UWM_DISK_SPACE_TICK);
    return name;
}

void CMainDlg::ResumeAlertClip(const DiskSpaceGuard::Stopped& stopped) {
    // Services stopped meanwhile end their clips for good.
    if (!IsSlot(stopped.slot) || m_state.slotAlertOn[stopped.slot] != 1 || !CameraOfSlot(stopped.slot))
        return;
    std::string name;
    for (ClipDelivery delivery : {ClipDelivery::Video, ClipDelivery::Email, ClipDelivery::Ftp}) {
        if ((stopped.what & (1u << static_cast<unsigned>(delivery))) == 0) continue;
        // The first starts the clip's new file, the others join it.
        name = StartAlertClip(stopped.slot, PurposeKey(stopped.purpose), delivery, stopped.since);
        if (name.empty()) break;
    }
    const std::string text = "Alert service - Start to record the video file ";
    AddLog(name.empty() ? text + m_slotVideoFileName[static_cast<size_t>(stopped.slot)] + " failed."
                        : text + name);
}

int CMainDlg::RecordAlertVideo(int slot, const std::string& purpose) {
    if (!CameraOfSlot(slot)) return 0;
    const std::string name = StartAlertClip(slot, purpose, ClipDelivery::Video);
    if (name.empty()) {
        AddLog("Alert service - Start to record the video file " +
               m_slotVideoFileName[static_cast<size_t>(slot)] + " failed.");
        return 0;
    }
    AddLog("Alert service - Start to record the video file " + name);
    return 1;
}

int CMainDlg::SendAlertEmail(int slot, const std::string& purpose) {
    const CCameraData* camera = CameraOfSlot(slot);
    if (!camera) return 0;
    const int attachType = camera->m_alertType.m_nAttachType;
    if (attachType == 1) {
        const std::string name = StartAlertClip(slot, purpose, ClipDelivery::Email);
        const std::string text = "Alert service - Start to record the video file " +
                                 (name.empty() ? m_slotVideoFileName[static_cast<size_t>(slot)] : name) +
                                 " which will be sent by email after finishing the record";
        AddLog(name.empty() ? text + " failed." : text);
        return 0;
    }
    if (TakeSnapshot(slot, std::string()) != 1) return 0;
    const std::string file = m_slotSnapshotFileName[static_cast<size_t>(slot)];
    const int queued = attachType == 0 ? QueueAlertMail(m_state.slotCamera[slot], {file}, std::string()) : 1;
    AddLog("Alert service - Send the email with the snapshot file " + file);
    return queued;
}

int CMainDlg::UploadAlertFtp(int slot, const std::string& purpose) {
    const CCameraData* camera = CameraOfSlot(slot);
    if (!camera) return 0;
    if (camera->m_alertType.m_nFtpFileType == 1) {
        const std::string name = StartAlertClip(slot, purpose, ClipDelivery::Ftp);
        const std::string text = "Alert service - Start to record the video file " +
                                 (name.empty() ? m_slotVideoFileName[static_cast<size_t>(slot)] : name) +
                                 " which will be upload to the FTP server after finishing the record";
        AddLog(name.empty() ? text + " failed." : text);
        return 0;
    }
    const std::string text = "Alert service - FTP upload : snap shot the file";
    if (TakeSnapshot(slot, std::string()) != 1) {
        AddLog(text + m_slotSnapshotFileName[static_cast<size_t>(slot)] + " failed.");
        return 0;
    }
    if (camera->m_alertType.m_nFtpFileType != 0) return 0;
    const std::string file = m_slotSnapshotFileName[static_cast<size_t>(slot)];
    return QueueFtpUpload(camera->m_alertType, slot, file, text + file);
}

int CMainDlg::QueueAlertMail(int cameraIndex, const std::vector<std::string>& files,
                             const std::string& doneLog) {
    const auto& cameras = m_store.m_sysData.m_cameras;
    if (cameraIndex < 0 || cameraIndex >= static_cast<int>(cameras.size())) return 0;
    // Only a camera that a slot shows sends mail.
    if (std::find(std::begin(m_state.slotCamera), std::end(m_state.slotCamera), cameraIndex) ==
        std::end(m_state.slotCamera))
        return 0;
    const CAlertType& settings = cameras[static_cast<size_t>(cameraIndex)].m_alertType;
    if (settings.m_strSmtpServer.empty()) return 0;
    DeliveryJob job;
    job.kind = DeliveryJob::Mail;
    job.settings = settings;
    job.mail = BuildAlertMail(settings, Title(), files);
    job.doneLog = doneLog;
    job.camera = cameras[static_cast<size_t>(cameraIndex)].m_strName;
    m_delivery.Submit(std::move(job));
    return 1;
}

int CMainDlg::QueueFtpUpload(const CAlertType& settings, int slot, const std::string& file,
                             const std::string& doneLog, int part) {
    if (!IsSlot(slot) || file.empty()) return 0;
    DeliveryJob job;
    job.kind = DeliveryJob::Ftp;
    job.settings = settings;
    job.file = file;
    job.slot = slot;
    job.part = part;
    job.doneLog = doneLog;
    job.camera = CameraOfSlot(slot) ? CameraOfSlot(slot)->m_strName : std::string();
    m_delivery.Submit(std::move(job));
    return 1;
}

void CMainDlg::LogDeliveryResult(const DeliveryResult& result) {
    if (result.result == 1 && !result.doneLog.empty()) AddLog(result.doneLog);
    // Every alert delivery ends in a line of its own, refused ones included.
    if (!result.camera.empty())
        AddLog(std::string("Alert service - ") + (result.mail ? "Email" : "FTP") +
               " delivery for the camera - " + result.camera +
               (result.result == 1 ? " successfully." : " failed."));
}

void CMainDlg::FinishDeliveries() {
    bool logged = false;
    const auto left = m_delivery.Drain(kDeliveryDrainLimit, [this, &logged](const DeliveryResult& result) {
        LogDeliveryResult(result);  // no box and no page to answer: the windows are going
        logged = true;
    });
    for (const DeliveryWorker::Undelivered& job : left) {
        const std::string kind = job.kind == DeliveryJob::Mail ? "Email" : "FTP";
        AddLog(job.camera.empty() ? "Test service - " + kind + " delivery dropped at exit."
                                  : "Alert service - " + kind + " delivery for the camera - " + job.camera +
                                        " dropped at exit.");
        logged = true;
    }
    if (logged && m_store.m_sysData.m_general.m_bNoLogSaveOnExit != 1) SaveLog();
}

void CMainDlg::LogDroppedDeliveries(DeliveryJob::Kind kind, int dropped) {
    AddLog("Alert service - Deliveries dropped because the queue is full: " + std::to_string(dropped));
    // Once a run, holding no window; at exit the log alone tells, as the windows are going.
    if (!m_exit.Exiting() && m_deliveryNotices.ShowDropped())
        ShowNotice(kHubBoxTitle, DroppedDeliveriesText(kind), MsgIcon::Warning, {});
}

void CMainDlg::OnDeliveryDone(const DeliveryResult& result) {
    LogDeliveryResult(result);
    if (result.result == 1) m_deliveryNotices.Succeeded(result);
    if (!result.boxText.empty()) ShowFailureBox(result);
    if (result.then) result.then(result);
}

void CMainDlg::ShowFailureBox(const DeliveryResult& result) {
    // A server that stays down fails every alert: the failures are in the log, the box tells once
    // and holds no window, so the program goes on answering.
    const std::string& text = result.boxText;
    if (!m_deliveryNotices.ShowFailure(text, result)) return;
    // The mail client's own boxes carry the program's title.
    ShowNotice("kelvane", text, MsgIcon::Information, [hub = QPointer<CMainDlg>(this), text] {
        if (hub) hub->m_deliveryNotices.FailureClosed(text);
    });
}

void CMainDlg::TestEmailService(const CAlertType& settings, int slot, const std::string& folder,
                                TestDone done) {
    if (!CameraOfSlot(slot)) return done(0, std::string());
    if (settings.m_nAttachType == 1) {
        // No mail: a recording the user stops, whose file the next mail would carry. A recording
        // that runs already is that recording: a fresh name would stamp it with a file that never
        // exists and move the seconds merged in front of it.
        const bool running = m_recorder.Current(RecordPurpose::Manual, slot) != 0;
        const int started = running ? 1 : StartManualRecording(slot);
        const std::string file = running ? m_recorder.Writer(RecordPurpose::Manual, slot).GetFileName()
                                         : m_slotVideoFileName[static_cast<size_t>(slot)];
        const std::string text = "Test service - Send the email with the video file " + file;
        AddLog(text);
        return done(started, text);
    }
    if (settings.m_nAttachType != 0) return done(1, std::string());
    TakeSnapshot(slot, folder);
    const std::string file = m_slotSnapshotFileName[static_cast<size_t>(slot)];
    AddLog("Test service - Send the email with the snapshot file " + file);
    if (settings.m_strSmtpServer.empty()) return done(0, std::string());
    DeliveryJob job;
    job.kind = DeliveryJob::Mail;
    job.test = true;
    job.settings = settings;
    job.mail = BuildAlertMail(settings, Title(), {file});
    job.then = [done](const DeliveryResult& r) { done(r.result, r.text); };
    m_delivery.Submit(std::move(job));
}

void CMainDlg::TestFtpService(const CAlertType& settings, int slot, const std::string& folder,
                              TestDone done) {
    if (!CameraOfSlot(slot)) return done(0, std::string());
    if (settings.m_nFtpFileType == 1) {
        // A scheduler clip, uploaded with the camera's stored settings when it ends, alerts on or off.
        StartAlertClip(slot, "scheduler", ClipDelivery::Ftp);
        return done(0, std::string());
    }
    if (settings.m_nFtpFileType != 0) return done(0, std::string());
    const std::string text = "Test service - FTP upload : snap shot the file";
    if (TakeSnapshot(slot, folder) != 1) {
        const std::string failed = text + m_slotSnapshotFileName[static_cast<size_t>(slot)] + " failed.";
        AddLog(failed);
        return done(0, failed);
    }
    const std::string file = m_slotSnapshotFileName[static_cast<size_t>(slot)];
    DeliveryJob job;
    job.kind = DeliveryJob::Ftp;
    job.settings = settings;
    job.file = file;
    job.slot = slot;
    job.then = [this, done, ok = text + file + " successfully."](const DeliveryResult& r) {
        if (r.result != 1) return done(0, r.text);
        AddLog(ok);
        done(1, ok);
    };
    m_delivery.Submit(std::move(job));
}

void CMainDlg::DeliverMergedClip(int slot, RecordPurpose purpose) {
    const CCameraData* camera = CameraOfSlot(slot);
    const auto bank = BankOfPurpose(PurposeKey(purpose));
    if (!camera || !bank) return;
    static const std::map<ClipBank, std::pair<const char*, const char*>> kLogs = {
        {ClipBank::Period,
         {"Alert service [Period] - Send the email with the video file ",
          "Alert service [Period] - FTP upload : the video file-"}},
        {ClipBank::Scheduler,
         {"Alert service [Scheduler] - Send the email with the video file ",
          "Alert service [Scheduler] - FTP upload : the video file:"}},
        {ClipBank::Motion,
         {"Alert service [Motion Detection] - Send the email with the video file ",
          "Alert service [Motion Detection] - FTP upload : the video file-"}},
    };
    const AlertClip& clip = m_alerts.bySlot[static_cast<size_t>(slot)].Clip(*bank);
    if (!clip.FinishedFiles()) return;
    const auto& logs = kLogs.at(*bank);
    DeliverClipFiles(clip.FinishedDeliveries(), m_state.slotCamera[slot], camera->m_alertType, slot,
                     clip.FinishedFiles()->Written(), logs.first, logs.second);
}

void CMainDlg::DeliverClipFiles(const std::vector<ClipDelivery>& deliveries, int cameraIndex,
                                const CAlertType& settings, int slot, const std::vector<std::string>& files,
                                const std::string& mailLine, const std::string& ftpLine) {
    for (ClipDelivery delivery : deliveries) {
        if (delivery == ClipDelivery::Email) QueueAlertMail(cameraIndex, files, mailLine + files.back());
        if (delivery == ClipDelivery::Ftp)
            for (size_t part = 0; part < files.size(); ++part)
                QueueFtpUpload(settings, slot, files[part], ftpLine + files[part], static_cast<int>(part));
    }
}
