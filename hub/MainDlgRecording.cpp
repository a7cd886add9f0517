// Recording per camera: the starters and stoppers on the UI thread, and what the recording engine
// reads of the hub and tells it; the engine names, opens and ends the recordings.
#include <optional>
#include <utility>

#include "engine/capture/CaptureGraph.h"
#include "hub/MainDlg.h"

RecordingEngine::Host RecordingEngineHostOf(CMainDlg& hub) {
    CMainDlg* d = &hub;
    RecordingEngine::Host host;
    host.latestFrame = [d](int device) {
        return d->m_deviceFrames[static_cast<size_t>(device)].LatestShared();
    };
    host.noSignalSince = [d](int device) {
        return d->m_deviceFrames[static_cast<size_t>(device)].NoSignalSince();
    };
    host.frameSize = [d](int device) -> std::optional<std::pair<int, int>> {
        const DeviceFrames& frames = d->m_deviceFrames[static_cast<size_t>(device)];
        if (frames.Width() > 0 && frames.Height() > 0) return std::make_pair(frames.Width(), frames.Height());
        const CCaptureGraph* capture = d->m_deviceCapture[static_cast<size_t>(device)].get();
        if (!capture) return std::nullopt;
        return std::make_pair(capture->Width(), capture->Height());
    };
    host.deviceCount = [d] { return d->m_nDeviceCount; };
    host.camera = [d](int slot) { return d->CameraOfSlot(slot); };
    host.device = [d](int slot) { return d->DeviceIndexOfSlot(slot); };
    host.drawn = [d](int slot) { return d->m_slotDrawOn[static_cast<size_t>(slot)] == 1; };
    host.settings = [d]() -> const CGeneralData& { return d->m_store.m_sysData.m_general; };
    host.naming = [d](RecordPurpose purpose, int slot) { d->m_cache.FixWindow(purpose, slot); };
    host.flags[static_cast<size_t>(RecordPurpose::Manual)] = d->m_state.slotRecording;
    host.flags[static_cast<size_t>(RecordPurpose::Period)] = d->m_slotPeriodRecording.data();
    host.flags[static_cast<size_t>(RecordPurpose::Scheduler)] = d->m_slotSchedulerRecording.data();
    host.flags[static_cast<size_t>(RecordPurpose::Motion)] = d->m_slotMotionRecording.data();
    host.flags[static_cast<size_t>(RecordPurpose::Cache)] = d->m_slotCacheRecording.data();
    host.mergePending = d->m_slotMergePending.data();
    Recordings::Host& reports = host.reports;
    reports.log = [d](const std::string& line) { d->AddLog(line); };
    reports.post = [d](std::function<void()> call) { d->m_posted.Post(std::move(call)); };
    reports.writerFailed = [d](bool started, const CAviVfwWriter& writer, bool box) {
        d->m_diskGuard.WriterFailed(started, writer.GetFileName(), writer.DiskError(), box);
    };
    reports.waits = [d](const CAviVfwWriter& writer) {
        d->m_diskGuard.RecordingWaits(writer.GetFileName(), writer.DiskError());
    };
    reports.ended = [d](int slot, RecordPurpose purpose, const std::string& file, bool created) {
        if (const auto bank = ClipBankOf(purpose)) {
            // An alert clip that stopped writing is over: the next start opens a new one instead of joining
            // it.
            d->m_alertEngine.Clip(slot, *bank).Finish(false);
            d->AddLog(ClipLogPrefix(*bank) + std::string("End recording the video file:") + file +
                      " failed.");
        } else if (purpose == RecordPurpose::Cache) {
            d->m_cache.SegmentFailed(slot, d->m_slotCacheSegmentStart[static_cast<size_t>(slot)], created);
        }
    };
    reports.cameraName = [d](int slot) { return d->CameraNameOfSlot(slot); };
    reports.refreshView = [d] { d->RefreshCurrentView(); };
    return host;
}

