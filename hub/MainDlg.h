#pragma once
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QSystemTrayIcon>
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
#include "engine/alerts/AlertSlots.h"
#include "engine/alerts/DeliveryNotices.h"
#include "engine/alerts/DeliveryWorker.h"
#include "engine/cache/AviMergeThread.h"
#include "engine/cache/CacheSegmentList.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "engine/capture/DeviceFrames.h"
#include "engine/display/LiveDisplay.h"
#include "engine/housekeeping/BackupWorker.h"
#include "engine/layout/LayoutTable.h"
#include "engine/layout/ShapeTable.h"
#include "engine/motion/MotionDevice.h"
#include "engine/recording/DiskSpaceGuard.h"
#include "engine/recording/Recorder.h"
#include "engine/snapshot/Caption.h"
#include "hub/HubTimers.h"
#include "netserver/http/WebServer.h"
#include "platform/app/Clock.h"
#include "platform/app/ExitSignals.h"
#include "platform/app/PeriodicThread.h"
#include "platform/app/Sound.h"
#include "ui/hub/HubMessages.h"
#include "ui/hub/HubState.h"

class CAddCamWizard;
struct CamHubAccess;
class CCaptureGraph;
class FileRetention;
class IpCameraFetcher;
class CCoverWnd;
class CSelectViewDlg;
class CViewBase;
class CWelcomeDlg;
class MessageQueue;
class QEventLoop;

// The hub: kelvane's main window. It owns the settings store, the per-slot and per-device state,
// the capture objects and frames, the current view and the timers, and receives every command as
// a private message through one dispatch function. Handlers run on the UI thread, return 0 when
// done and -1 when they refuse; a slot, camera or layout number out of range is refused and
// logged, never used as an index. Its handlers live in files by concern (MainDlg*.cpp).
class CMainDlg : public QDialog {
    Q_OBJECT
    // Declared first, so it stands until every other member has been torn down.
    ExitWatchdog m_exitWatchdog;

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
    bool Initialised() const { return m_bInitialised; }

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
    // The tray icon's tip.
    static constexpr const char* kTrayTip = "Quarvel Pendravel";
    // The help page in the program folder.
    static constexpr const char* kHelpFileName = "tessaly.htm";
    // A copy of the newest frame of a device (empty when none).
    Frame DeviceFrame(int deviceIndex) const;
    // The last snapshot saved for a slot; empty when none or when the last one failed.
    std::string LastSnapshotFile(int slot) const;
    // The slot's pre-alarm cache segments, oldest first; whether a finished recording of the slot
    // waits for its merge; how many merges have not reported yet.
    const std::vector<CacheSegment>& CacheSegments(int slot) const;
    bool MergePending(int slot) const;
    int MergesRunning() const { return static_cast<int>(m_mergeThreads.size()); }
    // Test seam: where the recordings of a purpose write their files.
    void SetRecordFileOpener(RecordPurpose purpose, const FileOpener& opener);
    // Waits until a file whose recording ended is finished.
    void WaitFileFinished(const std::string& path) const { m_recorder.WaitClosed(path); }
    // The recorder's totals over every recording so far (frames handed to the writers); any thread.
    RecordCounters RecordTotals() const { return m_recorder.Counters(); }
    // Test seam: where merged files are written.
    void SetMergeFileOpener(FileOpener opener) { m_mergeOpener = std::move(opener); }
    // Test seam: the clock that does not step, by which cached seconds are picked.
    void SetCacheClock(std::function<SteadyTime()> now) { m_cacheClock = std::move(now); }
    // Test seam: a disk over the backup's copies (backups started afterwards).
    void SetBackupFileWrapper(FileWrapper wrap) { m_backupWrap = std::move(wrap); }
    // Whether a backup runs on the backup thread; whether it was asked to stop. Any thread.
    bool BackupRunning() const { return m_backupWorker.Running(); }
    bool BackupStopping() const { return m_backupWorker.Stopping(); }
    // How long the exit waits for the backup, and for the whole teardown before the process ends
    // without it (zero: no bound, the default: a test program must not be ended by one hub).
    void SetExitBounds(std::chrono::milliseconds backup, std::chrono::milliseconds whole);
    // Test seam: how long mail and upload deliveries wait for a connection and for each reply.
    void SetDeliveryTimeouts(int connectMs, int replyMs) { m_delivery.SetTimeouts(connectMs, replyMs); }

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
    void ExitSequence(int viewNumber);
    // Saves the settings at exit, logging a failure once.
    void SaveSettingsAtExit();
    // Takes every window of the program off the screen, tray icon included: a window left up
    // would stand unpainted while a disk or a server holds the exit.
    void HideWindowsAtExit();
    // `want` from now, but no later than `margin` before the exit's watchdog ends the process (or
    // halfway there, when less is left), so that each wait of the exit leaves the steps after it
    // their time.
    BootClock::time_point ExitDeadline(std::chrono::milliseconds want,
                                       std::chrono::milliseconds margin) const;
    // The watchdog's last words when the exit is cut short: what it was waiting for, in the log
    // and on standard error. Watchdog thread.
    void ExitCutShort(ExitWatchdog::Cut cut);
    int64_t OnMinimize(uint64_t, int64_t);
    int64_t OnTrayNotify(uint64_t, int64_t lParam);
    // Puts the tray icon up (made on first use); whether it is visible, which it never is on a
    // desktop without a tray.
    bool ShowTrayIcon();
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
    void CentreOnScreen();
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
    int64_t OpenCameraSettings(const std::string& tabKey, uint64_t wParam, int64_t lParam);
    void OnCameraSettingsClosed(const std::string& tabKey);
    CamHubAccess CameraSettingsAccess();
    // The wizard's "customize" step: the camera settings dialog on the wizard's copy of the new
    // camera, modal to the wizard; `done` gets whether it ended with OK and the edited copy.
    void CustomizeNewCamera(QWidget* wizard, const CCameraData& camera, int cameraIndex,
                            std::function<void(bool ok, const CCameraData& edited)> done);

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
    int64_t OpenWelcome();
    void OnWelcomeClosed(CWelcomeDlg* dialog);
    int64_t OnAddAllCameras(uint64_t, int64_t);
    int AddAllCameras();
    int64_t OnStartAllAlerts(uint64_t, int64_t);
    void CloseDialogs();

