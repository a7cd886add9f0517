#pragma once
#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Clock.h"
#include "viewer/AviFileWriter.h"
#include "viewer/CameraFetcher.h"
#include "viewer/CameraListRequest.h"
#include "viewer/SlotRecorder.h"
#include "viewer/SysDataStore.h"
#include "viewer/ViewerLayouts.h"
#include "viewer/ViewerState.h"

class MessageQueue;
class QEventLoop;
class QSystemTrayIcon;

namespace kelview {

class CGUITab34VH;
class CGUITabMult;
class CGUITabST;
class CPaneViewBase;

// The viewer's main window and hub: owns the settings, the layout and its view, the 16 camera
// slots with their recordings, the connection and the fetch timer. Every command arrives as one of
// its private messages (ViewerMessages.h) and is handled on the UI thread; the fetch threads bring
// pictures back to it by camera number. UI thread only.
class CMainDlg : public QDialog {
    Q_OBJECT
public:
    // Loads "SysData.dat" of the program folder and picks the saved layout.
    CMainDlg();
    ~CMainDlg() override;

    // Start-up, then the modal loop; returns when the dialog ended (0), or at once (1) when the
    // start-up failed after showing why.
    int Run();
    // The start-up alone (tests drive the hub without the modal loop); false when it failed.
    bool Start() { return OnInitDialog(); }
    // The exit sequence with the current layout remembered (a signal, the window's close).
    void ExitApp();
    // The exit sequence without the question: a session that ends (SIGTERM) does not wait for an
    // answer. A message box standing is closed unanswered (named on standard error), none is asked
    // from now on, and the exit runs once the box's loop has returned. Recordings are finished and
    // the settings saved all the same. UI thread.
    void ExitOnSignal();

    int64_t SendMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    void PostMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);

