// The alert engine's commands and ticks, forwarded to the engine, and what the engine reads of the
// hub and tells it.
#include "core/AppPath.h"
#include "engine/alerts/AlertEngine.h"
#include "engine/recording/RecordPurpose.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"

// Gives the alert engine its view of the hub: a set of callbacks that read slots, frames and
// settings, fire actions, record clips and set timers. The message handlers below go the other
// way, from the hub into m_alertEngine. Each callback that needs the hub holds a bare pointer to
// it, so the hub must outlive every use of them. A clip passes through startRecording and then
// endRecording or dropRecording, which keep the recorder, the purpose's slot flag and the pending
// merge in step. The engine learns whether a slot's alerts are on from m_state.slotAlertOn, which
// the start and stop handlers change.
AlertEngineHost AlertEngineHostOf(CMainDlg& hub) {
    AlertEngineHost h;
    CMainDlg* d = &hub;
    h.camera = [d](int s) { return d->CameraOfSlot(s); };
    // An out-of-range slot gives -1, negative like the entry of a slot without a camera, so one
    // test covers both.
    h.cameraIndex = [d](int s) { return IsSlot(s) ? d->m_state.slotCamera[s] : -1; };
    h.servicesOn = [d](int s) { return IsSlot(s) && d->m_state.slotAlertOn[s] == 1; };
    h.device = [d](int s) { return d->DeviceIndexOfSlot(s); };
    // The device must be a valid index: nothing checks it here, and a negative one would turn into
    // a huge size_t.
    h.latestFrame = [d](int device) { return d->m_deviceFrames[static_cast<size_t>(device)].LatestShared(); };
    h.periodOrigin = [d] { return d->m_store.m_sysData.m_timePeriodStart; };
    h.remoteMonitorEnabled = [d] { return d->m_store.m_sysData.m_remoteMonitor.m_bEnabled == 1; };
    h.log = [d](const std::string& line) { d->AddLog(line); };
    // With a slot other than -1, OpenAlertUrl and RunAlertProgram read the URL, program and
    // parameters from the camera's stored alert settings and ignore the strings passed. The
    // results are dropped here, so a failed action shows in the log and not to the engine.
    h.fire = [d](AlertAction action, int s, const std::string& purpose) {
        switch (action) {
            case AlertAction::Snapshot:
                return void(d->TakeAlertSnapshot(s, std::string()));
            case AlertAction::Ftp:
                return void(d->UploadAlertFtp(s, purpose));
            case AlertAction::Url:
                return void(d->OpenAlertUrl(s));
            case AlertAction::Sound:
                return void(d->PlayAlertSound(s, std::string()));
            case AlertAction::Run:
                return void(d->RunAlertProgram(s, std::string(), std::string()));
            case AlertAction::Email:
                return void(d->SendAlertEmail(s, purpose));
            case AlertAction::Video:
                return void(d->RecordAlertVideo(s, purpose));
        }
    };
    h.ticking = [d] { return d->m_timers.IsSet(IDT_MOTION); };
    h.startTicks = [d] {
        // Each timer is set only if it is not set yet, so a repeated start changes nothing. Motion
        // runs at 100 ms and the hold at 1000 ms, about ten motion ticks to one hold tick.
        if (!d->m_timers.IsSet(IDT_MOTION)) d->m_timers.SetPosting(IDT_MOTION, 100, UWM_MOTION_TICK);
        if (!d->m_timers.IsSet(IDT_ALERT_HOLD))
            d->m_timers.SetPosting(IDT_ALERT_HOLD, 1000, UWM_ALERT_HOLD_TICK);
    };
    h.stopTicks = [d] {
        d->m_timers.Kill(IDT_MOTION);
        d->m_timers.Kill(IDT_ALERT_HOLD);
    };
    h.startRecording = [d](RecordPurpose purpose, int s) {
        ClipRecording r;
        r.name = d->m_recording.MakeName(s, purpose);
        // Stored before the start is tried, so after a refusal videoFileName still returns the
        // name of the clip that was not made.
        d->m_slotVideoFileName[static_cast<size_t>(s)] = r.name;
        // Below the minimum free space a clip is refused as a manual recording is, not cut to a frame
        // by the disk guard.
        if (d->m_diskGuard.RefuseRecording(d->m_store.m_sysData.m_general) ||
            d->StartAlertRecording(PurposeKey(purpose), s, d->m_state.slotCamera[s], r.name) != 1) {
            // Without a clip there is nothing to merge cached seconds into, so the slot's pending
            // merge is cancelled. The caller gets the name back but must go by started, which is
            // set further down only.
            d->m_slotMergePending[static_cast<size_t>(s)] = 0;
            return r;
        }
        r.started = true;
        r.files = d->m_recording.Runs().Files(purpose, s);
        d->m_recording.Flags(purpose)[s] = 1;
        // The disk guard's ticks are needed only while the minimum free space setting is on. One
        // timer serves all recordings, so a second clip finds it set and leaves it alone.
        if (d->m_store.m_sysData.m_general.m_bVideoMinFree == 1 && !d->m_timers.IsSet(IDT_DISK_SPACE))
            d->m_timers.SetPosting(IDT_DISK_SPACE, 33, UWM_DISK_SPACE_TICK);
        return r;
    };
    // Returns the close of the clip's file, for afterClose or logAfter to wait on, or null if
    // nothing was recording. The flag is cleared either way, so a slot whose recorder has already
    // stopped does not stay marked as recording.
    h.endRecording = [d](RecordPurpose purpose, int s, bool merge) {
        std::shared_ptr<const FileClose> closing;
        CRecorder& recorder = d->m_recording.Recorder();
        if (recorder.Current(purpose, s) != 0) {
            closing = recorder.End(purpose, s);
            // The writer's file name is read after End, so it must remain readable until the next
            // recording of this purpose and slot takes the writer over.
            if (merge)
                d->m_cache.MergeAlertClip(purpose, s, recorder.Writer(purpose, s).GetFileName(), closing);
        }
        d->m_recording.Flags(purpose)[s] = 0;
        return closing;
    };
    // Unlike endRecording this hands back no close, so the caller has nothing to wait for or to
    // deliver.
    h.dropRecording = [d](RecordPurpose purpose, int s) {
        d->m_recording.Recorder().End(purpose, s);
        d->m_recording.Flags(purpose)[s] = 0;
        d->m_slotMergePending[static_cast<size_t>(s)] = 0;  // a dropped clip is never merged
    };
    h.mergeSettled = [d](int s) { d->m_cache.UpdateMergePending(s); };
    h.videoFileName = [d](int s) { return d->m_slotVideoFileName[static_cast<size_t>(s)]; };
    h.logAfter = [d](const std::string& camera, std::shared_ptr<const FileClose> after,
                     std::function<std::string(int)> line) {
        d->m_recording.Runs().LogCameraLine(camera, std::move(after), std::move(line));
    };
    h.afterClose = [d](std::shared_ptr<const FileClose> closing, std::function<void(int)> then) {
        d->m_recording.Recorder().AfterClose(closing, std::move(then));
    };
    h.deliver = [d](const ClipFiles& clip) { d->m_alertDeliveries.DeliverClip(clip); };
    h.snapshot = [d](int s) {
        // TakeSnapshot has a statement of its own so that the file name is read after it. As two
        // arguments of make_pair, the order of the two would be unspecified.
        const bool saved = d->TakeSnapshot(s, std::string()) == 1;
        return std::make_pair(saved, d->m_slotSnapshotFileName[static_cast<size_t>(s)]);
    };
    h.mail = [d](int cameraIndex, const std::vector<std::string>& files, const std::string& doneLog) {
        return d->m_alertDeliveries.QueueMail(cameraIndex, files, doneLog);
    };
    h.upload = [d](const CAlertType& settings, int s, const std::string& file, const std::string& doneLog) {
        return d->m_alertDeliveries.QueueFtp(settings, s, file, doneLog);
    };
    // The engine names an event by position. A position that does not fit the current camera list
    // or that camera's events is ignored, so nothing is written out of bounds.
    h.rewriteEntry = [d](int cameraIndex, size_t entry, const std::string& text) {
        auto& cameras = d->m_store.m_sysData.m_cameras;
        if (cameraIndex >= 0 && cameraIndex < static_cast<int>(cameras.size()) &&
            entry < cameras[static_cast<size_t>(cameraIndex)].m_schedulerEvents.size())
            cameras[static_cast<size_t>(cameraIndex)].m_schedulerEvents[entry] = text;
    };
    // The message is sent, not posted, because its answer is the result: 0 is reported as true,
    // anything else as false.
    h.monitor = [d](bool start, int s) {
        return d->SendMessage(start ? UWM_START_MONITOR : UWM_STOP_MONITOR, 0, s) == 0;
    };
    h.refreshView = [d] { d->RefreshCurrentView(); };
    h.defaultSound = [] { return GetAppPath(0) + "sysdata/demosnd.wav"; };
    return h;
}

