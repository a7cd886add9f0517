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
#include "platform/media/AviRepair.h"
#include "ui/dialogs/CoverWnd.h"
#include "ui/dialogs/WelcomeDlg.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/TrayIcon.h"
#include "ui/views/ViewBase.h"

int CMainDlg::Run() {
    // Hiding the window (a layout switch, the tray) or closing the last dialog must never end the
    // program: only the exit sequence leaves this loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!OnInitDialog()) return 0;
    if (m_bExited) return result();  // ended while starting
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
    const std::string text = UnwritableFolderText(Title(), folder, error);
    AddLog(text);
    m_unwritableFoldersLogged.insert(folder);
    m_bFolderBoxShown = true;
    MessageBox(kHubBoxTitle, text, MsgIcon::Warning);
    return false;
}

bool CMainDlg::ReportFolderWriteFailure(const std::string& folder) {
    int error = 0;
    if (folder.empty() || CanWriteFolder(folder, nullptr, &error)) return false;  // the file's own failure
    const std::string text = UnwritableFolderText(Title(), folder, error);
    if (m_unwritableFoldersLogged.insert(folder).second) AddLog(text);
    // A folder that turned read-only fails every snapshot and recording from now on: said once,
    // with no box at all while leaving, when nobody could read it.
    if (IsWriteRefused(error) && !m_bFolderBoxShown && !m_bExiting) {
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
    m_bStarting = true;
    m_pCover = std::make_unique<CCoverWnd>();
    m_pCover->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    SetFixedWindowSize(*this, QSize(m_nWindowWidth, m_nWindowHeight));
    CentreOnScreen();

    CreateFolders();
    data.m_logLines.Clear();
    data.m_logLines.SetFolder(general.m_strLogFolder);
    data.m_logLines.SetWriteFailedSink([this] {
        QMetaObject::invokeMethod(
            this, [this] { ReportFolderWriteFailure(m_store.m_sysData.m_general.m_strLogFolder); },
            Qt::QueuedConnection);
    });
    data.m_logLines.StartWriter();  // a crash must not take the log with it
    AddLog("*** " + Title() + " Starts ***");
    if (!m_store.LoadError().empty()) AddLog("Loading the settings failed: " + m_store.LoadError());
    if (m_store.LoadedDamagedFile())
        AddLog(m_store.KeptDamagedFile()
                   ? std::string("The settings file is damaged; it is kept as SysData.dat.bad.")
                   : "The settings file is damaged; keeping it as SysData.dat.bad failed: " +
                         m_store.KeepError());
    ApplyAgeRetention();
    ApplyFreeSpaceRetention();
    RemoveCacheLeftoversAtStart();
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

    if (general.m_bMinimizeToTray == 1) ShowTrayIcon();
    setWindowTitle(QString::fromStdString(Title()));
    setWindowIcon(CResourceRegistry::Instance().Icon(kTrayIconId));
    RestartPreview();
    m_pCover.reset();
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
    m_bStarting = false;
    m_bInitialised = true;
    if (m_bExitPending) ExitApp();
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
    std::string question = list.empty() ? "Would you exit " + Title() + " ?"
                                        : "If you exits," + list + " will be stopped,do you want to exit?";
    return MessageBox("kelvane", question, MsgIcon::Question, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

int CMainDlg::StopAllRecordings() {
    if (!RecordingsToStop()) return 1;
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
    if (m_bExited) return kHubDone;
    if (!ConfirmExit()) return kHubRefused;
    ExitSequence(static_cast<int>(lParam));
    return kHubDone;
}

void CMainDlg::ExitApp() {
    if (m_bExited) return;
    if (m_bStarting) {
        m_bExitPending = true;  // half-built: the exit runs once start-up is complete
        return;
    }
    ExitSequence(LayoutForKey(m_layoutKey).viewNumber);
}

void CMainDlg::ExitOnSignal() {
    for (const std::string& line : CloseMessageBoxesForExit()) AddLog(line);
    QMetaObject::invokeMethod(
        this, [this] { ExitApp(); }, Qt::QueuedConnection);
}

void CMainDlg::ExitSequence(int viewNumber) {
    if (m_bExited || m_bExiting) return;
    m_bExiting = true;
    auto& data = m_store.m_sysData;
    m_bExitLogged = data.m_general.m_bNoLogSaveOnExit != 1;
    m_exitWatchdog.Begin();  // whatever a disk, a share or an encoder does, the process ends in time
    HideWindowsAtExit();
    // Saved before anything that can wait on a disk, so a second signal while a disk holds the
    // exit cannot cost them; saved again below with what stopping the jobs changed.
    m_exitStep = "the settings to be saved";
    data.m_nViewMode = viewNumber;
    SaveSettingsAtExit();
    m_exitStep = "the recordings to stop";
    m_timers.Kill(IDT_CACHE_ROTATE);
    for (int s = 0; s < kSlotCount; ++s)
        if (m_state.slotMonitoring[s] == 1) SendMessage(UWM_STOP_MONITOR, 0, s);
    StopAllRecordings();
    for (int s = 0; s < kSlotCount; ++s)
        if (m_state.slotAlertOn[s] == 1) SendMessage(UWM_STOP_ALERT, 0, s);
    FinishEndedRecordings();

    // Stop every thread before what they use goes away.
    m_exitStep = "the threads to stop";
    StopViewTimer();
    m_ipFetcher.reset();
    m_timers.Kill(IDT_DISK_SPACE);
    m_recordTimer.Stop();
    // Every file finished while the frames and captures still exist, and what waited for the
    // files ended after: merges, deliveries. A file left unfinished is said in the saved log.
    m_exitStep = "the video files to be finished";
    EndRecordingsAtExit();

    // The option keeps the closing lines out of the file: the writer must not take them either.
    if (!m_bExitLogged) data.m_logLines.StopWriter();
    m_exitStep = "the settings to be saved";
    AddLog("*** " + Title() + " Exits ***");
    if (m_bExitLogged) SaveLog();
    SaveSettingsAtExit();
    // The settings and the files are safe: what follows only waits, and a further signal ends it.
    m_exitWatchdog.Settled();
    // After the save: it copies the settings just saved, and a destination that hangs cannot cost them.
    m_exitStep = "the backup";
    BackUpAtExit();
    if (m_bExitLogged) SaveLog();
    m_exitStep = "the merges of the cached videos";
    StopCacheAndMerges();
    m_exitStep = "the alert deliveries";
    FinishDeliveries();  // the clips just ended may still be on their way
    m_exitStep = "the windows to close";
    m_timers.Kill(IDT_RECORD_IDLE);
    KillAllTimers();
    m_timers.Kill(IDT_WELCOME);
    CloseDialogs();
    m_messages->Close();
    DestroyViewWindow();
    m_exitStep = "the cameras to stop";
    DeleteCaptureObjects();
    for (auto& frames : m_deviceFrames) frames.Free();
    m_store.ClearStrings();
    m_exitStep = "the last threads to end";
    m_cache.EndMerges();  // a merge its disk still holds: the exit's bound ends the wait
    m_bExited = true;
    done(QDialog::Accepted);
    if (m_pRunLoop) m_pRunLoop->exit();
}

void CMainDlg::SaveSettingsAtExit() {
    if (m_store.SaveOrLoad(true) || m_bExitSaveFailed) return;
    m_bExitSaveFailed = true;
    AddLog("Failed to save the settings file:" + m_store.m_strFilePath + " (" + m_store.LastError() + ")");
    std::fprintf(stderr, "kelvane: Failed to save the settings file:%s\n", m_store.m_strFilePath.c_str());
    SaveLog();
}

BootClock::time_point CMainDlg::ExitDeadline(std::chrono::milliseconds want,
                                             std::chrono::milliseconds margin) const {
    const auto now = BootClock::now();
    const auto end = m_exitWatchdog.End();
    if (!end) return now + want;
    // A short bound (a test's) keeps half of what is left for this wait, whatever the margin.
    return std::min(now + want, std::max(*end - margin, now + (*end - now) / 2));
}

void CMainDlg::HideWindowsAtExit() {
    if (m_pTray) m_pTray->hide();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->hide();
}

void CMainDlg::SetExitBounds(std::chrono::milliseconds backup, std::chrono::milliseconds whole) {
    m_backupExitBound = backup;
    if (whole.count() > 0) m_exitWatchdog.Arm(whole, [this](ExitWatchdog::Cut cut) { ExitCutShort(cut); });
}

void CMainDlg::ExitCutShort(ExitWatchdog::Cut cut) {
    const std::string line = std::string(cut == ExitWatchdog::Cut::Late ? "The exit did not end in time"
                                                                        : "The exit was asked for again") +
                             "; the program ends without waiting for " + m_exitStep.load() + ".";
    std::fprintf(stderr, "kelvane: %s\n", line.c_str());
    if (!m_bExitLogged) return;
    AddLog(line);
    m_store.m_sysData.m_logLines.Flush();
}

void CMainDlg::reject() {
    if (m_bExited) {
        QDialog::reject();
        return;
    }
    if (m_pWelcome) return;  // the welcome dialog is answered first
    SendMessage(UWM_EXIT_APP, 0, 0);
}

bool CMainDlg::ShowTrayIcon() {
    if (!m_pTray)
        m_pTray =
            MakeTrayIcon(this, kTrayTip, [this](int64_t mouse) { SendMessage(UWM_TRAY_NOTIFY, 0, mouse); });
    if (!m_pTray) return false;
    m_pTray->show();
    return m_pTray->isVisible();
}

int64_t CMainDlg::OnMinimize(uint64_t, int64_t) {
    // Hidden only while a tray icon shows the way back; otherwise the window is only minimised.
    if (m_store.m_sysData.m_general.m_bMinimizeToTray == 1 && ShowTrayIcon())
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
