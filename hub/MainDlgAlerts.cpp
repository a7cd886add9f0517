// The alert engine: the services per slot, the motion tick with its once-a-second clip ends,
// period rule and scheduler, and the hold tick.
#include <algorithm>

#include "core/HelperFunc.h"
#include "engine/alerts/ScheduleEntry.h"
#include "engine/recording/RecordPurpose.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"

namespace {

struct BankInfo {
    ClipBank bank;
    RecordPurpose purpose;
};
// In the order the once-a-second step ends the clips.
constexpr BankInfo kBanks[kClipBankCount] = {
    {ClipBank::Period, RecordPurpose::Period},
    {ClipBank::Scheduler, RecordPurpose::Scheduler},
    {ClipBank::Motion, RecordPurpose::Motion},
};

// Whether the camera has anything the motion tick acts on: a motion or period action (the motion
// upload and the period client are not counted) or scheduler entries.
bool HasTickedAction(const CCameraData& c) {
    return c.m_bMotionSound == 1 || c.m_bMotionVideo == 1 || c.m_bMotionSnap == 1 || c.m_bMotionEmail == 1 ||
           c.m_bMotionRun == 1 || c.m_bMotionUrl == 1 || c.m_bMotionClient == 1 || c.m_bPeriodSound == 1 ||
           c.m_bPeriodVideo == 1 || c.m_bPeriodSnap == 1 || c.m_bPeriodEmail == 1 || c.m_bPeriodRun == 1 ||
           c.m_bPeriodUrl == 1 || c.m_bPeriodFtp == 1 || !c.m_schedulerEvents.empty();
}

// The camera's hour grid allows alerts now (when it is to be checked at all).
bool InAlertHours(const CCameraData& camera) {
    return camera.m_bCheckedHoursOnly != 1 || CHelperFunc::IsAlertHour(camera);
}

}  // namespace

int64_t CMainDlg::OnStartAlert(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to alert on", lParam);
    std::string text =
        "Start the alert services for the camera - " + CameraNameOfSlot(static_cast<int>(lParam));
    if (lParam < 0 || !CameraOfSlot(static_cast<int>(lParam))) {
        AddLog(text + " failed.");
        return kHubDone;  // answered like any start; the views read the slot's state
    }
    m_state.slotAlertOn[lParam] = 1;
    // A restart must not compare with a frame from before it.
    m_alerts.bySlot[static_cast<size_t>(lParam)].firstMotionTick = 1;
    StartAlertTimers();
    AddLog(text + " successfully.");
    return kHubDone;
}

int64_t CMainDlg::OnStopAlert(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop alerts on", lParam);
    if (lParam < 0 || m_state.slotAlertOn[lParam] != 1) return kHubRefused;
    const int s = static_cast<int>(lParam);
    const std::string text = "Stop alert services for the camera - " + CameraNameOfSlot(s);
    m_state.slotAlertOn[s] = 0;
    // The slot's clips end here undelivered, motion first.
    for (ClipBank bank : {ClipBank::Motion, ClipBank::Period, ClipBank::Scheduler}) {
        const BankInfo& info = kBanks[static_cast<size_t>(bank)];
        AlertClip& clip = m_alerts.bySlot[static_cast<size_t>(s)].Clip(bank);
        if (!clip.Recording()) continue;
        m_recorder.End(info.purpose, s);
        clip.Finish(false);
        RecordingFlags(info.purpose)[s] = 0;
        m_slotMergePending[static_cast<size_t>(s)] = 0;  // a dropped clip is never merged
    }
    StopAlertTimersIfIdle();
    AddLog(text + " successfully.");
    return kHubDone;
}

void CMainDlg::StartAlertTimers() {
    if (m_timers.IsSet(IDT_MOTION)) return;
    for (int s = 0; s < kSlotCount; ++s) {
        const CCameraData* cam = CameraOfSlot(s);
        if (cam && m_state.slotAlertOn[s] == 1 && cam->IsEnabledAndAvailable() && HasTickedAction(*cam)) {
            RunAlertTimers();
            return;
        }
    }
}

