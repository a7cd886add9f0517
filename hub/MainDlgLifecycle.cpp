// Start-up of the main window and the exit sequence every way of leaving goes through.
#include <sys/stat.h>

#include <QApplication>
#include <QEventLoop>
#include <QIcon>

#include "core/AppPath.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/disk/ProgramFolders.h"
#include "engine/ipcamera/IpCameraFetcher.h"
#include "hub/HubExit.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"
#include "platform/app/FixedWindowSize.h"
#include "platform/app/MessageBox.h"
#include "platform/app/MessageQueue.h"
#include "platform/app/StringTable.h"
#include "platform/media/AviRepair.h"
#include "ui/dialogs/WelcomeDlg.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/TrayIcon.h"
#include "ui/views/ViewBase.h"

int CMainDlg::Run() {
    // Hiding the window (a layout switch, the tray) or closing the last dialog must never end the
    // program: only the exit sequence leaves this loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!OnInitDialog()) return 0;
    if (m_exit.Ended()) return result();  // ended while starting
    QEventLoop loop;
    m_pRunLoop = &loop;
    loop.exec();
    m_pRunLoop = nullptr;
    return result();
}

namespace {
// The tray icon's tip.
constexpr const char* kTrayTip = "Quarvel Pendravel";
}  // namespace

FolderFaults::Host FolderFaultsHostOf(CMainDlg& hub) {
    CMainDlg* d = &hub;
    return {
        .title = [] { return LoadStringResource(IDS_PRODUCT_TITLE); },
        .log = [d](const std::string& line) { d->AddLog(line); },
        .box = [](const std::string& text) { MessageBox(kHubBoxTitle, text, MsgIcon::Warning); },
        .notice = [](const std::string& text) { ShowNotice(kHubBoxTitle, text, MsgIcon::Warning, {}); },
        .exiting = [d] { return d->m_exit.Exiting(); },
        .writable = {},
    };
}

bool CMainDlg::OnInitDialog() {
    auto& data = m_store.m_sysData;
    auto& general = data.m_general;
    // The layout is settled first, so the shape file read is the one of the layout shown.
    SelectLayoutAtStart(data.m_nViewMode);
    if (!LoadLayoutShape()) {
        m_strLastMessage = "Read the background image files failed.Please run the setup program again.";
        MessageBox("Quarvel Lookwright Warning Message", m_strLastMessage);
        return false;
    }
    // The cover stays up while the slow steps run. The loop does not run before start-up ends, so
    // the window system gets one pass now to put it on screen; an exit asked for meanwhile waits.
    m_exit.StartupBegins();
    m_windows.ShowCover();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    SetFixedWindowSize(*this, QSize(m_nWindowWidth, m_nWindowHeight));
    m_windows.CentreOnScreen();

    OpenLogAndTidyFolders();

    BuildSkinRegion(m_nLayoutSkin);
    m_bRegionPending = false;

    EnumerateDevices(true);
    MatchCameraDevices(false);
    StartCameraCaptures();
    m_state.availableCameras = CountAvailableCameras();

    CreateViewWindow();
    ShowViewWindow();

    if (general.m_bMinimizeToTray == 1) m_windows.ShowTray();
    setWindowTitle(QString::fromStdString(LoadStringResource(IDS_PRODUCT_TITLE)));
    setWindowIcon(CResourceRegistry::Instance().Icon(kTrayIconId));
    RestartPreview();
    m_windows.DropCover();
    // Said once at start, before anything fails to be saved there.
    m_folders.CheckWritable(ProgramFolderNoSlash());

    StartServicesAtStart();
    StartViewTimer();
    if (m_exit.StartupEnds()) ExitApp();
    return true;
}

