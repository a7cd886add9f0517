// Recording per camera: the starters and stoppers on the UI thread, the record timer whose thread
// writes the frames, and the reports of recordings that could not write.
#include <algorithm>
#include <chrono>
#include <future>

#include "core/AppPath.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/recording/VideoFileName.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"

namespace {

// Frames a second recordings declare and the record timer writes.
constexpr int kRecordFps = 10;
// How long a start waits for its file to be created before it goes on without knowing.
constexpr std::chrono::milliseconds kStartWait{1000};

}  // namespace

void CMainDlg::InitRecording() {
    m_recorder.SetFrameReader([this](int device) -> std::shared_ptr<const Frame> {
        if (device < 0 || device >= kMaxCaptureDevices) return nullptr;
        return m_deviceFrames[static_cast<size_t>(device)].LatestShared();
    });
    m_recorder.SetSignalReader([this](int device) -> std::optional<int64_t> {
        if (device < 0 || device >= kMaxCaptureDevices) return std::nullopt;
        return m_deviceFrames[static_cast<size_t>(device)].NoSignalSince();
    });
    m_recorder.SetFailureSink([this](int slot, RecordPurpose purpose, uint64_t recording, bool created) {
        // Record thread: the flags, the writers' ends and the buttons belong to the UI thread.
        QMetaObject::invokeMethod(
            this,
            [this, slot, purpose, recording, created] {
                OnRecordingFailed(slot, purpose, recording, created);
            },
            Qt::QueuedConnection);
    });
    for (auto& segments : m_slotCacheSegments)
        segments.SetDeleter([this](const std::string& path) {
            CCacheSegmentList::DeleteFile(path);
            // A segment ended a moment ago may not even be created yet: it goes again once its
            // close has run, unless a new segment of the same name was begun meanwhile.
            if (auto close = m_recorder.Closing(path))
                m_recorder.AfterClose(close, [this, path](int) {
                    if (!CacheSegmentListed(path)) CCacheSegmentList::DeleteFile(path);
                });
        });
    m_recorder.SetClosedSink([this] {
        // Encode worker: the follow-ups of finished files run on the UI thread.
        QMetaObject::invokeMethod(
            this, [this] { m_recorder.RunClosed(); }, Qt::QueuedConnection);
    });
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
    const int64_t now = NowSeconds();
    m_recorder.Writer(purpose, slot).SetNameTime(now);
    const auto& general = m_store.m_sysData.m_general;
    return MakeVideoFileName(slot, PurposeKey(purpose), now,
                             {general.m_strVideoNameFormat, general.m_strVideoFolder, GetAppPath(0)});
}