void CMainDlg::RunAlertTimers() {
    if (!m_timers.IsSet(IDT_MOTION)) SetHubTimer(IDT_MOTION, 100, UWM_MOTION_TICK);
    if (!m_timers.IsSet(IDT_ALERT_HOLD)) SetHubTimer(IDT_ALERT_HOLD, 1000, UWM_ALERT_HOLD_TICK);
}

void CMainDlg::StopAlertTimersIfIdle() {
    for (int s = 0; s < kSlotCount; ++s) {
        if (m_state.slotAlertOn[s] == 1) return;
        // A running alert clip still needs the once-a-second step that ends it.
        for (const AlertClip& clip : m_alerts.bySlot[static_cast<size_t>(s)].clips)
            if (clip.Recording()) return;
    }
    m_timers.Kill(IDT_MOTION);
    m_timers.Kill(IDT_ALERT_HOLD);
}

int64_t CMainDlg::OnMotionTick(uint64_t, int64_t) {
    if (++m_alerts.motionTick >= 10) m_alerts.motionTick = 0;
    for (int s = 0; s < kSlotCount; ++s)
        if (m_state.slotAlertOn[s] == 1) DetectMotion(s);
    if (m_alerts.motionTick != 0) return kHubDone;

    for (int s = 0; s < kSlotCount; ++s) {
        if (!CameraOfSlot(s)) continue;
        EndAlertClips(s);
        const int cameraIndex = m_state.slotCamera[s];
        const CCameraData* listed = CameraOfSlot(s);
        if (!listed || m_state.slotAlertOn[s] != 1) continue;
        const CCameraData camera = *listed;
        if (!InAlertHours(camera) || !camera.IsEnabledAndAvailable()) continue;
        if (camera.m_bSchedulerOn == 1) FireSchedulerEvents(camera, s, cameraIndex);
        if (camera.m_bPeriodAlerts == 1 && CameraOfSlot(s)) FirePeriodAlerts(*CameraOfSlot(s), s);
    }
    StopAlertTimersIfIdle();
    return kHubDone;
}

void CMainDlg::DetectMotion(int s) {
    AlertSlot& slot = m_alerts.bySlot[static_cast<size_t>(s)];
    if (slot.holds.AllHeld()) return;
    const CCameraData* listed = CameraOfSlot(s);
    if (!listed) return;
    if (!InAlertHours(*listed) || !listed->IsEnabledAndAvailable() || listed->m_bMotionAlerts != 1) return;
    // IP cameras get no slot, so every slot's camera is a local device; one without a device has
    // no frames to compare.
    const int d = DeviceIndexOfSlot(s);
    if (d < 0) return;
    // The capture's own frame, read in place: copying a large picture ten times a second per
    // camera costs more than comparing it.
    std::shared_ptr<const Frame> latest = m_deviceFrames[static_cast<size_t>(d)].LatestShared();
    if (!latest || latest->Empty()) return;
    MotionReference& reference = m_alerts.reference[static_cast<size_t>(d)];
    if (slot.firstMotionTick == 1 || !reference.Fits(latest->width, latest->height)) {
        // A reference of another size is replaced by the current picture, not by a black one
        // that would read as motion on the next tick.
        reference.Set(*latest);
        slot.firstMotionTick = 0;
        return;
    }
    const double level = reference.Compare(*latest);
    if (!MotionFires(level, listed->m_nSensitivity)) return;
    // Firing may change the camera list: the actions go by a copy.
    const CCameraData camera = *listed;
    for (AlertAction action : kAlertFiringOrder) {
        const AlertActionInfo& info = InfoOf(action);
        if (slot.holds.IsHeld(action) || camera.*info.motionField != 1) continue;
        slot.holds.Hold(action);
        AddLog("[Motion Detection] " + camera.m_strName + info.logText);
        FireAction(action, s, "motion");
    }
    // The next comparison is made against the picture at the time of the alarm.
    reference.TakeCompared();
}

