#pragma once
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/HelperFunc.h"
#include "core/ShapeTable.h"
#include "core/SysDataStore.h"
#include "engine/alerts/AlertDeliveries.h"
#include "engine/alerts/AlertEngine.h"
#include "engine/cache/CacheSegmentList.h"
#include "engine/cache/PreAlarmCache.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "engine/capture/DeviceFrames.h"
#include "engine/disk/FolderFaults.h"
#include "engine/display/DelayedStarts.h"
#include "engine/display/DevicePictures.h"
#include "engine/display/LiveDisplay.h"
#include "engine/exit/ExitPlan.h"
#include "engine/housekeeping/HousekeepingRuns.h"
#include "engine/layout/LayoutTable.h"
#include "engine/motion/MotionDevice.h"
#include "engine/recording/DiskSpaceGuard.h"
#include "engine/recording/RecordingEngine.h"
#include "engine/slots/SlotCameras.h"
#include "engine/snapshot/Caption.h"
#include "hub/HubTimers.h"
#include "hub/HubWindows.h"
#include "netserver/http/WebLogQueue.h"
#include "netserver/http/WebServer.h"
#include "platform/app/Clock.h"
#include "platform/app/PeriodicThread.h"
#include "platform/app/PostedCalls.h"
#include "platform/app/Sound.h"
#include "ui/hub/HubMessages.h"
#include "ui/hub/HubState.h"

class CAddCamWizard;
class CMainDlg;
struct CamHubAccess;
class CCaptureGraph;
class IpCameraFetcher;
class CViewBase;
class CWelcomeDlg;
class MessageQueue;
class QEventLoop;

// What the folder faults, the disk guard and the delayed starts tell the hub (MainDlgLifecycle.cpp,
// MainDlgHousekeeping.cpp, MainDlgDelays.cpp).
FolderFaults::Host FolderFaultsHostOf(CMainDlg& hub);
DiskSpaceGuard::Host DiskGuardHostOf(CMainDlg& hub);
DelayedStarts::Host DelayedStartsHostOf(CMainDlg& hub);
// What the alert engine and its deliveries read of the hub and tell it (MainDlgAlert*.cpp), and
// the recordings and the pre-alarm cache (MainDlgRecording.cpp, MainDlgCache.cpp).
AlertEngineHost AlertEngineHostOf(CMainDlg& hub);
AlertDeliveriesHost AlertDeliveriesHostOf(CMainDlg& hub);
RecordingEngine::Host RecordingEngineHostOf(CMainDlg& hub);
PreAlarmCache::Host PreAlarmCacheHostOf(CMainDlg& hub);
// What the slot map tells the hub to stop and start (MainDlgSlots.cpp).
SlotCameras::Host SlotCamerasHostOf(CMainDlg& hub);
// What the hub does when its dialogs close, and what the camera settings reach of it
// (MainDlgWindows.cpp).
HubWindows::Host HubWindowsHostOf(CMainDlg& hub);

// The hub: kelvane's main window. It owns the settings store, the per-slot and per-device state,
// the capture objects and frames, the current view and the timers, and receives every command as
// a private message through one dispatch function. Handlers run on the UI thread, return 0 when
// done and -1 when they refuse; a slot, camera or layout number out of range is refused and
// logged, never used as an index. Its handlers live in files by concern (MainDlg*.cpp).
class CMainDlg : public QDialog {
    Q_OBJECT
    // The exit's steps and its bound. Declared first, so its watchdog stands until every other
    // member has been torn down.
    ExitPlan m_exit;

public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;
    CMainDlg(const CMainDlg&) = delete;
    CMainDlg& operator=(const CMainDlg&) = delete;

    // Start-up, then the modal loop until the exit sequence ends it. UI thread, once.
    int Run();
    // Start-up alone: folders, log, devices, cameras, view, timers. False when the layout's
    // shape file cannot be read (the program then ends). UI thread, once.
    bool OnInitDialog();

