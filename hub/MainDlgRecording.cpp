// Recording per camera: the starters and stoppers on the UI thread and the record timer whose
// thread writes the frames; m_recordings names, opens and ends them.
#include <chrono>

#include "core/AppPath.h"
#include "engine/capture/CaptureGraph.h"
#include "hub/MainDlg.h"

void CMainDlg::InitRecording() {
    m_recorder.SetFrameReader([this](int device) -> std::shared_ptr<const Frame> {
        if (device < 0 || device >= kMaxCaptureDevices) return nullptr;
        return m_deviceFrames[static_cast<size_t>(device)].LatestShared();
    });
    m_recorder.SetSignalReader([this](int device) -> std::optional<int64_t> {
        if (device < 0 || device >= kMaxCaptureDevices) return std::nullopt;
        return m_deviceFrames[static_cast<size_t>(device)].NoSignalSince();
    });
    for (auto& segments : m_slotCacheSegments)
        segments.SetDeleter([this](const std::string& path) {
            CCacheSegmentList::DeleteFile(path);
            // A segment ended a moment ago may not even be created yet: it goes again once its
            // close has run, unless a new segment of the same name was begun meanwhile.
            if (auto close = m_recorder.Closing(path))
                m_recorder.AfterClose(close, [this, path](int) {
                    if (!m_cache.Listed(path)) CCacheSegmentList::DeleteFile(path);
                });
        });
    for (RecordPurpose p : kRecordPurposes) m_recordings.SetFlags(p, RecordingFlags(p));
    m_recordings.SetMergePending(m_slotMergePending.data());
    Recordings::Host host;
    host.log = [this](const std::string& line) { AddLog(line); };
    host.post = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    host.writerFailed = [this](bool started, const CAviVfwWriter& writer, bool box) {
        m_diskGuard.WriterFailed(started, writer.GetFileName(), writer.DiskError(), box);
    };
    host.waits = [this](const CAviVfwWriter& writer) {
        m_diskGuard.RecordingWaits(writer.GetFileName(), writer.DiskError());
    };
    host.ended = [this](int slot, RecordPurpose purpose, const std::string& file, bool created) {
        if (const auto bank = ClipBankOf(purpose)) {
            // An alert clip that stopped writing is over: the next start opens a new one instead of joining
            // it.
            m_alertEngine.Clip(slot, *bank).Finish(false);
            AddLog(ClipLogPrefix(*bank) + std::string("End recording the video file:") + file + " failed.");
        } else if (purpose == RecordPurpose::Cache) {
            m_cache.SegmentFailed(slot, m_slotCacheSegmentStart[static_cast<size_t>(slot)], created);
        }
    };
    host.cameraName = [this](int slot) { return CameraNameOfSlot(slot); };
    host.refreshView = [this] { RefreshCurrentView(); };
    m_recordings.SetHost(std::move(host));
    m_diskGuard.SetHost(DiskGuardHostOf(*this));
}

int* CMainDlg::RecordingFlags(RecordPurpose purpose) {
    switch (purpose) {
        case RecordPurpose::Manual:
            return m_state.slotRecording;
        case RecordPurpose::Period:
            return m_slotPeriodRecording.data();
        case RecordPurpose::Scheduler:
            return m_slotSchedulerRecording.data();
        case RecordPurpose::Motion:
            return m_slotMotionRecording.data();
        case RecordPurpose::Cache:
            return m_slotCacheRecording.data();
    }
    return m_state.slotRecording;
}

std::string CMainDlg::MakeRecordingName(int slot, RecordPurpose purpose) {
    m_cache.FixWindow(purpose, slot);
    const auto& general = m_store.m_sysData.m_general;
    return m_recordings.MakeName(slot, purpose,
                                 {general.m_strVideoNameFormat, general.m_strVideoFolder, GetAppPath(0)});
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
        m_recordings.LogCameraLine(camera, nullptr, [text](int) { return text + " successfully."; });
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    m_slotMergePending[s] = 0;
    m_recordings.LogCameraLine(camera, nullptr, [text](int) { return text + " failed."; });
    return kHubRefused;
}

int CMainDlg::StartManualRecording(int slot) {
    m_slotVideoFileName[static_cast<size_t>(slot)] = MakeRecordingName(slot, RecordPurpose::Manual);
    return StartRecording(slot);
}