void CMainDlg::FireAction(AlertAction action, int slot, const char* purpose) {
    switch (action) {
        case AlertAction::Snapshot:
            TakeAlertSnapshot(slot, std::string());
            break;
        case AlertAction::Ftp:
            UploadAlertFtp(slot, purpose);
            break;
        case AlertAction::Url:
            OpenAlertUrl(slot);
            break;
        case AlertAction::Sound:
            PlayAlertSound(slot, std::string());
            break;
        case AlertAction::Run:
            RunAlertProgram(slot, std::string(), std::string());
            break;
        case AlertAction::Email:
            SendAlertEmail(slot, purpose);
            break;
        case AlertAction::Video:
            RecordAlertVideo(slot, purpose);
            break;
    }
}

void CMainDlg::EndAlertClips(int s) {
    for (const BankInfo& info : kBanks) {
        const AlertClip& clip = m_alerts.bySlot[static_cast<size_t>(s)].Clip(info.bank);
        const CCameraData* listed = CameraOfSlot(s);
        if (!listed || !clip.Recording() || !clip.IsLongEnough(listed->m_alertType, NowSeconds())) continue;
        EndAlertClip(s, info.bank);
    }
}

void CMainDlg::EndAlertClip(int s, ClipBank bank) {
    const BankInfo& info = kBanks[static_cast<size_t>(bank)];
    AlertClip& clip = m_alerts.bySlot[static_cast<size_t>(s)].Clip(bank);
    const CCameraData* listed = CameraOfSlot(s);
    std::shared_ptr<const FileClose> closing;
    if (m_recorder.Current(info.purpose, s) != 0) {
        closing = m_recorder.End(info.purpose, s);
        if (listed && clip.Recording()) MergeAlertClip(info.purpose, s, closing);  // cached seconds in front
    }
    RecordingFlags(info.purpose)[s] = 0;
    if (!clip.Recording()) {
        UpdateMergePending(s);
        return;
    }
    if (!listed) {
        clip.Finish(false);  // its camera is gone: nowhere to deliver
        UpdateMergePending(s);
        return;
    }
    const CAlertType settings = listed->m_alertType;
    const int cameraIndex = m_state.slotCamera[s];
    const std::string prefix = ClipLogPrefix(bank);
    const std::vector<ClipDelivery> deliveries = clip.Finish(true);
    const auto files = clip.FinishedFiles();
    // The files are known once the recording is finished: it may have gone on in a new file to the
    // end. The end line names the one it ended in.
    if (std::find(deliveries.begin(), deliveries.end(), ClipDelivery::Video) != deliveries.end())
        LogCameraLine(listed->m_strName, closing, [prefix, files](int) {
            return prefix + "End recording the video file:" + files->Written().back();
        });
    auto send = [this, deliveries, cameraIndex, settings, s, prefix, files](int) {
        DeliverClipFiles(deliveries, cameraIndex, settings, s, files->Written(),
                         prefix + "Send the email with the video file ",
                         prefix + "FTP upload : the video file-");
    };
    if (closing)
        m_recorder.AfterClose(closing, std::move(send));
    else
        send(0);
}

int64_t CMainDlg::EndClipCommand(ClipBank bank, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot whose alert clip ends", lParam);
    if (lParam < 0) return kHubRefused;
    EndAlertClip(static_cast<int>(lParam), bank);
    RefreshCurrentView();
    return kHubDone;
}

int64_t CMainDlg::OnEndPeriodVideo(uint64_t, int64_t lParam) {
    return EndClipCommand(ClipBank::Period, lParam);
}

int64_t CMainDlg::OnEndSchedulerVideo(uint64_t, int64_t lParam) {
    return EndClipCommand(ClipBank::Scheduler, lParam);
}

int64_t CMainDlg::OnEndMotionVideo(uint64_t, int64_t lParam) {
    return EndClipCommand(ClipBank::Motion, lParam);
}