    // Program settings and file tools, each modal without a nested loop (MainDlgSettings.cpp).
    int64_t OnGeneralSetting(uint64_t, int64_t);
    int64_t OnFileManager(uint64_t, int64_t);
    int64_t OnLogBrowser(uint64_t, int64_t);
    int64_t OnBackupSetting(uint64_t, int64_t);
    int64_t OnRemoteMonitorSetting(uint64_t, int64_t);
    void OnRemoteMonitorClosed(int result);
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
    void OnCameraManagerClosed(const std::vector<int>& order);
    std::vector<MovedCamera> StopMovedCameras(const std::vector<int>& order);
    void RestartMovedCameras(const std::vector<MovedCamera>& moved);
    void ForgetPicturesOfEmptySlots();
    // Ends everything that runs for the slot, each with its usual log line.
    void StopSlotServices(int slot);
    // Shows `dialog` (owned from now on) in place of any settings dialog still open; `closed`
    // runs with its result when it ends.
    int64_t OpenSettingsDialog(QDialog* dialog, std::function<void(int)> closed = {});
    void CloseSettingsDialog();

    // The add-camera wizard, modal without a nested loop, and its live previews (MainDlgWizard.cpp).
    int64_t OnAddCamera(uint64_t, int64_t);
    int64_t OnWizPreview(uint64_t wParam, int64_t lParam);
    void OnWizardClosed(CAddCamWizard* wizard, int result);
    void DiscardWizard();
    void DrawWizardPreviews(int device);  // view timer thread

    // Recording (MainDlgRecording.cpp).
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
    void InitRecording();
    void RefreshRecordSources();
    void OnRecordingFailed(int slot, RecordPurpose purpose, uint64_t recording, bool created);
    int* RecordingFlags(RecordPurpose purpose);
    // Waits for a start's file at most what is left of this event-loop turn's time for disks;
    // whether the opening's result is known.
    bool WaitForOpening(const std::shared_future<int>& opening);
    // Logs a line of `camera` in the order of its events: once `after` (when given) is finished,
    // with its result, and never before a line of the camera logged earlier waits for its file.
    void LogCameraLine(const std::string& camera, std::shared_ptr<const FileClose> after,
                       std::function<std::string(int result)> line);
    void LogCameraLinesDue(const std::string& camera);
    // Leaving: waits for the files ended so far while their disks make progress, within a bound,
    // and logs those left unfinished; whether it logged any. The second ends every recording still
    // running first.
    bool FinishEndedRecordings();
    bool EndRecordingsAtExit();
    // Whether a manual recording or an alert clip runs: what StopAllRecordings stops.
    bool RecordingsToStop() const;
    // A recording stopped (`started`) or refused for its disk, `why` naming how (full, below its
    // free-space minimum, failing): told once a run in a box that does not hold the window, never
    // while leaving.
    void ShowDiskStopBox(bool started, const std::string& why);
    // After a recording's writer failed: a folder that refuses every file is logged and told by its
    // own box; else, with `box`, a disk that is full or fails is told by the one above. UI thread.
    void ReportRecordingDiskFailure(bool started, const CAviVfwWriter& writer, bool box);
    std::string FreeSpaceBelowText() const;  // `why` for a disk below its free-space minimum

