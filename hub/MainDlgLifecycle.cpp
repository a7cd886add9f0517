// Start-up of the main window and the exit sequence every way of leaving goes through.
#include <sys/stat.h>

#include <QApplication>
#include <QEventLoop>
#include <QIcon>

#include "core/AppPath.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/ipcamera/IpCameraFetcher.h"
#include "hub/MainDlg.h"
#include "hub/UnwritableFolderText.h"
#include "platform/app/Clock.h"
#include "platform/app/FixedWindowSize.h"
#include "platform/app/FolderWritable.h"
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

void CMainDlg::CreateFolders() {
    auto& general = m_store.m_sysData.m_general;
    const std::string dir = ProgramFolderNoSlash();
    MakeFolder(general.m_strVideoFolder);
    MakeFolder(general.m_strSnapshotFolder);
    general.m_strLogFolder = dir + "/log";
    MakeFolder(general.m_strLogFolder);
    MakeFolder(dir + "/Cache");
}

bool CMainDlg::CheckFolderWritable(const std::string& folder) {
    int error = 0;
    if (CanWriteFolder(folder, nullptr, &error)) return true;
    const std::string text = UnwritableFolderText(LoadStringResource(IDS_PRODUCT_TITLE), folder, error);
    AddLog(text);
    m_unwritableFoldersLogged.insert(folder);
    m_bFolderBoxShown = true;
    MessageBox(kHubBoxTitle, text, MsgIcon::Warning);
    return false;
}

