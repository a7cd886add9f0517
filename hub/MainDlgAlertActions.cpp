// The alert actions: sound, snapshot, URL, program, e-mail, FTP and clips, the settings pages' tests
// of them, and what the alert deliveries read of the hub and tell it.
#include <algorithm>

#include "engine/alerts/AlertDeliveries.h"
#include "engine/recording/RecordPurpose.h"
#include "engine/snapshot/Snapshot.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"
#include "platform/app/Shell.h"
#include "platform/app/StringTable.h"

AlertDeliveriesHost AlertDeliveriesHostOf(CMainDlg& hub) {
    AlertDeliveriesHost h;
    CMainDlg* d = &hub;
    h.log = [d](const std::string& line) { d->AddLog(line); };
    h.post = [d](std::function<void()> work) { d->m_posted.Post(std::move(work)); };
    // At once on the UI thread (the exit's drain), else posted to it.
    h.postOrRun = [d](std::function<void()> work) { d->m_posted.PostOrRun(std::move(work)); };
    h.box = [d](DeliveryBox box, const std::string& text, std::function<void()> closed) {
        if (box == DeliveryBox::Dropped) return ShowNotice(kHubBoxTitle, text, MsgIcon::Warning, {});
        // The mail client's own boxes carry the program's title.
        ShowNotice("kelvane", text, MsgIcon::Information, [hub = QPointer<CMainDlg>(d), closed] {
            if (hub) closed();
        });
    };
    h.shownCamera = [d](int cameraIndex) -> const CCameraData* {
        const auto& cameras = d->m_store.m_sysData.m_cameras;
        if (cameraIndex < 0 || cameraIndex >= static_cast<int>(cameras.size())) return nullptr;
        // Only a camera that a slot shows sends mail.
        if (std::find(std::begin(d->m_state.slotCamera), std::end(d->m_state.slotCamera), cameraIndex) ==
            std::end(d->m_state.slotCamera))
            return nullptr;
        return &cameras[static_cast<size_t>(cameraIndex)];
    };
    h.cameraName = [d](int s) { return d->CameraNameOfSlot(s); };
    h.title = [] { return LoadStringResource(IDS_PRODUCT_TITLE); };
    h.exiting = [d] { return d->m_exit.Exiting(); };
    return h;
}

int CMainDlg::PlayAlertSound(int index, const std::string& file) {
    return m_alertEngine.PlaySound(index, file);
}

int CMainDlg::TakeAlertSnapshot(int slot, const std::string& folder) {
    if (!IsSlot(slot)) return 0;
    const std::string lead = "Alert service - Snap the shot to the file:";
    std::string& last = m_slotSnapshotFileName[static_cast<size_t>(slot)];
    if (m_diskGuard.SnapshotBelowMinimum(m_store.m_sysData.m_general)) {
        // Refused as a snapshot by hand is; a delivery must not take the older picture for this one.
        last.clear();
        AddLog(lead + SnapshotFilePath(slot, m_store.m_sysData.m_general, folder, NowSeconds()) + " failed");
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

int CMainDlg::RecordAlertVideo(int slot, const std::string& purpose) {
    return m_alertEngine.RecordVideo(slot, purpose, NowSeconds());
}

int CMainDlg::SendAlertEmail(int slot, const std::string& purpose) {
    return m_alertEngine.SendEmail(slot, purpose, NowSeconds());
}

int CMainDlg::UploadAlertFtp(int slot, const std::string& purpose) {
    return m_alertEngine.UploadFtp(slot, purpose, NowSeconds());
}

void CMainDlg::TestEmailService(const CAlertType& settings, int slot, const std::string& folder,
                                TestDone done) {
    if (!CameraOfSlot(slot)) return done(0, std::string());
    if (settings.m_nAttachType == 1) {
        // No mail: a recording the user stops, whose file the next mail would carry. A recording
        // that runs already is that recording: a fresh name would stamp it with a file that never
        // exists and move the seconds merged in front of it.
        CRecorder& recorder = m_recording.Recorder();
        const bool running = recorder.Current(RecordPurpose::Manual, slot) != 0;
        const int started = running ? 1 : StartManualRecording(slot);
        const std::string file = running ? recorder.Writer(RecordPurpose::Manual, slot).GetFileName()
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
    m_alertDeliveries.TestMail(settings, file, [done](const DeliveryResult& r) { done(r.result, r.text); });
}

void CMainDlg::TestFtpService(const CAlertType& settings, int slot, const std::string& folder,
                              TestDone done) {
    if (!CameraOfSlot(slot)) return done(0, std::string());
    if (settings.m_nFtpFileType == 1) {
        // A scheduler clip, uploaded with the camera's stored settings when it ends, alerts on or off.
        m_alertEngine.StartClip(slot, "scheduler", ClipDelivery::Ftp, NowSeconds());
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
    m_alertDeliveries.TestFtp(settings, slot, file,
                              [this, done, ok = text + file + " successfully."](const DeliveryResult& r) {
                                  if (r.result != 1) return done(0, r.text);
                                  AddLog(ok);
                                  done(1, ok);
                              });
}