    // Queues a message for the UI thread; any thread.
    void PostMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    // Runs the handler on the UI thread and returns its result; from another thread it blocks
    // until the UI thread ran it, or returns -1 once the exit sequence has begun.
    int64_t SendMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);

    // Queues a log line stamped now; any thread.
    void AddLog(const std::string& text);
    // Ends the program through the exit sequence without asking (signals, session end). Asked for
    // during start-up, it runs when start-up is complete.
    void ExitApp();

    // Queries used across the engine (UI thread).
    void RebuildSlotMap();
    int CountAvailableCameras() const;
    int CountMonitoredCameras() const;
    int DeviceIndexOfSlot(int slot) const;
    void AssignViewCameras();
    void RefreshCurrentView();
    CViewBase* CurrentView() const { return m_pView; }
    const HubSlotState& State() const { return m_state; }
    const std::string& LayoutKey() const { return m_layoutKey; }
    const std::string& LastMessage() const { return m_strLastMessage; }
    bool IsTimerSet(int id) const { return m_timers.IsSet(id); }
    bool IsViewTimerRunning() const { return m_display.IsRunning(); }
    int DeviceCount() const { return m_nDeviceCount; }
    // Whether the capture object of a device index runs.
    bool IsCaptureRunning(int device) const;
    // The newest picture of IP camera `cameraIndex` into `frame` (scaled to its size; an empty frame
    // takes the picture's): 1 when a picture fetched since the last call was there, else 0. Never
    // waits on the network: each call starts the next fetch on the fetch thread. UI thread.
    int FetchIpCameraImage(int cameraIndex, Frame& frame);
    // Test seam: a disk over the backup's copies (backups started afterwards).
    void SetBackupFileWrapper(FileWrapper wrap) { m_housekeeping.SetBackupFileWrapper(std::move(wrap)); }
    // Whether a backup runs on the backup thread; whether it was asked to stop. Any thread.
    bool BackupRunning() const { return m_housekeeping.BackupRunning(); }
    bool BackupStopping() const { return m_housekeeping.BackupStopping(); }
    // How long the exit waits for the backup, and for the whole teardown before the process ends
    // without it (zero: no bound, the default: a test program must not be ended by one hub). False,
    // said in the log, when the bound cannot be set up.
    bool SetExitBounds(std::chrono::milliseconds backup, std::chrono::milliseconds whole);
    // Test seam: how long mail and upload deliveries wait for a connection and for each reply.
    void SetDeliveryTimeouts(int connectMs, int replyMs) {
        m_alertDeliveries.SetTimeouts(connectMs, replyMs);
    }

    // The camera pages' tests of edited alert settings for a slot (UI thread). The result (1/0)
    // and the text to show reach `done` on the UI thread once known; the mail and upload run on
    // the delivery thread. `folder` is where the test snapshot goes (empty: the snapshot folder).
    using TestDone = std::function<void(int result, const std::string& text)>;
    void TestEmailService(const CAlertType& settings, int slot, const std::string& folder, TestDone done);
    void TestFtpService(const CAlertType& settings, int slot, const std::string& folder, TestDone done);

    CSysDataStore m_store;
    // Each capture device's frames and the pictures made of them (tests read its frames).
    DevicePictures m_deviceFrames;
    // The last snapshot saved for each slot; empty when none or when the last one failed.
    std::array<std::string, kSlotCount> m_slotSnapshotFileName;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void reject() override;  // the close key and the window's close command
    void closeEvent(QCloseEvent* event) override;