bool CMainDlg::ReportFolderWriteFailure(const std::string& folder) {
    int error = 0;
    if (folder.empty() || CanWriteFolder(folder, nullptr, &error)) return false;  // the file's own failure
    const std::string text = UnwritableFolderText(LoadStringResource(IDS_PRODUCT_TITLE), folder, error);
    if (m_unwritableFoldersLogged.insert(folder).second) AddLog(text);
    // A folder that turned read-only fails every snapshot and recording from now on: said once,
    // with no box at all while leaving, when nobody could read it.
    if (IsWriteRefused(error) && !m_bFolderBoxShown && !m_exit.Exiting()) {
        m_bFolderBoxShown = true;
        ShowNotice(kHubBoxTitle, text, MsgIcon::Warning, {});
    }
    return true;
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

    CreateFolders();
    data.m_logLines.Clear();
    data.m_logLines.SetFolder(general.m_strLogFolder);
    data.m_logLines.SetWriteFailedSink([this] {
        QMetaObject::invokeMethod(
            this, [this] { ReportFolderWriteFailure(m_store.m_sysData.m_general.m_strLogFolder); },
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
    CheckFolderWritable(ProgramFolderNoSlash());

    SetHubTimer(IDT_LOG_FLUSH, 60000, UWM_LOG_FLUSH_TICK);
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
    UpdateBackupTimer();
    if (data.m_remoteMonitor.m_bEnabled == 1 && data.m_remoteMonitor.m_bAutoSchedule == 1)
        SetHubTimer(IDT_MONITOR_SCHEDULE, 30000, UWM_MONITOR_SCHEDULE_TICK);
    if (general.m_bWelcomeAtStart == 1 || data.m_cameras.empty())
        m_timers.Set(
            IDT_WELCOME, 1, [this] { PostMessage(UWM_WELCOME_AT_START); }, true);
    StartViewTimer();
    if (m_exit.StartupEnds()) ExitApp();
    return true;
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
    if (!m_recordings.AnyToStop()) return 1;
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
    ExitSequence(static_cast<int>(lParam));
    return kHubDone;
}

void CMainDlg::ExitApp() {
    if (m_exit.Ended() || m_exit.PutOff()) return;
    ExitSequence(LayoutForKey(m_layoutKey).viewNumber);
}

void CMainDlg::ExitOnSignal() {
    for (const std::string& line : CloseMessageBoxesForExit()) AddLog(line);
    QMetaObject::invokeMethod(
        this, [this] { ExitApp(); }, Qt::QueuedConnection);
}

void CMainDlg::ExitSequence(int viewNumber) {
    if (m_exit.Exiting()) return;
    auto& data = m_store.m_sysData;
    data.m_nViewMode = viewNumber;
    m_exit.Run(ExitSteps(), data.m_general.m_bNoLogSaveOnExit != 1);
    done(QDialog::Accepted);
    if (m_pRunLoop) m_pRunLoop->exit();
}

ExitPlan::Steps CMainDlg::ExitSteps() {
    ExitPlan::Steps steps;
    // A window left up would stand unpainted while a disk or a server holds the exit.
    steps.hideWindows = [this] {
        m_windows.HideTray();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) window->hide();
    };
    steps.saveSettings = [this] { return m_store.SaveOrLoad(true); };
    steps.saveFailed = [this] {
        AddLog("Failed to save the settings file:" + m_store.m_strFilePath + " (" + m_store.LastError() +
               ")");
        std::fprintf(stderr, "kelvane: Failed to save the settings file:%s\n", m_store.m_strFilePath.c_str());
        SaveLog();
    };
    steps.stopJobs = [this] {
        m_timers.Kill(IDT_CACHE_ROTATE);
        for (int s = 0; s < kSlotCount; ++s)
            if (m_state.slotMonitoring[s] == 1) SendMessage(UWM_STOP_MONITOR, 0, s);
        StopAllRecordings();
        for (int s = 0; s < kSlotCount; ++s)
            if (m_state.slotAlertOn[s] == 1) SendMessage(UWM_STOP_ALERT, 0, s);
        m_recordings.FinishEnded(m_exit.Deadline(Recordings::kExitFilesBound, Recordings::kExitFilesMargin));
    };
    steps.stopThreads = [this] {
        StopViewTimer();
        m_ipFetcher.reset();
        m_timers.Kill(IDT_DISK_SPACE);
        m_recordTimer.Stop();
    };
    // A file left unfinished is said in the saved log.
    steps.finishFiles = [this] {
        m_recordings.EndAll(m_exit.Deadline(Recordings::kExitFilesBound, Recordings::kExitFilesMargin));
    };
    steps.stopLogWriter = [this] { m_store.m_sysData.m_logLines.StopWriter(); };
    steps.logClosingLine = [this] { AddLog("*** " + LoadStringResource(IDS_PRODUCT_TITLE) + " Exits ***"); };
    steps.saveLog = [this] { SaveLog(); };
    steps.backUp = [this] {
        m_housekeeping.BackUpAtExit(m_store.m_sysData, m_store.m_strFilePath, m_exit.BackupDeadline());
    };
    // The log was saved before the recordings ended; what the merges and the deliveries said is saved too.
    steps.stopMerges = [this] {
        if (m_cache.Stop(m_exit.Deadline(PreAlarmCache::kMergeJoinLimit, PreAlarmCache::kMergeExitMargin)) &&
            m_store.m_sysData.m_general.m_bNoLogSaveOnExit != 1)
            SaveLog();
    };
    steps.finishDeliveries = [this] {
        if (m_alertDeliveries.Finish() && m_store.m_sysData.m_general.m_bNoLogSaveOnExit != 1) SaveLog();
    };
    steps.closeWindows = [this] {
        m_timers.Kill(IDT_RECORD_IDLE);
        KillAllTimers();
        m_timers.Kill(IDT_WELCOME);
        m_windows.CloseAll();
        m_messages->Close();
        DestroyViewWindow();
    };
    steps.stopCameras = [this] {
        DeleteCaptureObjects();
        for (auto& frames : m_deviceFrames) frames.Free();
        m_store.ClearStrings();
    };
    steps.endThreads = [this] {
        m_cache.EndMerges();
    };  // a merge its disk still holds: the bound ends the wait
    return steps;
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