    // Pre-alarm cache and the merge of cached seconds in front of recordings (MainDlgCache.cpp).
    int64_t OnStartCacheRecording(uint64_t, int64_t);
    int64_t OnCacheRotateTick(uint64_t, int64_t);
    int64_t OnClearCameraCache(uint64_t, int64_t lParam);
    int64_t OnAlertVideoReady(uint64_t wParam, int64_t lParam);
    void StartCacheRecording();
    void RotateCacheSegments();
    void StartCacheSegment(int slot);
    void PruneCacheSegments(int slot, int keep);
    // The cache segment of `second` failed, to start when its file was never `created`, else to
    // stop (logged once until it records again); or it recorded its whole second.
    void CacheFailed(int slot, int64_t second, bool created);
    void CacheRecovered(int slot, int64_t second);
    // Whether a slot's cache segments name `path`.
    bool CacheSegmentListed(const std::string& path) const;
    std::vector<CachedWindow> PendingCacheWindows(int slot);
    // The cached seconds a recording of the slot beginning now gets; fixes them for the recording
    // of (purpose, slot) beginning now.
    CachedWindow CachedWindowNow(int slot) const;
    void FixCachedWindow(RecordPurpose purpose, int slot);
    // Starts merging the cached seconds of `window` in front of the finished `clipFile`: 1 started,
    // 0 when the thread could not be created (the slot's pending flag is then updated). The merge
    // waits for `clipClose` (none: the clip is finished already) and gives up when the file could
    // not be finished.
    int StartMergeThread(RecordPurpose purpose, int slot, const std::string& clipFile,
                         const CachedWindow& window, std::shared_ptr<const FileClose> clipClose);
    void UpdateMergePending(int slot);
    // After an alert clip ended: merges the cached seconds in front when its camera asks for it.
    void MergeAlertClip(RecordPurpose purpose, int slot, std::shared_ptr<const FileClose> clipClose);
    // Start-up: removes what an exit cut short left of the cache and its merges, saying so.
    void RemoveCacheLeftoversAtStart();
    // Exit: the merges end (within the bound, joined when they did), then every segment is deleted.
    void StopCacheAndMerges();

    // The alert engine: services, motion and hold ticks, period and scheduler firing (MainDlgAlerts.cpp).
    int64_t OnStartAlert(uint64_t, int64_t lParam);
    int64_t OnStopAlert(uint64_t, int64_t lParam);
    int64_t OnMotionTick(uint64_t, int64_t);
    int64_t OnAlertHoldTick(uint64_t, int64_t);
    // The motion and hold ticks, when a slot whose services run has anything they act on.
    void StartAlertTimers();
    // The same ticks unconditionally (a running clip needs its end step).
    void RunAlertTimers();
    void StopAlertTimersIfIdle();
    void DetectMotion(int slot);
    void EndAlertClips(int slot);  // those that are long enough
    // Ends the bank's clip now, long enough or not: writer closed, merge started when asked, flag
    // cleared, deliveries made.
    void EndAlertClip(int slot, ClipBank bank);
    int64_t EndClipCommand(ClipBank bank, int64_t lParam);
    int64_t OnEndPeriodVideo(uint64_t, int64_t lParam);
    int64_t OnEndSchedulerVideo(uint64_t, int64_t lParam);
    int64_t OnEndMotionVideo(uint64_t, int64_t lParam);
    void FirePeriodAlerts(const CCameraData& camera, int slot);
    void FireSchedulerEvents(const CCameraData& camera, int slot, int cameraIndex);
    void FireAction(AlertAction action, int slot, const char* purpose);