private:
    // A handler: a member function, or for a message answered in a line, the table's own.
    using Handler = std::function<int64_t(CMainDlg& hub, uint64_t wParam, int64_t lParam)>;
    int64_t Dispatch(uint32_t message, uint64_t wParam, int64_t lParam);
    static const std::map<uint32_t, Handler>& HandlerTable();
    int64_t Refuse(const char* what, int64_t value);

    // Start-up and exit (MainDlgLifecycle.cpp); the exit's steps are HubExit's (HubExit.cpp).
    friend class HubExit;
    friend FolderFaults::Host FolderFaultsHostOf(CMainDlg& hub);
    // The start-up steps before and after the cameras and views (MainDlgLifecycle.cpp).
    void OpenLogAndTidyFolders();
    void StartServicesAtStart();
    int StartCameraCaptures();
    int64_t OnExitApp(uint64_t, int64_t lParam);
    bool ConfirmExit();
    int StopAllRecordings();
    int64_t OnMinimize(uint64_t, int64_t);
    int64_t OnTrayNotify(uint64_t, int64_t lParam);
    void SaveLog();

    // Layouts and views (MainDlgLayout.cpp).
    void LoadSavedLayout();
    void SelectLayoutAtStart(int viewNumber);
    void TakeLayout(const LayoutRow& row);
    int LoadLayoutShape();
    void BuildSkinRegion(int skinId);
    void CreateViewWindow();
    void ShowViewWindow();
    void DestroyViewWindow();
    int64_t OnSetViewMode(uint64_t wParam, int64_t lParam);

    // Devices and frames (MainDlgDevices.cpp).
    void EnumerateDevices(bool quiet);
    int MatchCameraDevices(bool addNew);
    void AllocateFrameBuffers();
    void AllocateDeviceBuffers(int deviceIndex);
    void DeleteCaptureObjects();
    int64_t OnRefreshDevices(uint64_t, int64_t);
    int64_t OnWizCameraAdded(uint64_t, int64_t lParam);

    // Display and tour (MainDlgDisplay.cpp).
    // The live pictures are made by m_display on its own thread; the hub tells it what is shown
    // and hands each batch to the view.
    void StartViewTimer();
    void StopViewTimer();
    void OnPicturesReady();
    void RebuildDisplaySnapshot();
    void CycleCameras();
    int64_t OnNextCamera(uint64_t, int64_t);
    int64_t OnPrevCamera(uint64_t, int64_t);
    int64_t OnSelectCamera(uint64_t, int64_t lParam);
    void RestartPreview();

    // Delayed starts, counted by m_delays (MainDlgDelays.cpp); the other delays' messages go to
    // m_delays from the handler table.
    int64_t OnDelayRecord10s(uint64_t, int64_t lParam);
    int64_t OnDelaySnapshot10s(uint64_t, int64_t lParam);
    int64_t OnCountdownTick(uint64_t, int64_t);
    friend DelayedStarts::Host DelayedStartsHostOf(CMainDlg& hub);

    // The camera settings dialog on its six tabs (MainDlgCameraSettings.cpp).
    int64_t OnCameraBasicSetting(uint64_t wParam, int64_t lParam);
    int64_t OnMotionSetting(uint64_t wParam, int64_t lParam);
    int64_t OnAlertTypeSetting(uint64_t wParam, int64_t lParam);
    int64_t OnAlertFireSetting(uint64_t wParam, int64_t lParam);
    int64_t OnEventSchedulerSetting(uint64_t wParam, int64_t lParam);
    int64_t OnCameraVideoSetting(uint64_t wParam, int64_t lParam);

    // Small handlers (MainDlg.cpp).
    int64_t OnCameraRemoved(uint64_t, int64_t lParam);
    int64_t OnCamerasChanged(uint64_t, int64_t);
    int64_t OnLogFlushTick(uint64_t, int64_t);
    int64_t OnRecordIdleTick(uint64_t, int64_t);

    // The view-mode chooser, the welcome dialog and the commands they send (MainDlgDialogs.cpp).
    // Both dialogs are modal without a nested loop: their commands run from the main loop.
    int64_t OnSelectView(uint64_t, int64_t);
    int64_t OnWelcomeAtStart(uint64_t, int64_t);
    int64_t OnWelcomeWizard(uint64_t, int64_t);
    int64_t OnAddAllCameras(uint64_t, int64_t);
    int AddAllCameras();
    int64_t OnStartAllAlerts(uint64_t, int64_t);

    // Program settings and file tools, each modal without a nested loop (MainDlgSettings.cpp).
    int64_t OnGeneralSetting(uint64_t, int64_t);
    int64_t OnFileManager(uint64_t, int64_t);
    int64_t OnLogBrowser(uint64_t, int64_t);
    int64_t OnBackupSetting(uint64_t, int64_t);
    int64_t OnRemoteMonitorSetting(uint64_t, int64_t);
    // Remote security, report and control: no menu sends these (MainDlgRemoteAccess.cpp).
    int64_t OnRemoteSecuritySetting(uint64_t, int64_t);
    int64_t OnRemoteReportSetting(uint64_t, int64_t);
    int64_t OnRemoteControlSetting(uint64_t, int64_t);

    // The camera manager, opened like the settings dialogs (MainDlgCameraManager.cpp).
    int64_t OnCameraManager(uint64_t, int64_t);
    void ForgetPicturesOfEmptySlots();

    // The add-camera wizard, modal without a nested loop, and its live previews (MainDlgWizard.cpp).
    int64_t OnAddCamera(uint64_t, int64_t);
    int64_t OnWizPreview(uint64_t wParam, int64_t lParam);
    void DrawWizardPreviews(int device);  // view timer thread
    friend HubWindows::Host HubWindowsHostOf(CMainDlg& hub);

    // Recording (MainDlgRecording.cpp): the commands; names, files, sources, log lines, failures
    // and the record timer are m_recording's.
    int64_t OnStartRecord(uint64_t, int64_t lParam);
    int64_t OnStopRecord(uint64_t, int64_t lParam);
    int64_t OnRecordTick(uint64_t, int64_t);
    int StartManualRecording(int slot);
    int StartRecording(int slot);
    int StartAlertRecording(const std::string& purpose, int slot, int cameraIndex,
                            const std::string& fileName);
    void StartRecordTimer();
    friend RecordingEngine::Host RecordingEngineHostOf(CMainDlg& hub);

    // Pre-alarm cache and the merge of cached seconds in front of recordings (MainDlgCache.cpp): the
    // messages and the recorder, log and messages PreAlarmCache reports through; the rest forwards.
    friend PreAlarmCache::Host PreAlarmCacheHostOf(CMainDlg& hub);
    int64_t OnStartCacheRecording(uint64_t, int64_t);
    int64_t OnCacheRotateTick(uint64_t, int64_t);
    int64_t OnClearCameraCache(uint64_t, int64_t lParam);
    int64_t OnAlertVideoReady(uint64_t wParam, int64_t lParam);
    void StartCacheRecording();
    void RotateCacheSegments();

    // The alert engine's commands and ticks, forwarded to m_alertEngine (MainDlgAlerts.cpp).
    int64_t OnStartAlert(uint64_t, int64_t lParam);
    int64_t OnStopAlert(uint64_t, int64_t lParam);
    int64_t OnMotionTick(uint64_t, int64_t);
    int64_t OnAlertHoldTick(uint64_t, int64_t);
    // The motion and hold ticks, when a slot whose services run has anything they act on.
    void StartAlertTimers();
    void StopAlertTimersIfIdle();
    int64_t OnEndPeriodVideo(uint64_t, int64_t lParam);
    int64_t OnEndSchedulerVideo(uint64_t, int64_t lParam);
    int64_t OnEndMotionVideo(uint64_t, int64_t lParam);
    void FirePeriodAlerts(const CCameraData& camera, int slot);
    void FireSchedulerEvents(const CCameraData& camera, int slot, int cameraIndex);
    friend AlertEngineHost AlertEngineHostOf(CMainDlg& hub);

    // The alert actions (MainDlgAlertActions.cpp). Slots are checked; e-mail and FTP go to the
    // delivery threads of m_alertDeliveries, whose results come back on the UI thread.
    int PlayAlertSound(int index, const std::string& file);
    int TakeAlertSnapshot(int slot, const std::string& folder);
    // Slot -1 with a `url`: the page's test opens that address, whatever the camera holds.
    int OpenAlertUrl(int slot, const std::string& url = std::string());
    int RunAlertProgram(int index, const std::string& program, const std::string& parameters);
    int SendAlertEmail(int slot, const std::string& purpose);
    int UploadAlertFtp(int slot, const std::string& purpose);
    int RecordAlertVideo(int slot, const std::string& purpose);
    friend AlertDeliveriesHost AlertDeliveriesHostOf(CMainDlg& hub);

    // Publishing (MainDlgWeb.cpp).
    int64_t OnStartMonitor(uint64_t, int64_t lParam);
    int64_t OnStopMonitor(uint64_t, int64_t lParam);
    void KillAllTimers();

    // Snapshots (MainDlgSnapshot.cpp).
    int64_t OnSnapshot(uint64_t, int64_t lParam);
    // Saves the slot's picture into `folder` (the snapshot folder when empty): 1 saved, 0 not.
    int TakeSnapshot(int slot, const std::string& folder);
    // Saves the slot's picture, captioned at its snapshot size, as a new file at `path` (or its
    // first free numbered name), named then in m_slotSnapshotFileName: 1 saved, 0 not.
    int SaveFrameAsJpeg(int slot, const std::string& path);

    // Publishing through the web server (MainDlgWeb.cpp).
    int CreateWebFiles(int slot);
    bool StartWebServer();
    bool StopWebServer();
    bool PrepareWebPages();
    bool WriteWebCameraImages();
    int64_t OnWebImageTick(uint64_t, int64_t);
    void PublishMonitoredCameraCount();

    // Housekeeping: retention, the disk guard, backup, the remote-monitoring schedule, help and the
    // web client count (MainDlgHousekeeping.cpp).
    void ApplyAgeRetention();
    int64_t OnDiskSpaceTick(uint64_t, int64_t);
    int64_t OnBackupTick(uint64_t, int64_t);
    bool CheckBackupSchedule() const;
    void RunDataBackup();  // starts the backup on the backup thread
    int64_t OnMonitorScheduleTick(uint64_t, int64_t);
    void ApplyMonitorSchedule();
    int64_t OnShowHelp(uint64_t, int64_t);
    int64_t OnWebClientOpened(uint64_t, int64_t);
    int64_t OnWebClientClosed(uint64_t, int64_t);

    std::string CameraNameOfSlot(int slot) const { return m_slots.NameOf(slot); }
    const CCameraData* CameraOfSlot(int slot) const { return m_slots.CameraOf(slot); }

    std::unique_ptr<MessageQueue> m_messages;
    // What the engine's threads hand to the UI thread; declared before every one of them.
    PostedCalls m_posted;
    HubTimers m_timers{this, [this](uint32_t message) { PostMessage(message); }};
    HubSlotState m_state;
    std::array<int, kSlotCount> m_deviceCamera;
    std::array<int, kSlotCount> m_slotDrawOn;
    std::array<int, kSlotCount> m_slotPeriodRecording{}, m_slotSchedulerRecording{}, m_slotMotionRecording{},
        m_slotCacheRecording{};
    std::vector<int> m_cameraDrawOn;  // by camera index

    CaptureDeviceTable m_deviceTable{};
    int m_nDeviceCount = -1;
    std::array<std::unique_ptr<CCaptureGraph>, kMaxCaptureDevices> m_deviceCapture;
    // Which camera each slot shows, and the stops and starts when the cameras move between slots.
    SlotCameras m_slots{m_state.slotCamera, m_store.m_sysData.m_cameras, SlotCamerasHostOf(*this)};
    friend SlotCameras::Host SlotCamerasHostOf(CMainDlg& hub);

    // Layout state.
    std::string m_layoutKey = "st", m_prevLayoutKey = "st";
    int m_nLayoutSkin = 702, m_nPaintedSkin = 702;
    int m_nWindowWidth = 650, m_nWindowHeight = 470;
    ShapeTable m_shapeTable;
    bool m_bRegionPending = true;
    CViewBase* m_pView = nullptr;
    std::string m_strLastMessage;

    // Tour.
    int m_bCycleArmed = 1;
    std::array<std::array<int, kSlotCount>, 4> m_delaySeconds{};
    DelayedStarts m_delays{m_state.delayPending, m_delaySeconds, DelayedStartsHostOf(*this)};

    std::array<std::string, kSlotCount> m_slotVideoFileName;
    std::array<int, kSlotCount> m_slotMergePending{};