int64_t CMainDlg::OnStartRecord(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to record", lParam);
    if (lParam < 0) return kHubRefused;
    const int s = static_cast<int>(lParam);
    if (m_state.slotRecording[s] == 1) return kHubDone;  // already recording: keep its writer and file
    const CCameraData* cam = CameraOfSlot(s);
    const std::string text = "Start to record video for the camera:" + CameraNameOfSlot(s);
    if (cam && cam->m_bCacheForButtons == 1) m_slotMergePending[s] = 1;
    if (cam && StartManualRecording(s) == 1) {
        AddLog(text + " successfully.");
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    m_slotMergePending[s] = 0;
    AddLog(text + " failed.");
    return kHubRefused;
}

int CMainDlg::StartManualRecording(int slot) {
    m_slotVideoFileName[static_cast<size_t>(slot)] = MakeRecordingName(slot, RecordPurpose::Manual);
    return StartRecording(slot);
}

int CMainDlg::StartRecording(int slot) {
    std::string name = m_slotVideoFileName[static_cast<size_t>(slot)];
    if (name.empty()) name = MakeRecordingName(slot, RecordPurpose::Manual);
    if (VideoDiskBelowMinimum()) return 0;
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

    CAviVfwWriter& writer = m_recorder.Writer(purpose, slot);
    writer.SetMode(camera.m_bDmoCodec == 1 ? CAviVfwWriter::kModeDmo : CAviVfwWriter::kModeVfw);
    writer.SetFrameRate(kRecordFps);
    writer.SetFrameSize(width, height);
    writer.SetFileName(fileName);
    writer.SetCodec(camera.m_strCodecName, static_cast<uint32_t>(camera.m_fccHandler));
    writer.SetNoticeSink([this](const std::string& line) { AddLog(line); });
    const auto& general = m_store.m_sysData.m_general;
    writer.SetRolloverNamer(
        [naming = VideoNaming{general.m_strVideoNameFormat, general.m_strVideoFolder, GetAppPath(0)}, slot,
         key = std::string(PurposeKey(purpose))] {
            return MakeVideoFileName(slot, key, NowSeconds(), naming);
        });
    m_recorder.SetSource(
        slot, {d, camera.m_nViewType,
               camera.IsEnabledAndAvailable() && m_slotDrawOn[static_cast<size_t>(slot)] == 1, camera});
    // The file is created off this thread, and a failure to create it later comes back as a
    // failed recording. A cache segment (one a second) goes on at once; other starts say how they
    // went when the disk answers in time, and a disk that does not leaves the window free.
    std::shared_future<int> opening;
    m_recorder.OpenAndBegin(purpose, slot, width, height, kRecordFps,
                            purpose == RecordPurpose::Cache ? nullptr : &opening);
    if (opening.valid() && opening.wait_for(kStartWait) == std::future_status::ready && opening.get() != 0) {
        m_recorder.End(purpose, slot);  // nothing was written: its failure report finds it ended
        return 0;
    }
    return 1;
}

void CMainDlg::RefreshRecordSources() {
    for (int s = 0; s < kSlotCount; ++s) {
        const bool recording = std::any_of(kRecordPurposes.begin(), kRecordPurposes.end(),
                                           [&](RecordPurpose p) { return m_recorder.Current(p, s) != 0; });
        if (!recording) continue;
        const CCameraData* cam = CameraOfSlot(s);
        if (!cam) {
            m_recorder.SetSource(s, {});
            continue;
        }
        m_recorder.SetSource(
            s, {DeviceIndexOfSlot(s), cam->m_nViewType,
                cam->IsEnabledAndAvailable() && m_slotDrawOn[static_cast<size_t>(s)] == 1, *cam});
    }
}

void CMainDlg::StartRecordTimer() {
    if (!m_recordTimer.IsRunning())
        m_recordTimer.Start("record timer", std::chrono::milliseconds(100),
                            [this] { m_recorder.RecordAllCameras(); });
    SetHubTimer(IDT_RECORD_IDLE, 60000, UWM_RECORD_IDLE_TICK);
}

int64_t CMainDlg::OnRecordTick(uint64_t, int64_t) {
    m_recorder.RecordAllCameras();
    return kHubDone;
}

int64_t CMainDlg::OnStopRecord(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop recording", lParam);
    if (lParam < 0) return kHubRefused;
    const int s = static_cast<int>(lParam);
    const std::string text = "Stop video recording of the camera - " + CameraNameOfSlot(s);
    if (m_state.slotRecording[s] != 1) {
        AddLog(text + " failed.");
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    // The file is finished off this thread; the line says how once it is.
    const auto closing = m_recorder.End(RecordPurpose::Manual, s);
    const CCameraData* cam = CameraOfSlot(s);
    if (!cam || cam->m_bCacheForButtons != 1) {
        UpdateMergePending(s);
        m_recorder.AfterClose(closing, [this, text](int closed) {
            AddLog(text + (closed < 0 ? " failed." : " successfully."));
        });
        return kHubDone;
    }
    // The merge waits for the file, and leaves one that could not be finished alone.
    const CAviVfwWriter& writer = m_recorder.Writer(RecordPurpose::Manual, s);
    const int started =
        StartMergeThread(RecordPurpose::Manual, s, writer.GetFileName(), writer.GetNameTime(), closing);
    m_recorder.AfterClose(closing, [this, text, started](int closed) {
        AddLog(closed >= 0 && started == 1 ? text : text + " failed.");
    });
    return kHubDone;
}

void CMainDlg::OnRecordingFailed(int slot, RecordPurpose purpose, uint64_t recording, bool created) {
    if (!IsSlot(slot) || m_recorder.Current(purpose, slot) != recording) return;  // ended meanwhile
    // The cache stays on: its next rotation starts a fresh segment.
    if (purpose != RecordPurpose::Cache) RecordingFlags(purpose)[slot] = 0;
    m_recorder.End(purpose, slot);  // the writer closed its file already, with the frames it holds
    if (purpose != RecordPurpose::Cache) m_slotMergePending[static_cast<size_t>(slot)] = 0;
    const std::string file = m_recorder.Writer(purpose, slot).GetFileName();
    if (const auto bank = ClipBankOf(purpose)) {
        // An alert clip that stopped writing is over: the next start opens a new one instead of joining it.
        m_alerts.bySlot[static_cast<size_t>(slot)].Clip(*bank).Finish(false);
        AddLog(ClipLogPrefix(*bank) + std::string("End recording the video file:") + file + " failed.");
    } else if (purpose == RecordPurpose::Cache) {
        CacheFailed(slot, m_slotCacheSegmentStart[static_cast<size_t>(slot)], created);
    } else {
        AddLog("Stop video recording of the camera - " + CameraNameOfSlot(slot) + " failed.");
    }
    RefreshCurrentView();
}
