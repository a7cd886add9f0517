// Housekeeping: retention at start-up, the disk-space guard, the backup job, the remote-monitoring
// schedule, the help page, the web client count and the IP-camera picture fetch.
#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/AppPath.h"
#include "dialogkit/ShellOpen.h"
#include "engine/housekeeping/BackupJob.h"
#include "engine/housekeeping/FileRetention.h"
#include "engine/housekeeping/MonitorSchedule.h"
#include "engine/ipcamera/IpCameraFetcher.h"
#include "hub/MainDlg.h"
#include "hub/UnwritableFolderText.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"

namespace {
// Videos, then snapshots: the folder and the extension retention and backup work on.
constexpr const char* kVideoExtension = ".avi";
constexpr const char* kSnapshotExtension = ".jpg";
// Left of the exit's bound when the backup has had its time: the files it must not keep from
// being finished, the merges and the deliveries.
constexpr std::chrono::milliseconds kBackupExitMargin{3000};

// One spelling of a path, so a writer's file and the same file found in its folder compare equal.
std::string SamePath(const std::string& path) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

// Whether `files` name `path`; names are compared before the spelling, which costs system calls.
bool HoldsFile(const std::vector<std::string>& files, const std::string& path) {
    const auto name = std::filesystem::path(path).filename();
    for (const std::string& file : files)
        if (std::filesystem::path(file).filename() == name && SamePath(file) == SamePath(path)) return true;
    return false;
}
}  // namespace

FileRetention CMainDlg::Retention() {
    return FileRetention([this](const std::string& line) { AddLog(line); });
}

void CMainDlg::ApplyAgeRetention() {
    const CGeneralData& g = m_store.m_sysData.m_general;
    const FileRetention retention = Retention();
    if (g.m_bDeleteOldVideos == 1)
        retention.DeleteFilesOlderThan(g.m_strVideoFolder, kVideoExtension, g.m_nVideoMaxAgeDays);
    if (g.m_bDeleteOldSnaps == 1)
        retention.DeleteFilesOlderThan(g.m_strSnapshotFolder, kSnapshotExtension, g.m_nSnapMaxAgeDays);
}

void CMainDlg::ApplyFreeSpaceRetention() {
    const CGeneralData& g = m_store.m_sysData.m_general;
    const FileRetention retention = Retention();
    if (g.m_bDeleteOldestVideos == 1)
        retention.DeleteOldestWhileBelow(g.m_strVideoFolder, kVideoExtension, g.m_nVideoDeleteBelowMB);
    if (g.m_bDeleteOldestSnaps == 1)
        retention.DeleteOldestWhileBelow(g.m_strSnapshotFolder, kSnapshotExtension, g.m_nSnapDeleteBelowMB);
    if (g.m_bDeleteOldLogs == 1)
        retention.DeleteFilesOlderThan(ProgramFolderNoSlash() + "/log", "", g.m_nLogMaxAgeDays);
}

bool CMainDlg::SnapshotDiskBelowMinimum() const {
    return m_diskGuard.SnapshotBelowMinimum(m_store.m_sysData.m_general);
}

int64_t CMainDlg::OnDiskSpaceTick(uint64_t, int64_t) {
    m_diskGuard.Tick(m_store.m_sysData.m_general);
    return kHubDone;
}