public:
    // Every slot's recordings, the recorder and the record timer, declared after the devices'
    // frames the timer's thread reads. Tests reach it for their seams: its disk, totals and timer.
    RecordingEngine m_recording{RecordingEngineHostOf(*this)};

private:
    // The view timer: declared after the devices' frames and captures its thread reads.
    LiveDisplay m_display{
        {.grab =
             [this](int d) {
                 if (CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get())
                     m_deviceFrames[static_cast<size_t>(d)].Grab(*capture, 0);
             },
         .latest = [this](int d) { return m_deviceFrames[static_cast<size_t>(d)].LatestShared(); },
         .noSignalSince = [this](int d) { return m_deviceFrames[static_cast<size_t>(d)].NoSignalSince(); },
         .picture = [this](int d, int viewType) { return m_deviceFrames.Picture(d, viewType); },
         .wizardPreviews = [this](int d) { DrawWizardPreviews(d); },
         .now = [] { return NowSeconds(); },
         .ready = [this] { m_posted.Post([this] { OnPicturesReady(); }); }}};

    QPointer<CWelcomeDlg> m_pWelcome;
    QPointer<CAddCamWizard> m_pWizard;
    int m_bWizardPreview = 0;
    // The cover, the tray, the window's place, and the dialogs' opening and closing.
    HubWindows m_windows{*this,         m_store,        m_state,
                         m_pWelcome,    m_pWizard,      m_bWizardPreview,
                         m_deviceTable, m_nDeviceCount, HubWindowsHostOf(*this)};
    // Web server: the export timer's flag (set while the server runs), the port messages shown,
    // and the serving threads' log lines on their way to the UI thread. The server is declared
    // after what its log reaches, so it is destroyed, its threads joined, before that.
    int m_bWebImageTimer = 0;
    int m_nPortErrorShown = 0;
    // The folders that cannot be written, each told once a run.
    FolderFaults m_folders{FolderFaultsHostOf(*this)};
    WebLogQueue m_webLog{
        {.wake = [this] { m_posted.Post([this] { m_webLog.Drain(); }); },
         .write = [this](std::string line) { m_store.m_sysData.m_logLines.AddLine(std::move(line)); }}};
    CWebServer m_webServer{[this](const std::string& line) { m_webLog.Put(line); }};

    int m_nConnections = 0;
    std::unique_ptr<IpCameraFetcher> m_ipFetcher;  // made on first use
    // Pre-alarm cache per slot. The cache is declared after what its merges log or post to, so
    // they are joined before that goes away.
    std::array<CCacheSegmentList, kSlotCount> m_slotCacheSegments;
    std::array<int64_t, kSlotCount> m_slotCacheSegmentStart{};

