// Recording per camera: the starters and stoppers on the UI thread, the record timer whose thread
// writes the frames, and the reports of recordings that could not write.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include "core/AppPath.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/recording/VideoFileName.h"
#include "hub/MainDlg.h"
#include "hub/UnwritableFolderText.h"
#include "platform/app/Clock.h"
#include "platform/app/DiskSpace.h"
#include "platform/app/FolderWritable.h"
#include "platform/app/MessageBox.h"
#include "platform/app/NewFile.h"

namespace {

// Frames a second recordings declare and the record timer writes.
constexpr int kRecordFps = 10;
// How long the starts of one event-loop turn, together, wait for their files to be created
// before they go on without knowing: sixteen starts on a stalled disk hold the window no longer
// than one.
constexpr BootClock::duration kStartWait = std::chrono::milliseconds(1000);
// Leaving waits for a file as long as its disk makes progress: one that stalls this long, or is
// still unfinished when the files of the wait have had this long in all, is left as it stands.
constexpr std::chrono::milliseconds kExitFileStall{6000};
constexpr std::chrono::milliseconds kExitFilesBound{10000};
// Left of the exit's bound when the files have had theirs: the save, the log and the last steps.
constexpr std::chrono::milliseconds kExitFilesMargin{3000};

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
    m_recorder.SetWaitSink([this](int slot, RecordPurpose purpose, uint64_t recording) {
        // Encode worker: the box is the UI thread's.
        QMetaObject::invokeMethod(
            this, [this, slot, purpose, recording] { OnRecordingWaits(slot, purpose, recording); },
            Qt::QueuedConnection);
    });
    m_recorder.SetGapSink([this](int slot, std::chrono::milliseconds gap) {
        // Record thread: the camera's name is the UI thread's to read.
        QMetaObject::invokeMethod(
            this,
            [this, slot, gap] {
                const std::string camera = CameraNameOfSlot(slot);
                const std::string seconds = std::to_string((gap.count() + 500) / 1000);
                LogCameraLine(camera, nullptr, [camera, seconds](int) {
                    // New text: the steps stopped (the program held, the machine asleep).
                    return "The video recording of the camera - " + camera + " lacks " + seconds +
                           " seconds: the program did not run meanwhile.";
                });
            },
            Qt::QueuedConnection);
    });
}

bool CMainDlg::WaitForOpening(const std::shared_future<int>& opening) {
    if (!m_startWaitResetQueued) {
        m_startWaitResetQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_startWaitSpent = {};
                m_startWaitResetQueued = false;
            },
            Qt::QueuedConnection);
    }
    const auto left = std::max(kStartWait - m_startWaitSpent, BootClock::duration::zero());
    const auto begun = BootClock::now();
    const bool known = opening.wait_for(left) == std::future_status::ready;
    m_startWaitSpent += BootClock::now() - begun;
    return known;
}

void CMainDlg::LogCameraLine(const std::string& camera, std::shared_ptr<const FileClose> after,
                             std::function<std::string(int)> line) {
    m_cameraLines[camera].push_back({after, std::move(line)});
    if (after) m_recorder.AfterClose(after, [this, camera](int) { LogCameraLinesDue(camera); });
    LogCameraLinesDue(camera);
}

void CMainDlg::LogCameraLinesDue(const std::string& camera) {
    const auto it = m_cameraLines.find(camera);
    if (it == m_cameraLines.end()) return;
    auto& lines = it->second;
    while (!lines.empty() && (!lines.front().after || lines.front().after->Done())) {
        AddLog(lines.front().line(lines.front().after ? lines.front().after->Wait() : 0));
        lines.pop_front();
    }
    if (lines.empty()) m_cameraLines.erase(it);
}

bool CMainDlg::FinishEndedRecordings() {
    const CRecorder::StopReport stop =
        m_recorder.FinishEnded(kExitFileStall, ExitDeadline(kExitFilesBound, kExitFilesMargin));
    for (const std::string& file : stop.abandoned)
        // New text: a disk that does not answer does not hold the exit.
        AddLog("The video file " + file + " could not be finished in time; it is left unfinished.");
    return !stop.abandoned.empty();
}

bool CMainDlg::EndRecordingsAtExit() {
    for (RecordPurpose p : kRecordPurposes)
        for (int s = 0; s < kSlotCount; ++s)
            if (m_recorder.Current(p, s) != 0) m_recorder.End(p, s);
    return FinishEndedRecordings();
}