void CMainDlg::FirePeriodAlerts(const CCameraData& listed, int s) {
    if (!IsSlot(s)) return;
    const CCameraData camera = listed;
    if (!IsPeriodDue(camera, NowSeconds(), m_store.m_sysData.m_timePeriodStart,
                     m_alerts.bySlot[static_cast<size_t>(s)].period))
        return;
    for (AlertAction action : kAlertFiringOrder) {
        const AlertActionInfo& info = InfoOf(action);
        if (camera.*info.periodField != 1) continue;
        AddLog("[Period Fire] " + camera.m_strName + info.logText);
        FireAction(action, s, "period");
    }
}

void CMainDlg::FireSchedulerEvents(const CCameraData& listed, int s, int cameraIndex) {
    CCameraData camera = listed;
    const std::string today = CHelperFunc::FormatNowDate();
    const std::string now = CHelperFunc::FormatNowTime();
    const std::string& name = camera.m_strName;
    auto& cameras = m_store.m_sysData.m_cameras;
    for (size_t i = 0; i < camera.m_schedulerEvents.size(); ++i) {
        const ScheduleEntry entry = ScheduleEntry::Parse(camera.m_schedulerEvents[i]);
        if (!entry.IsDue(today, now)) continue;
        // Rewritten before it acts, so an entry fires at most once.
        camera.m_schedulerEvents[i] = entry.Ended();
        if (cameraIndex >= 0 && cameraIndex < static_cast<int>(cameras.size()) &&
            i < cameras[static_cast<size_t>(cameraIndex)].m_schedulerEvents.size())
            cameras[static_cast<size_t>(cameraIndex)].m_schedulerEvents[i] = entry.Ended();

        const std::string& action = entry.action;
        const std::string prefix = "[Scheduler Fire] " + name;
        if (action == "Start Remote Video Monitoring") {
            if (m_store.m_sysData.m_remoteMonitor.m_bEnabled != 1) continue;
            if (SendMessage(UWM_START_MONITOR, 0, s) == 0) {
                RefreshCurrentView();
                AddLog(prefix + "- Starts Remote Video Monitoring");
            } else {
                AddLog(prefix +
                       "- Failed to start Remote Video Monitoring.Because it is disable by Remote Video "
                       "Monitoring "
                       "Setting.");
            }
        } else if (action == "Stop Remote Video Monitoring") {
            if (SendMessage(UWM_STOP_MONITOR, 0, s) == 0) {
                RefreshCurrentView();
                AddLog(prefix + " - Stops Remote Video Monitoring");
            } else {
                AddLog(prefix + " - Failed to stop Remote Video Monitoring");
            }
        } else if (action == "Enable Remote Report") {
            AddLog(prefix + "- Enable remote report services");
        } else if (action == "Disable Remote Report") {
            AddLog(prefix + "- Disable remote report services");
        } else if (action == "Enable Remote Control") {
            AddLog(prefix + "- Enable remote control services");
        } else if (action == "Disable Remote Control") {
            AddLog(prefix + "- Disable remote control services");
        } else if (const auto fired = ActionOfSchedulerName(action)) {
            const std::string lead = *fired == AlertAction::Email ? "[Scheduler fire] " + name : prefix;
            AddLog(lead + InfoOf(*fired).schedulerLogText);
            FireAction(*fired, s, "scheduler");
        }
    }
}

int64_t CMainDlg::OnAlertHoldTick(uint64_t, int64_t) {
    for (int s = 0; s < kSlotCount; ++s) {
        const CCameraData* camera = CameraOfSlot(s);
        if (!camera) continue;
        if (!m_alerts.bySlot[static_cast<size_t>(s)].holds.Tick(*camera)) continue;
        const int d = DeviceIndexOfSlot(s);
        if (d < 0) continue;
        auto latest = m_deviceFrames[static_cast<size_t>(d)].LatestShared();
        if (latest && !latest->Empty()) m_alerts.reference[static_cast<size_t>(d)].Set(*latest);
    }
    return kHubDone;
}