public:
    // Tests reach the cache for its clock, the merges' disk and their state, and the alert engine
    // for a merged clip's deliveries.
    PreAlarmCache m_cache{
        {m_slotCacheSegments, m_slotCacheSegmentStart, m_slotCacheRecording, m_slotMergePending},
        PreAlarmCacheHostOf(*this)};
    // The alert engine, and the alert deliveries, declared after what their results reach:
    // destroyed, their threads joined, before them.
    AlertEngine m_alertEngine{AlertEngineHostOf(*this)};

private:
    AlertDeliveries m_alertDeliveries{AlertDeliveriesHostOf(*this)};
    // Retention and the backup; the backup's lines come back to the UI thread.
    HousekeepingRuns m_housekeeping{HousekeepingRuns::Host{
        .log = [this](const std::string& line) { AddLog(line); },
        .linesWaiting = [this] { m_posted.Post([this] { m_housekeeping.TakeBackupLines(); }); },
        .heldFiles = [this] { return m_recording.Recorder().HeldFiles(); },
        .busyFiles = [this] { return m_cache.FilesOfRunningMerges(); },
    }};

    QEventLoop* m_pRunLoop = nullptr;  // Run()'s loop, left by the exit sequence alone

    // Disk space (MainDlgHousekeeping.cpp, MainDlgAlertActions.cpp): the recordings stopped for it
    // and their resume, refused starts, and the notice told once a run.
    DiskSpaceGuard m_diskGuard;
    // What m_diskGuard acts on and tells: the disk, the log, the boxes and the recordings it stops
    // and resumes (MainDlgHousekeeping.cpp).
    friend DiskSpaceGuard::Host DiskGuardHostOf(CMainDlg& hub);
};