int64_t CMainDlg::OnStartAlert(uint64_t, int64_t lParam) {
    // A value that is neither a slot nor none is refused. None, or a slot without a camera, passes
    // this test and ends below as a logged failure.
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to alert on", lParam);
    std::string text =
        "Start the alert services for the camera - " + CameraNameOfSlot(static_cast<int>(lParam));
    if (lParam < 0 || !CameraOfSlot(static_cast<int>(lParam))) {
        AddLog(text + " failed.");
        return kHubDone;  // answered like any start; the views read the slot's state
    }
    // Set before the engine is told, because servicesOn reads this flag: an engine that asks
    // during ServicesStarted must already find the slot on.
    m_state.slotAlertOn[lParam] = 1;
    m_alertEngine.ServicesStarted(static_cast<int>(lParam));
    AddLog(text + " successfully.");
    return kHubDone;
}

int64_t CMainDlg::OnStopAlert(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop alerts on", lParam);
    // Stopping a slot whose alerts are not on is refused without a log line, and the engine is not
    // called a second time.
    if (lParam < 0 || m_state.slotAlertOn[lParam] != 1) return kHubRefused;
    const int s = static_cast<int>(lParam);
    const std::string text = "Stop alert services for the camera - " + CameraNameOfSlot(s);
    // Cleared first, so servicesOn already answers false while the engine ends the slot's clips.
    m_state.slotAlertOn[s] = 0;
    m_alertEngine.ServicesStopped(s);  // its clips end undelivered
    AddLog(text + " successfully.");
    return kHubDone;
}

