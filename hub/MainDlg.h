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
#include "core/SysDataStore.h"
#include "engine/alerts/AlertDeliveries.h"
#include "engine/alerts/AlertEngine.h"
#include "engine/cache/CacheSegmentList.h"
#include "engine/cache/PreAlarmCache.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "engine/capture/DeviceFrames.h"
#include "engine/display/LiveDisplay.h"
#include "engine/exit/ExitPlan.h"
#include "engine/housekeeping/HousekeepingRuns.h"
#include "engine/layout/LayoutTable.h"
#include "engine/layout/ShapeTable.h"
#include "engine/motion/MotionDevice.h"
#include "engine/recording/DiskSpaceGuard.h"
#include "engine/recording/Recorder.h"
#include "engine/recording/Recordings.h"
#include "engine/snapshot/Caption.h"
#include "hub/HubTimers.h"
#include "hub/HubWindows.h"
#include "netserver/http/WebServer.h"
#include "platform/app/Clock.h"
#include "platform/app/PeriodicThread.h"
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

// What the alert engine and its deliveries read of the hub and tell it (MainDlgAlert*.cpp).
AlertEngineHost AlertEngineHostOf(CMainDlg& hub);
AlertDeliveriesHost AlertDeliveriesHostOf(CMainDlg& hub);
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
    // ExitApp for a signal: nobody may be there to answer, so a message box standing is closed
    // unanswered (the log names it), none is asked from now on, and the exit runs once the box's
    // loop has returned. UI thread.
    void ExitOnSignal();
    // Whether start-up completed.
    bool Initialised() const { return m_exit.StartedUp(); }

    // Queries used across the engine (UI thread).
    void RebuildSlotMap();
    // The display slot -> camera index map of a camera list: enabled, available local cameras in
    // list order, -1 for the slots left over.
    static std::array<int, kSlotCount> SlotMapOf(const std::vector<CCameraData>& cams);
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
    bool IsRecordTimerRunning() const { return m_recordTimer.IsRunning(); }
    int DeviceCount() const { return m_nDeviceCount; }
    // Whether the capture object of a device index runs.
    bool IsCaptureRunning(int device) const;
    // The newest picture of IP camera `cameraIndex` into `frame` (scaled to its size; an empty frame
    // takes the picture's): 1 when a picture fetched since the last call was there, else 0. Never
    // waits on the network: each call starts the next fetch on the fetch thread. UI thread.
    int FetchIpCameraImage(int cameraIndex, Frame& frame);
    // The help page in the program folder.
    static constexpr const char* kHelpFileName = "tessaly.htm";
    // A copy of the newest frame of a device (empty when none).
    Frame DeviceFrame(int deviceIndex) const;
    // The last snapshot saved for a slot; empty when none or when the last one failed.
    std::string LastSnapshotFile(int slot) const;
    // The pre-alarm cache and its merges (test seam: its clock, the merges' disk, their state).
    PreAlarmCache& Cache() { return m_cache; }
    // Test seam: where the recordings of a purpose write their files.
    void SetRecordFileOpener(RecordPurpose purpose, const FileOpener& opener);
    // Waits until a file whose recording ended is finished.
    void WaitFileFinished(const std::string& path) const { m_recorder.WaitClosed(path); }
    // The recorder's totals over every recording so far (frames handed to the writers); any thread.
    RecordCounters RecordTotals() const { return m_recorder.Counters(); }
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
    // Delivers a slot's merged alert clip of `purpose` again, as its clip was delivered when it
    // ended (e-mail and FTP only), with the merge's log lines. UI thread.
    void DeliverMergedClip(int slot, RecordPurpose purpose);

    CSysDataStore m_store;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void reject() override;  // the close key and the window's close command
    void closeEvent(QCloseEvent* event) override;

