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
#include "engine/disk/UnwritableFolderText.h"
#include "engine/housekeeping/MonitorSchedule.h"
#include "engine/ipcamera/IpCameraFetcher.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"
#include "platform/app/StringTable.h"

namespace {
// The help page in the program folder.
constexpr const char* kHelpFileName = "tessaly.htm";
}  // namespace

void CMainDlg::ApplyAgeRetention() {
    m_housekeeping.ApplyAgeRetention(m_store.m_sysData.m_general);
}

int64_t CMainDlg::OnDiskSpaceTick(uint64_t, int64_t) {
    m_diskGuard.Tick(m_store.m_sysData.m_general);
    return kHubDone;
}

DiskSpaceGuard::Host DiskGuardHostOf(CMainDlg& hub) {
    CMainDlg* d = &hub;
    DiskSpaceGuard::Host host;
    host.log = [d](const std::string& line) { d->AddLog(line); };
    host.notice = [](const std::string& text) { ShowNotice(kHubBoxTitle, text, MsgIcon::Warning, {}); };
    host.exiting = [d] { return d->m_exit.Exiting(); };
    host.folderFailed = [d](const std::string& folder) { return d->m_folders.ReportWriteFailure(folder); };
    host.folderFaultText = [d](const std::string& folder, const FolderFault& fault) {
        return fault.missing
                   ? UnmadeFolderText(LoadStringResource(IDS_PRODUCT_TITLE), folder, fault.error)
                   : UnwritableFolderText(LoadStringResource(IDS_PRODUCT_TITLE), folder, fault.error);
    };
    host.logFolderOnce = [d](const std::string& folder, const std::string& text) {
        d->m_folders.LogOnce(folder, text);
    };
    host.anyToStop = [d] { return d->m_recording.Runs().AnyToStop(); };
    // Those running go on later: a clip for the rest of its time, for the deliveries it was recording for.
    host.running = [d] {
        std::vector<DiskSpaceGuard::Stopped> running;
        for (int s = 0; s < kSlotCount; ++s) {
            if (d->m_state.slotRecording[s] == 1)
                running.push_back(
                    {s, RecordPurpose::Manual, 0, INT64_MAX, 0,
                     d->m_recording.Recorder().Writer(RecordPurpose::Manual, s).BytesPerSecond()});
            const CCameraData* camera = d->CameraOfSlot(s);
            if (!camera) continue;
            for (RecordPurpose p : {RecordPurpose::Period, RecordPurpose::Scheduler, RecordPurpose::Motion}) {
                const AlertClip& clip = d->m_alertEngine.Clip(s, *ClipBankOf(p));
                if (!clip.Recording() || d->m_recording.Recorder().Current(p, s) == 0) continue;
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
                                   d->m_recording.Recorder().Writer(p, s).BytesPerSecond()});
            }
        }
        return running;
    };
    host.stopAll = [d] { d->StopAllRecordings(); };
    host.resume = [d](const DiskSpaceGuard::Stopped& stopped) {
        if (stopped.purpose != RecordPurpose::Manual)
            d->m_alertEngine.ResumeClip(stopped);
        else if (d->m_state.slotRecording[stopped.slot] == 0 && d->CameraOfSlot(stopped.slot))
            d->SendMessage(UWM_START_RECORD, 0, stopped.slot);
    };
    host.resumed = [d] { d->RefreshCurrentView(); };
    return host;
}

int64_t CMainDlg::OnBackupTick(uint64_t, int64_t) {
    // One backup at a time: a tick while one runs lets its turn go.
    if (!m_housekeeping.BackupRunning() && CheckBackupSchedule()) RunDataBackup();
    return kHubDone;
}

bool CMainDlg::CheckBackupSchedule() const {
    return HousekeepingRuns::BackupDue(m_store.m_sysData.m_backup, NowSeconds());
}

void CMainDlg::RunDataBackup() {
    m_housekeeping.RunBackup(m_store.m_sysData, m_store.m_strFilePath);
}

int64_t CMainDlg::OnMonitorScheduleTick(uint64_t, int64_t) {
    std::tm local{};
    if (!CHelperFunc::LocalTime(NowSeconds(), local)) return kHubDone;
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    const MonitorScheduleStep step = MonitorScheduleTick(rm, local);
    if (step == MonitorScheduleStep::None) return kHubDone;
    const bool start = step == MonitorScheduleStep::Start;
    for (int slot : MonitorScheduleSlots(rm, m_store.m_sysData.m_cameras, m_state.slotCamera,
                                         m_state.slotMonitoring, start))
        if (SendMessage(start ? UWM_START_MONITOR : UWM_STOP_MONITOR, 0, slot) == kHubDone)
            RefreshCurrentView();
    return kHubDone;
}

void CMainDlg::ApplyMonitorSchedule() {
    std::tm local{};
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    if (!CHelperFunc::LocalTime(NowSeconds(), local) || !MonitorScheduleStartsNow(rm, local)) return;
    for (int slot : MonitorScheduleSlots(rm, m_store.m_sysData.m_cameras, m_state.slotCamera,
                                         m_state.slotMonitoring, true))
        if (SendMessage(UWM_START_MONITOR, 0, slot) == kHubDone) RefreshCurrentView();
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