void CMainDlg::StartAlertTimers() {
    m_alertEngine.StartTicks();
}

void CMainDlg::StopAlertTimersIfIdle() {
    m_alertEngine.StopTicksIfIdle();
}

int64_t CMainDlg::OnMotionTick(uint64_t, int64_t) {
    m_alertEngine.MotionTick(NowSeconds());
    return kHubDone;
}

int64_t CMainDlg::OnAlertHoldTick(uint64_t, int64_t) {
    m_alertEngine.HoldTick();
    return kHubDone;
}

// Ends the slot's clip in the Period bank; the scheduler and motion handlers below differ only in
// the bank they name. None is a valid message value but has no clip, so it is refused before
// EndClip.
int64_t CMainDlg::OnEndPeriodVideo(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot whose alert clip ends", lParam);
    if (lParam < 0) return kHubRefused;
    m_alertEngine.EndClip(static_cast<int>(lParam), ClipBank::Period);
    RefreshCurrentView();
    return kHubDone;
}

int64_t CMainDlg::OnEndSchedulerVideo(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot whose alert clip ends", lParam);
    if (lParam < 0) return kHubRefused;
    m_alertEngine.EndClip(static_cast<int>(lParam), ClipBank::Scheduler);
    RefreshCurrentView();
    return kHubDone;
}

int64_t CMainDlg::OnEndMotionVideo(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot whose alert clip ends", lParam);
    if (lParam < 0) return kHubRefused;
    m_alertEngine.EndClip(static_cast<int>(lParam), ClipBank::Motion);
    RefreshCurrentView();
    return kHubDone;
}

void CMainDlg::FirePeriodAlerts(const CCameraData& camera, int slot) {
    m_alertEngine.FirePeriodAlerts(camera, slot, NowSeconds());
}

// The camera's index goes along with its slot because rewriteEntry finds an event by camera index
// and entry, not by slot.
void CMainDlg::FireSchedulerEvents(const CCameraData& camera, int slot, int cameraIndex) {
    m_alertEngine.FireSchedulerEvents(camera, slot, cameraIndex, NowSeconds());
}