private:
    using Handler = int64_t (CMainDlg::*)(uint64_t wParam, int64_t lParam);
    int64_t Dispatch(uint32_t message, uint64_t wParam, int64_t lParam);
    static const std::map<uint32_t, Handler>& HandlerTable();
    int64_t Refuse(const char* what, int64_t value);

    // Start-up and exit (MainDlgLifecycle.cpp).
    void CreateFolders();
    // False, with the folder and the reason logged and shown in a box, when no file can be made
    // in `folder` (a user who may not write it, a read-only disk).
    bool CheckFolderWritable(const std::string& folder);
    // After a write into `folder` failed: whether the folder itself cannot be written. Then its
    // reason is logged (once a run for each folder), and when its permissions or a read-only mount
    // refuse the write, the box the start shows for such a folder is shown, once a run and without
    // holding the window. UI thread.
    bool ReportFolderWriteFailure(const std::string& folder);
    int StartCameraCaptures();
    int64_t OnExitApp(uint64_t, int64_t lParam);
    bool ConfirmExit();
    int StopAllRecordings();
    // Runs the exit's steps (the plan's order) with `viewNumber` remembered, then leaves the loop.
    void ExitSequence(int viewNumber);
    // The hub's work in each step of the exit.
    ExitPlan::Steps ExitSteps();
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
    void OnPicturesReady(const LiveDisplay::Pictures& pictures);
    QImage DevicePicture(int device, int viewType);  // any thread
    void RebuildDisplaySnapshot();
    void CycleCameras();
    int64_t OnNextCamera(uint64_t, int64_t);
    int64_t OnPrevCamera(uint64_t, int64_t);
    int64_t OnSelectCamera(uint64_t, int64_t lParam);
    int64_t OnRestartViewTimer(uint64_t, int64_t);
    void RestartPreview();

    // Delayed starts (MainDlgDelays.cpp).
    int64_t StartDelay(int action, int seconds, int64_t lParam);
    int64_t OnDelayRecord10s(uint64_t, int64_t lParam);
    int64_t OnDelayRecord20s(uint64_t, int64_t lParam);
    int64_t OnDelayAlert10s(uint64_t, int64_t lParam);
    int64_t OnDelayAlert20s(uint64_t, int64_t lParam);
    int64_t OnDelayMonitor10s(uint64_t, int64_t lParam);
    int64_t OnDelayMonitor20s(uint64_t, int64_t lParam);
    int64_t OnDelaySnapshot5s(uint64_t, int64_t lParam);
    int64_t OnDelaySnapshot10s(uint64_t, int64_t lParam);
    int64_t OnCountdownTick(uint64_t, int64_t);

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
    int64_t OnNormalizeViewNumber(uint64_t, int64_t lParam);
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
    // What ran for a camera whose slot a new order took away, to start again in its new slot.
    struct MovedCamera {
        int camera;  // index in the reordered list
        bool recording, monitoring, alert;
    };
    std::vector<MovedCamera> StopMovedCameras(const std::vector<int>& order);
    void RestartMovedCameras(const std::vector<MovedCamera>& moved);
    void ForgetPicturesOfEmptySlots();
    // Ends everything that runs for the slot, each with its usual log line.
    void StopSlotServices(int slot);

    // The add-camera wizard, modal without a nested loop, and its live previews (MainDlgWizard.cpp).
    int64_t OnAddCamera(uint64_t, int64_t);
    int64_t OnWizPreview(uint64_t wParam, int64_t lParam);
    void DrawWizardPreviews(int device);  // view timer thread
    friend HubWindows::Host HubWindowsHostOf(CMainDlg& hub);

    // Recording (MainDlgRecording.cpp): the commands and the record timer; names, files, log lines
    // and failures are m_recordings'.
    int64_t OnStartRecord(uint64_t, int64_t lParam);
    int64_t OnStopRecord(uint64_t, int64_t lParam);
    int64_t OnRecordTick(uint64_t, int64_t);
    int StartManualRecording(int slot);
    int StartRecording(int slot);
    int StartAlertRecording(const std::string& purpose, int slot, int cameraIndex,
                            const std::string& fileName);
    int OpenRecording(RecordPurpose purpose, int slot, const CCameraData& camera,
                      const std::string& fileName);
    std::string MakeRecordingName(int slot, RecordPurpose purpose);
    void StartRecordTimer();
    // Wires the recorder and m_recordings to the devices, the log, the boxes and the UI thread.
    void InitRecording();
    void RefreshRecordSources();
    int* RecordingFlags(RecordPurpose purpose);

    // Pre-alarm cache and the merge of cached seconds in front of recordings (MainDlgCache.cpp): the
    // messages and the recorder, log and messages PreAlarmCache reports through; the rest forwards.
    PreAlarmCache::Host CacheHost();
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

    // Publishing (MainDlgWeb.cpp) and commands whose dialogs live elsewhere (MainDlgServices.cpp).
    int64_t OnStartMonitor(uint64_t, int64_t lParam);
    int64_t OnStopMonitor(uint64_t, int64_t lParam);
    int64_t OnPlainCommand(uint64_t, int64_t);  // commands without parameters
    void KillAllTimers();

    // Snapshots (MainDlgSnapshot.cpp).
    int64_t OnSnapshot(uint64_t, int64_t lParam);
    // Saves the slot's picture into `folder` (the snapshot folder when empty): 1 saved, 0 not.
    int TakeSnapshot(int slot, const std::string& folder);
    // The usual name of a snapshot of the slot taken now in `folder` (as TakeSnapshot); a taken
    // name makes the snapshot NAME-1.jpg and so on. Empty when the time cannot be read.
    std::string SnapshotPath(int slot, const std::string& folder) const;
    // Saves the slot's picture, captioned at its snapshot size, as a new file at `path` (or its
    // first free numbered name), named then by LastSnapshotFile: 1 saved, 0 not.
    int SaveFrameAsJpeg(int slot, const std::string& path);
    void SetHubTimer(int id, int periodMs, uint32_t message);

    // Publishing through the web server (MainDlgWeb.cpp).
    int CreateWebFiles(int slot);
    bool StartWebServer();
    bool StopWebServer();
    bool PrepareWebPages();
    bool WriteWebCameraImages();
    int64_t OnWebImageTick(uint64_t, int64_t);
    void PublishMonitoredCameraCount();
    Frame WebPictureOfSlot(int slot);
    void QueueWebLogLine(const std::string& line);  // any thread
    void TakeWebLogLines();

    // Housekeeping: retention, the disk guard, backup, the remote-monitoring schedule, help and the
    // web client count (MainDlgHousekeeping.cpp).
    void ApplyAgeRetention();
    int64_t OnDiskSpaceTick(uint64_t, int64_t);
    int64_t OnBackupTick(uint64_t, int64_t);
    bool CheckBackupSchedule() const;
    void RunDataBackup();      // starts the backup on the backup thread
    void UpdateBackupTimer();  // IDT_BACKUP set or killed by the backup's enable flag
    int64_t OnMonitorScheduleTick(uint64_t, int64_t);
    void ApplyMonitorSchedule();
    int64_t OnShowHelp(uint64_t, int64_t);
    int64_t OnWebClientOpened(uint64_t, int64_t);
    int64_t OnWebClientClosed(uint64_t, int64_t);

    std::string CameraNameOfSlot(int slot) const;
    const CCameraData* CameraOfSlot(int slot) const;

    std::unique_ptr<MessageQueue> m_messages;
    HubTimers m_timers{this};
    HubSlotState m_state;
    std::array<int, kSlotCount> m_deviceCamera;
    std::array<int, kSlotCount> m_slotDrawOn;
    std::array<int, kSlotCount> m_slotPeriodRecording{}, m_slotSchedulerRecording{}, m_slotMotionRecording{},
        m_slotCacheRecording{};
    std::vector<int> m_cameraDrawOn;  // by camera index
    std::array<std::string, kSlotCount> m_slotSnapshotFileName;

    CaptureDeviceTable m_deviceTable{};
    int m_nDeviceCount = -1;
    std::array<std::unique_ptr<CCaptureGraph>, kMaxCaptureDevices> m_deviceCapture;
    std::array<DeviceFrames, kMaxCaptureDevices> m_deviceFrames;
    std::array<CMotionDevice, kMaxCaptureDevices> m_motion;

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

    CaptionPainter m_snapshotCaption;  // the UI thread's: snapshots, web pictures
    // Declared before the recorder: the recorder's threads, joined when it goes, report to it.
    Recordings m_recordings{m_recorder};
    CRecorder m_recorder;  // declared before the record timer: the timer's thread ends first
    // The view timer: declared after the devices' frames and captures its thread reads.
    LiveDisplay m_display{
        {.grab =
             [this](int d) {
                 if (CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get())
                     m_deviceFrames[static_cast<size_t>(d)].Grab(*capture, 0);
             },
         .latest = [this](int d) { return m_deviceFrames[static_cast<size_t>(d)].LatestShared(); },
         .noSignalSince = [this](int d) { return m_deviceFrames[static_cast<size_t>(d)].NoSignalSince(); },
         .picture = [this](int d, int viewType) { return DevicePicture(d, viewType); },
         .wizardPreviews = [this](int d) { DrawWizardPreviews(d); },
         .now = [] { return NowSeconds(); },
         .ready =
             [this](LiveDisplay::Pictures pictures) {
                 QMetaObject::invokeMethod(
                     this, [this, pictures = std::move(pictures)] { OnPicturesReady(pictures); });
             }}};
    PeriodicThread m_recordTimer;
    std::array<std::string, kSlotCount> m_slotVideoFileName;
    std::array<int, kSlotCount> m_slotMergePending{};

    QPointer<CWelcomeDlg> m_pWelcome;
    QPointer<CAddCamWizard> m_pWizard;
    int m_bWizardPreview = 0;
    // The cover, the tray, the window's place, and the dialogs' opening and closing.
    HubWindows m_windows{*this,         m_store,        m_state,
                         m_pWelcome,    m_pWizard,      m_bWizardPreview,
                         m_deviceTable, m_nDeviceCount, HubWindowsHostOf(*this)};
    // Web server: the export timer's flag (set while the server runs), the port messages shown,
    // and the serving threads' log lines waiting for the UI thread. The server is declared after
    // what its log reaches, so it is destroyed, its threads joined, before that.
    int m_bWebImageTimer = 0;
    int m_nPortErrorShown = 0;
    bool m_bFolderBoxShown = false;  // the unwritable-folder box, shown once a run
    std::set<std::string> m_unwritableFoldersLogged;
    std::mutex m_webLogMutex;
    std::vector<std::string> m_webLogLines;
    CWebServer m_webServer{[this](const std::string& line) { QueueWebLogLine(line); }};

    int m_nConnections = 0;
    std::unique_ptr<IpCameraFetcher> m_ipFetcher;  // made on first use
    // Pre-alarm cache per slot. The cache is declared after what its merges log or post to, so
    // they are joined before that goes away.
    std::array<CCacheSegmentList, kSlotCount> m_slotCacheSegments;
    std::array<int64_t, kSlotCount> m_slotCacheSegmentStart{};
    PreAlarmCache m_cache{
        {m_slotCacheSegments, m_slotCacheSegmentStart, m_slotCacheRecording, m_slotMergePending},
        CacheHost()};
    // The alert engine, and the alert deliveries, declared after what their results reach:
    // destroyed, their threads joined, before them.
    AlertEngine m_alertEngine{AlertEngineHostOf(*this)};
    AlertDeliveries m_alertDeliveries{AlertDeliveriesHostOf(*this)};
    // Retention and the backup; the backup's lines come back to the UI thread.
    HousekeepingRuns m_housekeeping{HousekeepingRuns::Host{
        .log = [this](const std::string& line) { AddLog(line); },
        .linesWaiting =
            [this] {
                QMetaObject::invokeMethod(
                    this, [this] { m_housekeeping.TakeBackupLines(); }, Qt::QueuedConnection);
            },
        .heldFiles = [this] { return m_recorder.HeldFiles(); },
        .busyFiles = [this] { return m_cache.FilesOfRunningMerges(); },
    }};

    QEventLoop* m_pRunLoop = nullptr;  // Run()'s loop, left by the exit sequence alone

    // Disk space (MainDlgHousekeeping.cpp, MainDlgAlertActions.cpp): the recordings stopped for it
    // and their resume, refused starts, and the notice told once a run.
    DiskSpaceGuard m_diskGuard;
    // Wires m_diskGuard to the disk, the log, the boxes and the recordings it stops and resumes.
    void InitDiskGuard();
};