void CMainDlg::ReportRecordingDiskFailure(bool started, const CAviVfwWriter& writer, bool box) {
    const std::string folder = FolderOfFile(writer.GetFileName());
    if (!folder.empty() && ReportFolderWriteFailure(folder)) return;  // its own box tells it
    const int error = writer.DiskError();
    if (error == 0 || !box) return;  // the compressor's failure: the log has it
    ShowDiskStopBox(started, DiskFaultText(folder, error));
}

std::string CMainDlg::DiskFaultText(const std::string& folder, int error) {
    const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    return "the disk of the folder " + folder +
           (full ? " is full" : " cannot be written (" + std::string(std::strerror(error)) + ")");
}

void CMainDlg::ShowDiskStopBox(bool started, const std::string& why) {
    if (m_exit.Exiting() || !m_diskGuard.TakeNotice()) return;
    // New texts; the log has said why already.
    ShowNotice(kHubBoxTitle,
               std::string(started ? "Video recording stopped: " : "Video recording could not start: ") +
                   why + ". Free some space on the disk or check it, then start the recording again.",
               MsgIcon::Warning, {});
}

void CMainDlg::OnRecordingWaits(int slot, RecordPurpose purpose, uint64_t recording) {
    // A recording that ended meanwhile has its own end to tell.
    if (!IsSlot(slot) || m_recorder.Current(purpose, slot) != recording) return;
    const CAviVfwWriter& writer = m_recorder.Writer(purpose, slot);
    const std::string folder = FolderOfFile(writer.GetFileName());
    if (!folder.empty() && ReportFolderWriteFailure(folder)) return;  // its own box tells it
    const int error = writer.DiskError();
    if (error == 0 || m_exit.Exiting() || !m_diskGuard.TakeNotice()) return;
    // New text: the recording goes on by itself, and the log says when.
    ShowNotice(kHubBoxTitle,
               "Video recording waits for its disk: " + DiskFaultText(folder, error) +
                   ". The recording goes on in a new file once the disk takes it again, or stops "
                   "after a minute. Free some space on the disk or check it.",
               MsgIcon::Warning, {});
}

bool CMainDlg::RefuseRecordingForDisk() {
    const CGeneralData& g = m_store.m_sysData.m_general;
    if (g.m_bVideoMinFree != 1) return false;
    const std::string folder = g.m_strVideoFolder.empty() ? "." : g.m_strVideoFolder;
    const int64_t freeKB = CHelperFunc::GetFreeDiskSpaceKB(folder);
    if (freeKB >= int64_t{g.m_nVideoMinFreeMB} * 1024) return false;
    if (freeKB >= 0) {
        ShowDiskStopBox(false, FreeSpaceBelowText());
        return true;
    }
    // The free space of a folder that cannot be read is not low: the folder cannot be made or
    // written, and the person is told so, with what helps.
    const FolderFault fault = WhyNoFreeSpace(folder);
    if (fault.error == 0) return false;
    const std::string text = fault.missing ? UnmadeFolderText(Title(), folder, fault.error)
                                           : UnwritableFolderText(Title(), folder, fault.error);
    if (m_unwritableFoldersLogged.insert(folder).second) AddLog(text);
    if (!m_exit.Exiting() && m_diskGuard.TakeNotice())
        ShowNotice(kHubBoxTitle, "Video recording could not start. " + text, MsgIcon::Warning, {});
    return true;
}

std::string CMainDlg::FreeSpaceBelowText() const {
    const CGeneralData& g = m_store.m_sysData.m_general;
    return "the free space of the folder " + g.m_strVideoFolder + " is less than " +
           std::to_string(g.m_nVideoMinFreeMB) + " MB";
}

bool CMainDlg::RecordingsToStop() const {
    for (int s = 0; s < kSlotCount; ++s)
        if (m_state.slotRecording[s] || m_slotPeriodRecording[static_cast<size_t>(s)] ||
            m_slotSchedulerRecording[static_cast<size_t>(s)] || m_slotMotionRecording[static_cast<size_t>(s)])
            return true;
    return false;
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
    FixCachedWindow(purpose, slot);
    const auto& general = m_store.m_sysData.m_general;
    const std::string name =
        MakeVideoFileName(slot, PurposeKey(purpose), now,
                          {general.m_strVideoNameFormat, general.m_strVideoFolder, GetAppPath(0)});
    if (name.empty()) return name;
    // A name repeats when the clock goes back or two recordings start in one second; a file whose
    // creation is still on its way holds its name as much as one on disk.
    return FirstFreeFileName(name, [this, purpose, slot](const std::string& path) {
        return m_recorder.Closing(path) != nullptr ||
               (m_recorder.Current(purpose, slot) != 0 &&
                m_recorder.Writer(purpose, slot).GetFileName() == path);
    });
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
        LogCameraLine(camera, nullptr, [text](int) { return text + " successfully."; });
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    m_slotMergePending[s] = 0;
    LogCameraLine(camera, nullptr, [text](int) { return text + " failed."; });
    return kHubRefused;
}