int64_t CMainDlg::OnStartRecord(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to record", lParam);
    if (lParam < 0) return kHubRefused;
    const int s = static_cast<int>(lParam);
    if (m_state.slotRecording[s] == 1) return kHubDone;  // already recording: keep its writer and file
    const CCameraData* cam = CameraOfSlot(s);
    const std::string camera = CameraNameOfSlot(s);
    const std::string text = "Start to record video for the camera:" + camera;
    if (cam && cam->m_bCacheForButtons == 1) m_slotMergePending[s] = 1;
    if (cam && StartManualRecording(s) == 1) {
        m_recording.Runs().LogCameraLine(camera, nullptr, [text](int) { return text + " successfully."; });
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    m_slotMergePending[s] = 0;
    m_recording.Runs().LogCameraLine(camera, nullptr, [text](int) { return text + " failed."; });
    return kHubRefused;
}

int CMainDlg::StartManualRecording(int slot) {
    m_slotVideoFileName[static_cast<size_t>(slot)] = m_recording.MakeName(slot, RecordPurpose::Manual);
    return StartRecording(slot);
}

int CMainDlg::StartRecording(int slot) {
    std::string name = m_slotVideoFileName[static_cast<size_t>(slot)];
    if (name.empty()) name = m_recording.MakeName(slot, RecordPurpose::Manual);
    if (m_diskGuard.RefuseRecording(m_store.m_sysData.m_general)) return 0;
    const CCameraData* cam = CameraOfSlot(slot);
    if (!cam || m_recording.Open(RecordPurpose::Manual, slot, *cam, name) != 1) return 0;
    m_state.slotRecording[slot] = 1;
    // The free-space tick is the alert actions' to start; while it runs it stops this one too.
    StartRecordTimer();
    return 1;
}

int CMainDlg::StartAlertRecording(const std::string& purposeKey, int slot, int cameraIndex,
                                  const std::string& fileName) {
    const auto purpose = PurposeOfKey(purposeKey);
    const auto& cams = m_store.m_sysData.m_cameras;
    if (!purpose || *purpose == RecordPurpose::Manual || !IsSlot(slot) || cameraIndex < 0 ||
        cameraIndex >= static_cast<int>(cams.size()))
        return 0;
    const CCameraData& cam = cams[static_cast<size_t>(cameraIndex)];
    const bool merge = (*purpose == RecordPurpose::Motion && cam.m_bCacheForMotion == 1) ||
                       (*purpose == RecordPurpose::Period && cam.m_bCacheForPeriod == 1) ||
                       (*purpose == RecordPurpose::Scheduler && cam.m_bCacheForScheduler == 1);
    if (merge) m_slotMergePending[static_cast<size_t>(slot)] = 1;
    StartRecordTimer();
    return m_recording.Open(*purpose, slot, cam, fileName);
}

void CMainDlg::StartRecordTimer() {
    m_recording.StartTimer();
    m_timers.SetPosting(IDT_RECORD_IDLE, 60000, UWM_RECORD_IDLE_TICK);
}

int64_t CMainDlg::OnRecordTick(uint64_t, int64_t) {
    m_recording.Recorder().RecordAllCameras();
    return kHubDone;
}

int64_t CMainDlg::OnStopRecord(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop recording", lParam);
    if (lParam < 0) return kHubRefused;
    const int s = static_cast<int>(lParam);
    m_diskGuard.PersonStopped(s);  // the user's stop holds
    const std::string camera = CameraNameOfSlot(s);
    const std::string text = "Stop video recording of the camera - " + camera;
    if (m_state.slotRecording[s] != 1) {
        m_recording.Runs().LogCameraLine(camera, nullptr, [text](int) { return text + " failed."; });
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    // Stopped short of room on the disk, the recording did not end as asked.
    const bool cut = m_diskGuard.StoppingForSpace();
    // The file is finished off this thread; the line says how once it is.
    const auto closing = m_recording.Recorder().End(RecordPurpose::Manual, s);
    const CCameraData* cam = CameraOfSlot(s);
    if (!cam || cam->m_bCacheForButtons != 1) {
        m_cache.UpdateMergePending(s);
        m_recording.Runs().LogCameraLine(camera, closing, [text, cut](int closed) {
            return text + (closed < 0 || cut ? " failed." : " successfully.");
        });
        return kHubDone;
    }
    // The merge waits for the file, and leaves one that could not be finished alone.
    const CAviVfwWriter& writer = m_recording.Recorder().Writer(RecordPurpose::Manual, s);
    const int started = m_cache.StartMerge(RecordPurpose::Manual, s, writer.GetFileName(),
                                           m_cache.Window(RecordPurpose::Manual, s), closing);
    m_recording.Runs().LogCameraLine(camera, closing, [text, started, cut](int closed) {
        return closed >= 0 && started == 1 && !cut ? text : text + " failed.";
    });
    return kHubDone;
}