void CMainDlg::InitDiskGuard() {
    DiskSpaceGuard::Host host;
    host.log = [this](const std::string& line) { AddLog(line); };
    host.notice = [this](const std::string& text) { ShowNotice(kHubBoxTitle, text, MsgIcon::Warning, {}); };
    host.exiting = [this] { return m_bExiting; };
    host.folderFailed = [this](const std::string& folder) { return ReportFolderWriteFailure(folder); };
    host.folderFaultText = [this](const std::string& folder, const FolderFault& fault) {
        return fault.missing ? UnmadeFolderText(Title(), folder, fault.error)
                             : UnwritableFolderText(Title(), folder, fault.error);
    };
    host.logFolderOnce = [this](const std::string& folder, const std::string& text) {
        if (m_unwritableFoldersLogged.insert(folder).second) AddLog(text);
    };
    host.anyToStop = [this] { return RecordingsToStop(); };
    // Those running go on later: a clip for the rest of its time, for the deliveries it was recording for.
    host.running = [this] {
        std::vector<DiskSpaceGuard::Stopped> running;
        for (int s = 0; s < kSlotCount; ++s) {
            if (m_state.slotRecording[s] == 1)
                running.push_back({s, RecordPurpose::Manual, 0, INT64_MAX, 0,
                                   m_recorder.Writer(RecordPurpose::Manual, s).BytesPerSecond()});
            const CCameraData* camera = CameraOfSlot(s);
            if (!camera) continue;
            for (RecordPurpose p : {RecordPurpose::Period, RecordPurpose::Scheduler, RecordPurpose::Motion}) {
                const AlertClip& clip = m_alertEngine.Clip(s, *ClipBankOf(p));
                if (!clip.Recording() || m_recorder.Current(p, s) == 0) continue;
                const CAlertType& a = camera->m_alertType;
                const std::pair<ClipDelivery, int64_t> lengths[] = {
                    {ClipDelivery::Video, a.m_nClipSeconds},
                    {ClipDelivery::Email, a.m_nMailVideoSeconds},
                    {ClipDelivery::Ftp, a.m_nFtpVideoSeconds}};
                unsigned deliveries = 0;
                int64_t length = 0;
                for (const auto& [delivery, seconds] : lengths)
                    if (clip.IsPending(delivery)) {
                        deliveries |= 1u << static_cast<unsigned>(delivery);
                        length = std::max(length, seconds);
                    }
                running.push_back({s, p, clip.Start(), clip.Start() + length, deliveries,
                                   m_recorder.Writer(p, s).BytesPerSecond()});
            }
        }
        return running;
    };
    host.stopAll = [this] { StopAllRecordings(); };
    host.resume = [this](const DiskSpaceGuard::Stopped& stopped) {
        if (stopped.purpose != RecordPurpose::Manual)
            ResumeAlertClip(stopped);
        else if (m_state.slotRecording[stopped.slot] == 0 && CameraOfSlot(stopped.slot))
            SendMessage(UWM_START_RECORD, 0, stopped.slot);
    };
    host.resumed = [this] { RefreshCurrentView(); };
    m_diskGuard.SetHost(std::move(host));
}

int64_t CMainDlg::OnBackupTick(uint64_t, int64_t) {
    // One backup at a time: a tick while one runs lets its turn go.
    if (!m_backupWorker.Running() && CheckBackupSchedule()) RunDataBackup();
    return kHubDone;
}

bool CMainDlg::CheckBackupSchedule() const {
    std::tm local{};
    return CHelperFunc::LocalTime(NowSeconds(), local) && BackupJob::IsDue(m_store.m_sysData.m_backup, local);
}

void CMainDlg::RunDataBackup() {
    const CGeneralData& g = m_store.m_sysData.m_general;
    BackupJob::Sources sources{g.m_strSnapshotFolder, g.m_strVideoFolder, g.m_strLogFolder,
                               m_store.m_strFilePath};
    // A merge reads its clip and writes the merged file beside it until it reports.
    std::vector<std::string> merging = m_cache.FilesOfRunningMerges();
    m_backupWorker.Start([settings = m_store.m_sysData.m_backup, sources, now = NowSeconds(),
                          merging = std::move(merging), recorder = &m_recorder,
                          wrap = m_backupWrap](std::stop_token stop, const BackupJob::LogSink& log,
                                               const BackupWorker::OwnerCall& owner) {
        BackupJob::Options options;
        // The recorder is asked as each file comes, so a recording begun during the run is left
        // alone and one the exit has just finished is taken.
        options.held = [&](const std::string& path) {
            if (HoldsFile(merging, path)) return true;
            std::vector<std::string> recording;
            if (!owner([&] { recording = recorder->HeldFiles(); })) return true;  // the hub is leaving
            return HoldsFile(recording, path);
        };
        options.log = log;
        options.stop = std::move(stop);
        options.wrap = wrap;
        BackupJob::Run(settings, sources, now, options);
    });
}

void CMainDlg::TakeBackupLines() {
    for (const std::string& line : m_backupWorker.TakeLines()) AddLog(line);
}

void CMainDlg::BackUpAtExit() {
    const auto deadline = ExitDeadline(m_backupExitBound, kBackupExitMargin);
    const auto left = [&deadline] {
        return std::max(std::chrono::milliseconds::zero(),
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BootClock::now()));
    };
    bool ended = m_backupWorker.Stop(left());  // a scheduled backup still running
    const CBackupSetData& b = m_store.m_sysData.m_backup;
    // The option belongs to the backup being on: the dialog greys it out otherwise.
    if (ended && b.m_bEnabled == 1 && b.m_bAtExit == 1) {
        RunDataBackup();
        ended = m_backupWorker.Wait(left());
    }
    TakeBackupLines();
    if (ended) return;
    m_backupWorker.Abandon();
    AddLog("The backup did not end in time at the exit; it is left unfinished.");
}