    // For tests: state and parts a user sees.
    CSysDataStore& Store() { return m_Store; }
    const ViewerState& State() const { return m_state; }
    const ViewerLayout& Layout() const { return *m_layout; }
    CGUITabST* SingleView() const { return m_pSingleView; }
    // The split or multi-camera view, whichever the layout shows; nullptr in the single layouts.
    CPaneViewBase* PaneView() const;
    int FetchFailures(int pane) const { return m_anFetchFailures[pane]; }
    bool CellActive(int pane) const { return m_anCellActive[pane] == 1; }
    // Makes every fetch thread start fail, as when the system has no threads left (tests).
    void FailFetchStartsForTest(bool fail) { m_failFetchStarts = fail; }
    bool TimerRunning() const { return m_bTimerRunning; }
    // Whether a Connect waits for the server's camera list.
    bool Connecting() const { return m_bListPending; }
    int SlotCamera(int slot) const { return slot >= 0 && slot < kSlots ? m_anSlotCamera[slot] : -1; }
    const std::string& VideoFile(int slot) const { return m_astrVideoFile[slot]; }
    const std::string& LastError() const { return m_strError; }
    QDialog* OpenDialog() const { return m_openDialog; }
    bool TrayIconShown() const;
    // Called on the snapshot's writing thread once its bytes are in the temporary file, before it
    // takes its name: a disk that holds the write (tests).
    using DiskGate = std::function<void(const std::string& tempPath)>;
    void SetSnapshotDiskGateForTest(DiskGate gate) { m_snapshotDiskGate = std::move(gate); }
    // Shortens the fetch and list time-outs (tests).
    void SetNetTimeoutMs(int ms) { m_nNetTimeoutMs = ms; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int64_t Dispatch(uint32_t message, uint64_t wParam, int64_t lParam);

    // Start-up, layouts and exit (MainDlg.cpp).
    bool OnInitDialog();
    void SetLayoutFromViewNumber(int viewNumber);
    bool LoadLayoutShape();
    void ApplySkinRegion();
    void CreateViewWindow();
    // What a view sends to the hub; counts the views' calls in progress.
    int64_t SendFromView(uint32_t message, uint64_t wParam, int64_t lParam);
    void FreeRetiredViewsLater();
    void AssignViewCameras();
    void DestroyViewWindow();
    void PlaceWindow();
    int64_t OnSetViewMode(uint64_t silent, int64_t viewNumber);
    int64_t OnExitApp(int64_t viewNumber);
    bool ConfirmExit();
    void ExitSequence(int64_t viewNumber);
    void RefreshView();
    // The tray icon, shown when the settings ask for it; false on a desktop without a tray.
    bool ShowTrayIcon();
    int64_t OnMinimize();
    int64_t OnTrayNotify(int64_t mouseMessage);
    int64_t OnGeneralSetting();
    int64_t OnFileManager();
    int64_t OnSelectView();
    // Runs one of the hub's modal dialogs; OpenDialog() names it meanwhile (tests).
    void RunDialog(QDialog& dialog);

    // Connection, fetch tick and cycling (MainDlgFetch.cpp).
    // With `keepList` starts fetching the cameras of the list held (1); otherwise asks the server
    // for its list off the UI thread and goes on in OnCameraList (0 meanwhile).
    int Connect(bool keepList);
    void OnCameraList(int requestNo, CameraListReply reply);
    // Slots from the list and the fetch timer; 1 when connected.
    int StartFetching();
    void StopListRequest();
    int64_t OnConnect();
    int64_t OnDisconnect();
    int64_t OnFetchTick();
    void StopFetchTimer();
    void StopFetches();
    void OnPictureArrived(const FetchResult& result);
    // Marks each shown camera whose last picture is older than five fetch periods, and clears the
    // mark of the others.
    void MarkStalePanes();
    void CycleCameras();
    int64_t OnNextCamera();
    int64_t OnPrevCamera();
    void StepBack();
    int GetCameraCount() const;
    void AssignSlots();
    // Starts one fetch; a thread that cannot start counts against `pane` (-1: not counted).
    void StartFetch(int slot, FetchResult job, int pane);

    // Recording and snapshots (MainDlgRecording.cpp).
    int64_t OnStartRecord(int64_t slot);
    int StartRecording(int slot);
    // A recording whose file could not go on has ended; `run` tells which recording of the slot.
    void OnRecordingEnded(int slot, int run);
    int64_t OnStopRecord(int64_t slot);
    int StopAllRecordings();
    int64_t OnSnapshot(int64_t slot);
    int SaveSnapshotFile(const std::string& path, int slot);
    int FetchImageOverSocket(int camera, std::string& body);
    // Runs `work` on a thread named `threadName` and returns when it is done, the window's loop
    // running meanwhile without user input.
    void RunBesideTheWindow(const char* threadName, const std::function<void()>& work);

    CSysDataStore m_Store;
    MessageQueue* m_queue = nullptr;
    ViewerState m_state;
    const ViewerLayout* m_layout = nullptr;
    int m_nSkinId = 702;
    std::vector<uint16_t> m_awShape;  // the current layout's shape table
    CGUITabST* m_pSingleView = nullptr;
    CGUITab34VH* m_pSplitView = nullptr;
    CGUITabMult* m_pMultiView = nullptr;
    std::array<int, kSlots> m_anCellActive;
    std::array<int, kSlots> m_anFetchFailures{};
    bool m_failFetchStarts = false;
    std::vector<QWidget*> m_retiredViews;  // replaced views, hidden, children of the window until freed
    int m_viewCalls = 0;
    bool m_started = false;
    std::array<int, kSlots> m_anSlotCamera;
    std::array<CAviFileWriter, kSlots> m_aWriters;
    // Each slot's writer is written on the slot's recording thread.
    std::array<std::unique_ptr<SlotRecorder>, kSlots> m_recorders;
    std::array<int, kSlots> m_recordingRuns{};  // counts each slot's recordings
    std::array<std::string, kSlots> m_astrVideoFile;
    QTimer m_fetchTimer;
    bool m_bTimerRunning = false;
    bool m_bCycleLatch = true;
    std::unique_ptr<CameraFetcher> m_fetcher;
    // When each camera's last picture came (by the monotonic clock, and seconds since 1970 to show);
    // the connect time until its first one.
    std::array<BootClock::time_point, kSlots> m_lastPictureSeen{};
    std::array<int64_t, kSlots> m_lastPictureAt{};
    CameraListRequest m_listRequest;
    int m_listRequestNo = 0;  // the request whose reply counts
    bool m_bListPending = false;
    int m_nNetTimeoutMs = 5000;
    std::string m_strError;
    DiskGate m_snapshotDiskGate;
    bool m_exiting = false;
    QDialog* m_openDialog = nullptr;
    QSystemTrayIcon* m_pTray = nullptr;
    QEventLoop* m_pRunLoop = nullptr;  // the run's loop, which the exit sequence ends
    QPoint m_dragOffset;
};

}  // namespace kelview