// The log opened and what the last run left behind tidied, before any camera starts.
void CMainDlg::OpenLogAndTidyFolders() {
    auto& data = m_store.m_sysData;
    auto& general = data.m_general;
    MakeProgramFolders(general, ProgramFolderNoSlash());
    data.m_logLines.Clear();
    data.m_logLines.SetFolder(general.m_strLogFolder);
    data.m_logLines.SetWriteFailedSink([this] {
        QMetaObject::invokeMethod(
            this, [this] { m_folders.ReportWriteFailure(m_store.m_sysData.m_general.m_strLogFolder); },
            Qt::QueuedConnection);
    });
    data.m_logLines.StartWriter();  // a crash must not take the log with it
    AddLog("*** " + LoadStringResource(IDS_PRODUCT_TITLE) + " Starts ***");
    if (!m_exit.BoundFailure().empty()) AddLog(m_exit.BoundFailure());
    if (!m_store.LoadError().empty()) AddLog("Loading the settings failed: " + m_store.LoadError());
    if (m_store.LoadedDamagedFile())
        AddLog(m_store.KeptDamagedFile()
                   ? std::string("The settings file is damaged; it is kept as SysData.dat.bad.")
                   : "The settings file is damaged; keeping it as SysData.dat.bad failed: " +
                         m_store.KeepError());
    ApplyAgeRetention();
    m_housekeeping.ApplyFreeSpaceRetention(general, ProgramFolderNoSlash() + "/log");
    m_cache.RemoveLeftovers(m_store.m_sysData.m_general.m_strVideoFolder);
    // After the cut merges are done: a kill or a power cut leaves the recordings without an index.
    for (const AviRepair& repair : RepairAviFolder(general.m_strVideoFolder)) AddLog(AviRepairLine(repair));
}

// The timers, the alerts asked on at start, the window shown or minimised, the welcome.
void CMainDlg::StartServicesAtStart() {
    auto& data = m_store.m_sysData;
    auto& general = data.m_general;
    m_timers.SetPosting(IDT_LOG_FLUSH, 60000, UWM_LOG_FLUSH_TICK);
    if (general.m_bAlertsOnAtStart == 1) {
        for (int s = 0; s < kSlotCount; ++s) {
            const CCameraData* cam = CameraOfSlot(s);
            if (cam &&
                (cam->m_bMotionAlerts == 1 || cam->m_bPeriodAlerts == 1 || cam->m_bSchedulerAlerts == 1))
                SendMessage(UWM_START_ALERT, 0, s);
        }
    }
    RefreshCurrentView();
    if (general.m_bMinimizeOnStart == 1)
        m_timers.Set(
            IDT_START_MINIMIZED, 1, [this] { OnMinimize(0, 0); }, true);
    else
        m_timers.Set(
            IDT_START_SHOW, 1, [this] { show(); }, true);
    SendMessage(UWM_START_CACHE_RECORDING);
    m_timers.SetPostingWhile(m_store.m_sysData.m_backup.m_bEnabled == 1, IDT_BACKUP,
                             HousekeepingRuns::kBackupCheckMs, UWM_BACKUP_TICK);
    if (data.m_remoteMonitor.m_bEnabled == 1 && data.m_remoteMonitor.m_bAutoSchedule == 1)
        m_timers.SetPosting(IDT_MONITOR_SCHEDULE, 30000, UWM_MONITOR_SCHEDULE_TICK);
    if (general.m_bWelcomeAtStart == 1 || data.m_cameras.empty())
        m_timers.Set(
            IDT_WELCOME, 1, [this] { PostMessage(UWM_WELCOME_AT_START); }, true);
}

int CMainDlg::StartCameraCaptures() {
    auto& cams = m_store.m_sysData.m_cameras;
    if (m_cameraDrawOn.size() < cams.size()) m_cameraDrawOn.resize(cams.size(), 0);
    const int ownerControl = m_nLayoutSkin >= 636 && m_nLayoutSkin <= 639     ? 1925
                             : (m_nLayoutSkin == 838 || m_nLayoutSkin == 839) ? 1475
                                                                              : 1473;
    for (size_t i = 0; i < cams.size(); ++i) {
        CCameraData& cam = cams[i];
        const int d = cam.m_nDeviceIndex;
        if (!IsDeviceIndex(d, m_nDeviceCount)) continue;
        if (cam.m_bEnabled != 1 || cam.m_strStatus != "Available" || cam.m_strType != "webcam") continue;
        CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get();
        if (capture && !capture->IsRunning() && capture->Start(cam.m_strDevicePath) != 1) {
            cam.m_strStatus = "Not Found";
            m_cameraDrawOn[i] = 0;
            continue;
        }
        if (capture) capture->SetVideoOwner(ownerControl);
        cam.m_strStatus = "Available";
        m_cameraDrawOn[i] = 1;
    }
    RebuildSlotMap();
    AllocateFrameBuffers();
    return 1;
}