void CMainDlg::UpdateBackupTimer() {
    if (m_store.m_sysData.m_backup.m_bEnabled == 1)
        SetHubTimer(IDT_BACKUP, 60000, UWM_BACKUP_TICK);
    else
        m_timers.Kill(IDT_BACKUP);
}

int64_t CMainDlg::OnMonitorScheduleTick(uint64_t, int64_t) {
    std::tm local{};
    if (!CHelperFunc::LocalTime(NowSeconds(), local)) return kHubDone;
    switch (MonitorScheduleTick(m_store.m_sysData.m_remoteMonitor, local)) {
        case MonitorScheduleStep::Start:
            ScheduleMonitoring(true);
            break;
        case MonitorScheduleStep::Stop:
            ScheduleMonitoring(false);
            break;
        case MonitorScheduleStep::None:
            break;
    }
    return kHubDone;
}

void CMainDlg::ApplyMonitorSchedule() {
    std::tm local{};
    if (CHelperFunc::LocalTime(NowSeconds(), local) &&
        MonitorScheduleStartsNow(m_store.m_sysData.m_remoteMonitor, local))
        ScheduleMonitoring(true);
}

void CMainDlg::ScheduleMonitoring(bool start) {
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    const uint32_t message = start ? UWM_START_MONITOR : UWM_STOP_MONITOR;
    const int wanted = start ? 0 : 1;  // the slots to act on are those not yet in the wanted state
    auto act = [&](int slot) {
        if (SendMessage(message, 0, slot) == kHubDone) RefreshCurrentView();
    };
    if (rm.m_bCheckedCamerasOnly != 1) {
        for (int s = 0; s < kSlotCount; ++s)
            if (!m_state.IsEmptySlot(s) && m_state.slotMonitoring[s] == wanted) act(s);
        return;
    }
    const auto& cams = m_store.m_sysData.m_cameras;
    for (size_t c = 0; c < cams.size(); ++c) {
        const std::string& name = cams[c].m_strName;
        bool named = false;
        for (const std::string& entry : rm.m_strScheduleCameras) named |= !entry.empty() && entry == name;
        if (!named) continue;
        for (int s = 0; s < kSlotCount; ++s) {
            if (m_state.slotCamera[s] != static_cast<int>(c) || m_state.slotMonitoring[s] != wanted) continue;
            act(s);
            break;  // the first slot showing the camera
        }
    }
}

int64_t CMainDlg::OnShowHelp(uint64_t, int64_t) {
    const std::string path = ProgramFolderNoSlash() + "/" + kHelpFileName;
    const auto failed = [this, path] {
        const std::string text = "Failed to open the help file " + path + ".";
        AddLog(text);
        MessageBox(kHubBoxTitle, text, MsgIcon::Warning);
    };
    if (std::filesystem::is_regular_file(path))
        ShellOpen(path, false, failed);
    else
        failed();
    return kHubDone;
}

int64_t CMainDlg::OnWebClientOpened(uint64_t, int64_t) {
    ++m_nConnections;
    setWindowTitle(QString::asprintf("Webcam Remote Monitoring Service [%d connections]", m_nConnections));
    return kHubDone;
}

int64_t CMainDlg::OnWebClientClosed(uint64_t, int64_t) {
    if (m_nConnections > 0) --m_nConnections;
    return kHubDone;
}

int CMainDlg::FetchIpCameraImage(int cameraIndex, Frame& frame) {
    const auto& cams = m_store.m_sysData.m_cameras;
    if (cameraIndex < 0 || cameraIndex >= static_cast<int>(cams.size())) return 0;
    const CCameraData& cam = cams[static_cast<size_t>(cameraIndex)];
    if (cam.m_strUrl.empty() || cam.m_nIpPort < 1 || cam.m_nIpPort > 65535) return 0;
    IpPictureRequest request;
    std::string port;
    CHelperFunc::ParseUrl(cam.m_strUrl, request.host, request.path, port);
    request.port = cam.m_nIpPort;  // the camera's port field, not the URL's
    if (request.host.empty()) return 0;
    if (!m_ipFetcher) m_ipFetcher = std::make_unique<IpCameraFetcher>();
    return m_ipFetcher->Poll(request, frame) ? 1 : 0;
}