    // The alert actions and their deliveries (MainDlgAlertActions.cpp). Slots are checked; e-mail and
    // FTP go to the delivery thread and their results come back to OnDeliveryDone.
    int PlayAlertSound(int index, const std::string& file);
    int TakeAlertSnapshot(int slot, const std::string& folder);
    // Slot -1 with a `url`: the page's test opens that address, whatever the camera holds.
    int OpenAlertUrl(int slot, const std::string& url = std::string());
    int RunAlertProgram(int index, const std::string& program, const std::string& parameters);
    int SendAlertEmail(int slot, const std::string& purpose);
    int UploadAlertFtp(int slot, const std::string& purpose);
    int RecordAlertVideo(int slot, const std::string& purpose);
    std::string StartAlertClip(int slot, const std::string& purpose, ClipDelivery delivery);
    int QueueAlertMail(int cameraIndex, const std::vector<std::string>& files, const std::string& doneLog);
    // Sends the files of a finished clip by its deliveries: one e-mail carrying every file, one
    // upload each; the e-mail's line names the last, the file the recording ended in.
    void DeliverClipFiles(const std::vector<ClipDelivery>& deliveries, int cameraIndex,
                          const CAlertType& settings, int slot, const std::vector<std::string>& files,
                          const std::string& mailLine, const std::string& ftpLine);
    int QueueFtpUpload(const CAlertType& settings, int slot, const std::string& file,
                       const std::string& doneLog, int part = 0);
    void OnDeliveryDone(const DeliveryResult& result);
    // The log lines of a finished delivery.
    void LogDeliveryResult(const DeliveryResult& result);
    // Exit: the deliveries still queued (the clips cut short) get a bounded time to reach their
    // servers; each one that does not is logged as dropped.
    void FinishDeliveries();
    // One line for the alert deliveries the full queue dropped, and the first time a run a box.
    void LogDroppedDeliveries(DeliveryJob::Kind kind, int dropped);
    // A delivery failure's box, when the notices say it is news.
    void ShowFailureBox(const DeliveryResult& result);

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
    FileRetention Retention();
    void ApplyAgeRetention();
    void ApplyFreeSpaceRetention();
    // Whether a new snapshot is refused: its minimum is on and the free space of its folder's disk
    // is below it or cannot be read.
    bool SnapshotDiskBelowMinimum() const;
    int64_t OnDiskSpaceTick(uint64_t, int64_t);
    // The manual recordings and alert clips the tick stopped short of free space start again, in
    // new files, once the disk (with `freeKB` free) has room above its minimum; tried every few
    // seconds.
    void ResumeRecordingsStoppedForSpace(int64_t freeKB);
    int64_t OnBackupTick(uint64_t, int64_t);
    bool CheckBackupSchedule() const;
    void RunDataBackup();  // starts the backup on the backup thread
    void TakeBackupLines();
    // Leaving: stops a backup that runs, then, when backup at every exit is ticked, runs the
    // backup and waits for it; after the settings are saved. A backup that does not end within
    // the bound is left unfinished, with a log line.
    void BackUpAtExit();
    void UpdateBackupTimer();  // IDT_BACKUP set or killed by the backup's enable flag
    int64_t OnMonitorScheduleTick(uint64_t, int64_t);
    void ApplyMonitorSchedule();
    void ScheduleMonitoring(bool start);
    int64_t OnShowHelp(uint64_t, int64_t);
    int64_t OnWebClientOpened(uint64_t, int64_t);
    int64_t OnWebClientClosed(uint64_t, int64_t);

    std::string CameraNameOfSlot(int slot) const;
    const CCameraData* CameraOfSlot(int slot) const;
    std::string Title() const;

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
    CRecorder m_recorder;              // declared before the record timer: the timer's thread ends first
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
    // The files each recording was written into; its rollover namer adds to them.
    std::array<std::array<std::shared_ptr<RecordingFiles>, kSlotCount>, kRecordPurposeCount> m_recordingFiles;
    std::array<int, kSlotCount> m_slotMergePending{};
    // What the recording starts of this event-loop turn waited on disks; reset at the next turn.
    BootClock::duration m_startWaitSpent{};
    bool m_startWaitResetQueued = false;
    struct CameraLine {
        std::shared_ptr<const FileClose> after;
        std::function<std::string(int)> line;
    };
    std::map<std::string, std::deque<CameraLine>> m_cameraLines;  // lines waiting, by camera name
    // Set while the free-space tick stops the recordings.
    bool m_stoppingForDiskSpace = false;