int CMainDlg::StartRecording(int slot) {
    std::string name = m_slotVideoFileName[static_cast<size_t>(slot)];
    if (name.empty()) name = MakeRecordingName(slot, RecordPurpose::Manual);
    if (m_diskGuard.RefuseRecording(m_store.m_sysData.m_general)) return 0;
    const CCameraData* cam = CameraOfSlot(slot);
    if (!cam || OpenRecording(RecordPurpose::Manual, slot, *cam, name) != 1) return 0;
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
    return OpenRecording(*purpose, slot, cam, fileName);
}

int CMainDlg::OpenRecording(RecordPurpose purpose, int slot, const CCameraData& camera,
                            const std::string& fileName) {
    // A running recording keeps its writer and file: reopening would lose what it holds.
    if (m_recorder.Current(purpose, slot) != 0) return 1;
    const int d = camera.m_nDeviceIndex;
    if (camera.m_strType != "webcam" || !IsDeviceIndex(d, m_nDeviceCount)) return 0;
    // The size of the frames the record step takes from the device.
    int width = m_deviceFrames[static_cast<size_t>(d)].Width();
    int height = m_deviceFrames[static_cast<size_t>(d)].Height();
    if (width <= 0 || height <= 0) {
        const CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get();
        if (!capture) return 0;
        width = capture->Width();
        height = capture->Height();
    }

    const auto& general = m_store.m_sysData.m_general;
    Recordings::Start start{
        fileName,
        width,
        height,
        RecordSource{d, camera.m_nViewType,
                     camera.IsEnabledAndAvailable() && m_slotDrawOn[static_cast<size_t>(slot)] == 1, camera},
        VideoNaming{general.m_strVideoNameFormat, general.m_strVideoFolder, GetAppPath(0)},
        general.m_bVideoMinFree == 1 ? int64_t{general.m_nVideoMinFreeMB} * 1024 : 0};
    return m_recordings.Open(purpose, slot, camera, start);
}

void CMainDlg::RefreshRecordSources() {
    m_recordings.RefreshSources([this](int s) {
        const CCameraData* cam = CameraOfSlot(s);
        if (!cam) return RecordSource{};
        return RecordSource{DeviceIndexOfSlot(s), cam->m_nViewType,
                            cam->IsEnabledAndAvailable() && m_slotDrawOn[static_cast<size_t>(s)] == 1, *cam};
    });
}

void CMainDlg::StartRecordTimer() {
    if (!m_recordTimer.IsRunning())
        m_recordTimer.Start("record timer", std::chrono::milliseconds(100),
                            [this] { m_recorder.RecordAllCameras(); });
    m_timers.SetPosting(IDT_RECORD_IDLE, 60000, UWM_RECORD_IDLE_TICK);
}

int64_t CMainDlg::OnRecordTick(uint64_t, int64_t) {
    m_recorder.RecordAllCameras();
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
        m_recordings.LogCameraLine(camera, nullptr, [text](int) { return text + " failed."; });
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    // Stopped short of room on the disk, the recording did not end as asked.
    const bool cut = m_diskGuard.StoppingForSpace();
    // The file is finished off this thread; the line says how once it is.
    const auto closing = m_recorder.End(RecordPurpose::Manual, s);
    const CCameraData* cam = CameraOfSlot(s);
    if (!cam || cam->m_bCacheForButtons != 1) {
        m_cache.UpdateMergePending(s);
        m_recordings.LogCameraLine(camera, closing, [text, cut](int closed) {
            return text + (closed < 0 || cut ? " failed." : " successfully.");
        });
        return kHubDone;
    }
    // The merge waits for the file, and leaves one that could not be finished alone.
    const CAviVfwWriter& writer = m_recorder.Writer(RecordPurpose::Manual, s);
    const int started = m_cache.StartMerge(RecordPurpose::Manual, s, writer.GetFileName(),
                                           m_cache.Window(RecordPurpose::Manual, s), closing);
    m_recordings.LogCameraLine(camera, closing, [text, started, cut](int closed) {
        return closed >= 0 && started == 1 && !cut ? text : text + " failed.";
    });
    return kHubDone;
}