int CMainDlg::StartManualRecording(int slot) {
    m_slotVideoFileName[static_cast<size_t>(slot)] = MakeRecordingName(slot, RecordPurpose::Manual);
    return StartRecording(slot);
}

int CMainDlg::StartRecording(int slot) {
    std::string name = m_slotVideoFileName[static_cast<size_t>(slot)];
    if (name.empty()) name = MakeRecordingName(slot, RecordPurpose::Manual);
    if (RefuseRecordingForDisk()) return 0;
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
    auto files = std::make_shared<RecordingFiles>(fileName);
    m_recordingFiles[static_cast<size_t>(purpose)][static_cast<size_t>(slot)] = files;
    writer.SetRolloverNamer(
        [naming = VideoNaming{general.m_strVideoNameFormat, general.m_strVideoFolder, GetAppPath(0)}, slot,
         key = std::string(PurposeKey(purpose)), files] {
            const std::string name = MakeVideoFileName(slot, key, NowSeconds(), naming);
            const std::string next = name.empty() ? name : FirstFreeFileName(name);
            if (!next.empty()) files->Add(next);
            return next;
        });
    // A recording stopped by a full disk goes on once the disk has room above its minimum again,
    // enough for some seconds of it.
    writer.SetRoomCheck([folder = FolderOfFile(fileName),
                         minKB = general.m_bVideoMinFree == 1 ? int64_t{general.m_nVideoMinFreeMB} * 1024
                                                              : 0](int64_t bytesPerSecond) {
        const int64_t freeKB = CHelperFunc::GetFreeDiskSpaceKB(folder.empty() ? "." : folder);
        return DiskSpaceGuard::HasRoom(freeKB, minKB, bytesPerSecond);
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
    if (opening.valid() && WaitForOpening(opening) && opening.get() != 0) {
        ReportRecordingDiskFailure(false, writer, true);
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
    if (!m_stoppingForDiskSpace) m_diskGuard.Forget(s, RecordPurpose::Manual);  // the user's stop holds
    const std::string camera = CameraNameOfSlot(s);
    const std::string text = "Stop video recording of the camera - " + camera;
    if (m_state.slotRecording[s] != 1) {
        LogCameraLine(camera, nullptr, [text](int) { return text + " failed."; });
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    // Stopped short of room on the disk, the recording did not end as asked.
    const bool cut = m_stoppingForDiskSpace;
    // The file is finished off this thread; the line says how once it is.
    const auto closing = m_recorder.End(RecordPurpose::Manual, s);
    const CCameraData* cam = CameraOfSlot(s);
    if (!cam || cam->m_bCacheForButtons != 1) {
        UpdateMergePending(s);
        LogCameraLine(camera, closing, [text, cut](int closed) {
            return text + (closed < 0 || cut ? " failed." : " successfully.");
        });
        return kHubDone;
    }
    // The merge waits for the file, and leaves one that could not be finished alone.
    const CAviVfwWriter& writer = m_recorder.Writer(RecordPurpose::Manual, s);
    const int started = StartMergeThread(
        RecordPurpose::Manual, s, writer.GetFileName(),
        m_cachedWindows[static_cast<size_t>(RecordPurpose::Manual)][static_cast<size_t>(s)], closing);
    LogCameraLine(camera, closing, [text, started, cut](int closed) {
        return closed >= 0 && started == 1 && !cut ? text : text + " failed.";
    });
    return kHubDone;
}

void CMainDlg::OnRecordingFailed(int slot, RecordPurpose purpose, uint64_t recording, bool created) {
    if (!IsSlot(slot)) return;
    // The writer logged its own error; a folder that refuses every file, or a disk that is full or
    // fails, is told to the user too.
    const bool current = m_recorder.Current(purpose, slot) == recording;
    // A cache segment lasts a second and the next one starts anew: no recording of the user's stops.
    ReportRecordingDiskFailure(created, m_recorder.Writer(purpose, slot),
                               current && purpose != RecordPurpose::Cache);
    if (!current) return;  // ended meanwhile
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
        const std::string camera = CameraNameOfSlot(slot);
        LogCameraLine(camera, nullptr, [camera](int) {
            return "Stop video recording of the camera - " + camera + " failed.";
        });
    }
    RefreshCurrentView();
}