bool CMainDlg::ConfirmExit() {
    bool recording = false, monitoring = false, alerts = false;
    for (int s = 0; s < kSlotCount; ++s) {
        recording |= m_state.slotRecording[s] || m_slotPeriodRecording[s] || m_slotSchedulerRecording[s] ||
                     m_slotMotionRecording[s];
        monitoring |= m_state.slotMonitoring[s] == 1;
        alerts |= m_state.slotAlertOn[s] == 1;
    }
    std::string list;
    if (recording) list = "the video record job";
    if (monitoring) list += list.empty() ? "the Remote Video Monitoring" : ",the Remote Video Monitoring";
    if (alerts) list += list.empty() ? "the alert services" : ",and the alert services";
    std::string question = list.empty() ? "Would you exit " + LoadStringResource(IDS_PRODUCT_TITLE) + " ?"
                                        : "If you exits," + list + " will be stopped,do you want to exit?";
    return MessageBox("kelvane", question, MsgIcon::Question, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

int CMainDlg::StopAllRecordings() {
    if (!m_recording.Runs().AnyToStop()) return 1;
    for (int s = 0; s < kSlotCount; ++s)
        if (m_state.slotRecording[s]) SendMessage(UWM_STOP_RECORD, 0, s);
    for (int s = 0; s < kSlotCount; ++s)
        if (CameraOfSlot(s) && m_slotPeriodRecording[s]) SendMessage(UWM_END_PERIOD_VIDEO, 0, s);
    for (int s = 0; s < kSlotCount; ++s)
        if (CameraOfSlot(s) && m_slotSchedulerRecording[s]) SendMessage(UWM_END_SCHEDULER_VIDEO, 0, s);
    for (int s = 0; s < kSlotCount; ++s)
        if (CameraOfSlot(s) && m_slotMotionRecording[s]) SendMessage(UWM_END_MOTION_VIDEO, 0, s);
    return 1;
}

int64_t CMainDlg::OnExitApp(uint64_t, int64_t lParam) {
    if (m_exit.Ended()) return kHubDone;
    if (!ConfirmExit()) return kHubRefused;
    HubExit::Run(*this, static_cast<int>(lParam));
    return kHubDone;
}

void CMainDlg::ExitApp() {
    if (m_exit.Ended() || m_exit.PutOff()) return;
    HubExit::Run(*this, LayoutForKey(m_layoutKey).viewNumber);
}

bool CMainDlg::SetExitBounds(std::chrono::milliseconds backup, std::chrono::milliseconds whole) {
    const bool bounded = m_exit.SetBounds(backup, whole, [this](const std::string& line) {
        AddLog(line);
        m_store.m_sysData.m_logLines.Flush();
    });
    if (bounded) return true;
    std::fprintf(stderr, "kelvane: %s\n", m_exit.BoundFailure().c_str());
    // Before start-up the log is not there yet: start-up says it.
    if (m_exit.StartedUp()) AddLog(m_exit.BoundFailure());
    return false;
}

void CMainDlg::reject() {
    if (m_exit.Ended()) {
        QDialog::reject();
        return;
    }
    if (m_pWelcome) return;  // the welcome dialog is answered first
    SendMessage(UWM_EXIT_APP, 0, 0);
}

int64_t CMainDlg::OnMinimize(uint64_t, int64_t) {
    // Hidden only while a tray icon shows the way back; otherwise the window is only minimised.
    if (m_store.m_sysData.m_general.m_bMinimizeToTray == 1 && m_windows.ShowTray())
        hide();
    else
        showMinimized();
    return kHubDone;
}

int64_t CMainDlg::OnTrayNotify(uint64_t, int64_t lParam) {
    if (!TrayPressRestores(lParam)) return kHubDone;
    showNormal();
    raise();
    activateWindow();
    return kHubDone;
}

void CMainDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
}