    std::unique_ptr<CCoverWnd> m_pCover;  // only during start-up
    QPointer<CSelectViewDlg> m_pSelectView;
    QPointer<CWelcomeDlg> m_pWelcome;
    QPointer<QDialog> m_pCameraSettings;
    QPointer<QDialog> m_pSettingsDlg;
    QPointer<CAddCamWizard> m_pWizard;
    int m_bWizardPreview = 0;
    std::atomic<bool> m_wizardPreviewInFlight{false};
    QPointer<QSystemTrayIcon> m_pTray;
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
    // Pre-alarm cache per slot, and the merges not yet reported. The merges are declared after
    // what they log or post to, so they are joined before it goes away.
    std::array<CCacheSegmentList, kSlotCount> m_slotCacheSegments;
    std::array<int64_t, kSlotCount> m_slotCacheSegmentStart{};
    std::array<SteadyTime, kSlotCount> m_slotCacheSegmentBegun{};
    std::function<SteadyTime()> m_cacheClock = [] { return BootClock::now(); };
    // The cached seconds of each recording, fixed when it began; its merge takes them.
    std::array<std::array<CachedWindow, kSlotCount>, kRecordPurposeCount> m_cachedWindows{};
    // The slot's cache could not record its segment of m_slotCacheFailedSecond; cleared by a later
    // one recorded whole (an earlier one finishing late says nothing of the disk now).
    std::array<int, kSlotCount> m_slotCacheFailing{};
    std::array<int64_t, kSlotCount> m_slotCacheFailedSecond{};
    FileOpener m_mergeOpener = OpenWritableFile;
    std::vector<std::unique_ptr<CAviMergeThread>> m_mergeThreads;
    // Alert engine.
    AlertState m_alerts;
    SoundPlayer m_sound;
    // Declared after what its results reach: destroyed, its thread joined, before them.
    DeliveryWorker m_delivery{
        [this](DeliveryResult r) {
            QMetaObject::invokeMethod(
                this, [this, r = std::move(r)] { OnDeliveryDone(r); }, Qt::QueuedConnection);
        },
        [this](DeliveryJob::Kind kind, int dropped) {
            // At once on the UI thread (the exit's drain), else posted to it.
            QMetaObject::invokeMethod(
                this, [this, kind, dropped] { LogDroppedDeliveries(kind, dropped); }, Qt::AutoConnection);
        }};
    // The backup runs on copies of what it reads; its lines come back through TakeBackupLines.
    FileWrapper m_backupWrap;
    BackupWorker m_backupWorker{[this] {
        QMetaObject::invokeMethod(
            this, [this] { TakeBackupLines(); }, Qt::QueuedConnection);
    }};

    QPoint m_dragOffset;
    QEventLoop* m_pRunLoop = nullptr;  // Run()'s loop, left by the exit sequence alone
    bool m_bInitialised = false;
    bool m_bStarting = false;     // inside start-up, past the shape file
    bool m_bExitPending = false;  // an exit asked for while starting
    bool m_bExiting = false;
    bool m_bExited = false;
    // What the exit waits for, for the watchdog's last words.
    std::atomic<const char*> m_exitStep{"the exit to begin"};
    std::atomic<bool> m_bExitLogged{true};  // the exit's lines go to the log file
    bool m_bExitSaveFailed = false;         // said once, though the exit saves twice
    std::chrono::milliseconds m_backupExitBound{10000};

    // Telling of failed and dropped alert deliveries.
    DeliveryNotices m_deliveryNotices;

    // Disk space (MainDlgRecording.cpp, MainDlgHousekeeping.cpp, MainDlgAlertActions.cpp): the
    // recordings stopped for it and their resume, and the notice told once a run.
    DiskSpaceGuard m_diskGuard;
    // A recording whose disk failed or filled waits for it: told once a run. UI thread.
    void OnRecordingWaits(int slot, RecordPurpose purpose, uint64_t recording);
    // Whether a new recording is refused for its folder's disk, told once a run and logged: the
    // minimum is on and the free space is below it, or cannot be read because the folder cannot
    // be made or written.
    bool RefuseRecordingForDisk();
    // How the disk of `folder` failed with `error`: full, or cannot be written and why.
    static std::string DiskFaultText(const std::string& folder, int error);
    // Before the tick stops them: the manual recordings and alert clips running, to go on later.
    void KeepRecordingsStoppedForSpace();
    // An alert clip the tick stopped goes on in a new file for the rest of its time.
    void ResumeAlertClip(const DiskSpaceGuard::Stopped& stopped);
    // StartAlertClip for a clip that began at `since` (wall-clock seconds) and ends by its time.
    std::string StartAlertClip(int slot, const std::string& purpose, ClipDelivery delivery, int64_t since);
};
