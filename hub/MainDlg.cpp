/*
 * Joins the hub's parts: the constructor sets up the message queue and loads the settings and the
 * layout, and messages come in through Dispatch, which finds their handler in one table. The slot
 * and device maps hold indexes into the camera list, so they are rebuilt when the list changes,
 * before the counts, the view and the recordings are brought up to date from it. Recording and its
 * idle check stop themselves once no slot records. On the way out, timers and captures are stopped
 * while the hub still exists.
 */
#include "hub/MainDlg.h"

#include <QCloseEvent>

#include "dialogkit/ShellOpen.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/ipcamera/IpCameraFetcher.h"
#include "platform/app/MessageQueue.h"
#include "platform/app/StringTable.h"
#include "ui/dialogs/CoverWnd.h"
#include "ui/views/ViewBase.h"

CMainDlg::CMainDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Window) {
    // -1 marks a device without a camera and 1 a slot that is drawn. RebuildSlotMap and
    // OnCamerasChanged go back to the same values.
    m_deviceCamera.fill(-1);
    m_slotDrawOn.fill(1);
    // Made before the settings and the layout are loaded, because PostMessage and SendMessage use
    // the queue without a null test.
    m_messages = std::make_unique<MessageQueue>(
        [this](uint32_t m, uint64_t w, int64_t l) { return Dispatch(m, w, l); }, this);
    // A failed load is logged and start-up goes on.
    if (!m_store.SaveOrLoad(false)) AddLog("Loading the settings failed: " + m_store.LastError());
    LoadSavedLayout();
    m_diskGuard.SetHost(DiskGuardHostOf(*this));
    setObjectName("id_786");
    // A file the file tools cannot hand to any program is a line of the program's log.
    SetShellOpenLog([this](const std::string& line) { AddLog(line); });
}

CMainDlg::~CMainDlg() {
    // Normally the exit sequence has run; a hub torn down otherwise still stops its threads.
    m_messages->Close();
    // The queue has been closed by now. The display and the recording timer stop next, before the
    // view window and the capture objects go.
    m_display.Stop();
    m_recording.StopTimer();
    DestroyViewWindow();
    DeleteCaptureObjects();
    // The log function set in the constructor holds this hub and must not be called once it is
    // gone.
    SetShellOpenLog(nullptr);
}

void CMainDlg::PostMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    m_messages->PostMessage(message, wParam, lParam);
}

// Gives back the handler's answer, so a caller can tell kHubDone from kHubRefused; a posted
// message has no answer.
int64_t CMainDlg::SendMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    return m_messages->SendMessage(message, wParam, lParam);
}

void CMainDlg::AddLog(const std::string& text) {
    m_store.m_sysData.m_logLines.Add(text);
}

// Built on the first call and then kept. The entries take the hub as an argument instead of
// holding one, so the table is not tied to an instance. A message without special needs is added
// as one line here.
const std::map<uint32_t, CMainDlg::Handler>& CMainDlg::HandlerTable() {
    // For messages that are answered as done without any work.
    const auto accept = [](CMainDlg&, uint64_t, int64_t) { return kHubDone; };
    // Makes a handler for a fixed action and delay, with the slot taken from lParam:
    // UWM_DELAY_ALERT_20S with lParam 3 asks m_delays for kAlert on slot 3 in 20 seconds. Both
    // values are captured by copy because the table outlives this call.
    const auto delay = [](DelayedStarts::Action action, int seconds) -> Handler {
        return [action, seconds](CMainDlg& hub, uint64_t, int64_t slot) {
            return hub.m_delays.Request(action, seconds, slot) ? kHubDone : kHubRefused;
        };
    };
    static const std::map<uint32_t, Handler> table = {
        {UWM_TRAY_NOTIFY, &CMainDlg::OnTrayNotify},
        {UWM_SET_VIEW_MODE, &CMainDlg::OnSetViewMode},
        {UWM_EXIT_APP, &CMainDlg::OnExitApp},
        {UWM_MINIMIZE, &CMainDlg::OnMinimize},
        {UWM_SHOW_HELP, &CMainDlg::OnShowHelp},
        {UWM_GENERAL_SETTING, &CMainDlg::OnGeneralSetting},
        {UWM_CAMERA_MANAGER, &CMainDlg::OnCameraManager},
        {UWM_CAMERA_BASIC_SETTING, &CMainDlg::OnCameraBasicSetting},
        {UWM_MOTION_SETTING, &CMainDlg::OnMotionSetting},
        {UWM_ALERT_TYPE_SETTING, &CMainDlg::OnAlertTypeSetting},
        {UWM_ALERT_FIRE_SETTING, &CMainDlg::OnAlertFireSetting},
        {UWM_EVENT_SCHEDULER_SETTING, &CMainDlg::OnEventSchedulerSetting},
        {UWM_CAMERA_VIDEO_SETTING, &CMainDlg::OnCameraVideoSetting},
        {UWM_REMOTE_MONITOR_SETTING, &CMainDlg::OnRemoteMonitorSetting},
        {UWM_REMOTE_REPORT_SETTING, &CMainDlg::OnRemoteReportSetting},
        {UWM_REMOTE_CONTROL_SETTING, &CMainDlg::OnRemoteControlSetting},
        {UWM_REMOTE_SECURITY_SETTING, &CMainDlg::OnRemoteSecuritySetting},
        {UWM_LOG_BROWSER, &CMainDlg::OnLogBrowser},
        {UWM_FILE_MANAGER, &CMainDlg::OnFileManager},
        {UWM_START_RECORD, &CMainDlg::OnStartRecord},
        {UWM_STOP_RECORD, &CMainDlg::OnStopRecord},
        {UWM_START_ALERT, &CMainDlg::OnStartAlert},
        {UWM_STOP_ALERT, &CMainDlg::OnStopAlert},
        {UWM_START_MONITOR, &CMainDlg::OnStartMonitor},
        {UWM_STOP_MONITOR, &CMainDlg::OnStopMonitor},
        {UWM_SNAPSHOT, &CMainDlg::OnSnapshot},
        {UWM_NORMALIZE_VIEW_NUMBER, [](CMainDlg&, uint64_t, int64_t view) { return view == 1 ? 2 : view; }},
        {UWM_NEXT_CAMERA, &CMainDlg::OnNextCamera},
        {UWM_PREV_CAMERA, &CMainDlg::OnPrevCamera},
        {UWM_DISK_SPACE_TICK, &CMainDlg::OnDiskSpaceTick},
        {UWM_VIEW_REFRESH_TICK, accept},
        {UWM_RESTART_VIEW_TIMER,
         [](CMainDlg& hub, uint64_t, int64_t) {
             hub.StopViewTimer();
             hub.StartViewTimer();
             return kHubDone;
         }},
        {UWM_REFRESH_DEVICES, &CMainDlg::OnRefreshDevices},
        {UWM_ADD_CAMERA, &CMainDlg::OnAddCamera},
        {UWM_CAMERA_REMOVED, &CMainDlg::OnCameraRemoved},
        {UWM_CAMERAS_CHANGED, &CMainDlg::OnCamerasChanged},
        {UWM_BACKUP_SETTING, &CMainDlg::OnBackupSetting},
        {UWM_BACKUP_TICK, &CMainDlg::OnBackupTick},
        {UWM_MOTION_TICK, &CMainDlg::OnMotionTick},
        {UWM_LOG_FLUSH_TICK, &CMainDlg::OnLogFlushTick},
        {UWM_MONITOR_SCHEDULE_TICK, &CMainDlg::OnMonitorScheduleTick},
        {UWM_ALERT_HOLD_TICK, &CMainDlg::OnAlertHoldTick},
        {UWM_WEB_IMAGE_TICK, &CMainDlg::OnWebImageTick},
        {UWM_START_CACHE_RECORDING, &CMainDlg::OnStartCacheRecording},
        {UWM_CACHE_ROTATE_TICK, &CMainDlg::OnCacheRotateTick},
        {UWM_ALERT_VIDEO_READY, &CMainDlg::OnAlertVideoReady},
        {UWM_END_PERIOD_VIDEO, &CMainDlg::OnEndPeriodVideo},
        {UWM_END_SCHEDULER_VIDEO, &CMainDlg::OnEndSchedulerVideo},
        {UWM_END_MOTION_VIDEO, &CMainDlg::OnEndMotionVideo},
        {UWM_COUNTDOWN_TICK, &CMainDlg::OnCountdownTick},
        {UWM_DELAY_RECORD_10S, &CMainDlg::OnDelayRecord10s},
        {UWM_DELAY_RECORD_20S, delay(DelayedStarts::kRecord, 20)},
        {UWM_DELAY_ALERT_10S, delay(DelayedStarts::kAlert, 10)},
        {UWM_DELAY_ALERT_20S, delay(DelayedStarts::kAlert, 20)},
        {UWM_DELAY_MONITOR_10S, delay(DelayedStarts::kMonitor, 10)},
        {UWM_DELAY_MONITOR_20S, delay(DelayedStarts::kMonitor, 20)},
        {UWM_DELAY_SNAPSHOT_5S, delay(DelayedStarts::kSnapshot, 5)},
        {UWM_DELAY_SNAPSHOT_10S, &CMainDlg::OnDelaySnapshot10s},
        {UWM_WEB_CLIENT_CLOSED, &CMainDlg::OnWebClientClosed},
        {UWM_WEB_CLIENT_OPENED, &CMainDlg::OnWebClientOpened},
        {UWM_RECORD_TICK, &CMainDlg::OnRecordTick},
        {UWM_RECORD_IDLE_TICK, &CMainDlg::OnRecordIdleTick},
        {UWM_WELCOME_AT_START, &CMainDlg::OnWelcomeAtStart},
        {UWM_ADD_ALL_CAMERAS, &CMainDlg::OnAddAllCameras},
        {UWM_START_ALL_ALERTS, &CMainDlg::OnStartAllAlerts},
        {UWM_SELECT_VIEW, &CMainDlg::OnSelectView},
        {UWM_WELCOME_WIZARD, &CMainDlg::OnWelcomeWizard},
        {UWM_SELECT_CAMERA, &CMainDlg::OnSelectCamera},
        {UWM_BROWSE_CAMERAS, accept},
        {UWM_WIZ_PREVIEW, &CMainDlg::OnWizPreview},
        {UWM_CLEAR_CAMERA_CACHE, &CMainDlg::OnClearCameraCache},
        {UWM_WIZ_CAMERA_ADDED, &CMainDlg::OnWizCameraAdded},
    };
    return table;
}

// Both parameters are passed on as they come, with no range check on the way.
int64_t CMainDlg::Dispatch(uint32_t message, uint64_t wParam, int64_t lParam) {
    const auto& table = HandlerTable();
    auto it = table.find(message);
    if (it == table.end()) return kHubDone;  // no window of the hub handles it
    return it->second(*this, wParam, lParam);
}

// Returns the refusal so that a handler can log and answer in one statement. Refuse("the camera to
// edit", 40) logs "Refused the camera to edit: 40 is out of range."
int64_t CMainDlg::Refuse(const char* what, int64_t value) {
    AddLog(std::string("Refused ") + what + ": " + std::to_string(value) + " is out of range.");
    return kHubRefused;
}

// Fills both maps from the camera list. With camera 2 in slot 0 on device 5, slotCamera[0] and
// m_deviceCamera[5] both become 2. The values are positions in the list, so after a camera is
// added, removed or moved they are wrong until this has run.
void CMainDlg::RebuildSlotMap() {
    const auto& cams = m_store.m_sysData.m_cameras;
    const std::array<int, kSlotCount> map = SlotCameras::MapOf(cams);
    // The loop writes just the devices that are in use, so entries of the earlier map have to be
    // cleared first.
    m_deviceCamera.fill(-1);
    for (int s = 0; s < kSlotCount; ++s) {
        const int i = map[static_cast<size_t>(s)];
        m_state.slotCamera[s] = i;
        // A negative index is an empty slot; it is stored for the slot but has no device to enter.
        if (i < 0) continue;
        const CCameraData& c = cams[static_cast<size_t>(i)];
        // The bounds keep the write inside the array; a camera whose index lies outside them has
        // its slot but no device entry. When two slots name the same device, the later slot's
        // camera stays.
        if (c.m_nDeviceIndex >= 0 && c.m_nDeviceIndex < kMaxCaptureDevices)
            m_deviceCamera[c.m_nDeviceIndex] = i;
    }
    PublishMonitoredCameraCount();  // the remote viewer's camera list follows every change
}

// Goes through the camera list, not the slots, so a camera without a slot counts too. It must be
// both enabled and "Available".
int CMainDlg::CountAvailableCameras() const {
    int n = 0;
    for (const auto& c : m_store.m_sysData.m_cameras)
        if (c.m_strStatus == "Available" && c.m_bEnabled == 1) ++n;
    return n;
}

int CMainDlg::CountMonitoredCameras() const {
    int n = 0;
    for (int s = 0; s < kSlotCount; ++s)
        if (m_state.slotMonitoring[s] == 1) ++n;
    return n;
}

// -1 stands both for a slot without a camera and for a camera whose device is not among those
// present, such as index 5 when there are 2 devices. Callers must test for it before using the
// result as an index.
int CMainDlg::DeviceIndexOfSlot(int slot) const {
    const CCameraData* cam = CameraOfSlot(slot);
    if (!cam) return -1;
    // The camera's own index, bounded: the device map may hold a camera of an older map.
    return IsDeviceIndex(cam->m_nDeviceIndex, m_nDeviceCount) ? cam->m_nDeviceIndex : -1;
}

void CMainDlg::AssignViewCameras() {
    // With no view window there is nothing to tell.
    if (m_pView) m_pView->AssignCameras(m_state.currentSlot, m_state.availableCameras);
}

void CMainDlg::RefreshCurrentView() {
    if (m_pView) m_pView->RefreshButtons();
}

int64_t CMainDlg::OnCamerasChanged(uint64_t, int64_t) {
    // The map comes first, since the steps after it work with the new slots. The count has to be
    // taken before AssignViewCameras, which hands it to the view.
    RebuildSlotMap();
    m_state.availableCameras = CountAvailableCameras();
    AssignViewCameras();
    m_slotDrawOn.fill(1);
    m_recording.RefreshSources();
    return kHubDone;
}

int64_t CMainDlg::OnLogFlushTick(uint64_t, int64_t) {
    SaveLog();
    return kHubDone;
}

void CMainDlg::SaveLog() {
    auto& log = m_store.m_sysData.m_logLines;
    // Set at each save, so a log folder changed in the settings is used from the next flush on.
    log.SetFolder(m_store.m_sysData.m_general.m_strLogFolder);
    log.Flush();
}

int64_t CMainDlg::OnRecordIdleTick(uint64_t, int64_t) {
    // A slot is busy with any of five kinds of recording, and one busy slot is enough to leave
    // both timers running until the next tick asks again.
    for (int s = 0; s < kSlotCount; ++s) {
        if (m_state.slotRecording[s] || m_slotPeriodRecording[s] || m_slotSchedulerRecording[s] ||
            m_slotMotionRecording[s] || m_slotCacheRecording[s])
            return kHubDone;
    }
    // Nothing records, so the recording timer stops and this check with it. They have to be
    // started again with the next recording.
    m_recording.StopTimer();
    m_timers.Kill(IDT_RECORD_IDLE);
    return kHubDone;
}

void CMainDlg::KillAllTimers() {
    // Kill does nothing for an id that was never set, so this can be called in any state and more
    // than once. A timer id missing from these lists keeps ticking unless its own step stops it.
    for (int id : {IDT_WEB_IMAGE, IDT_START_MINIMIZED, IDT_START_SHOW, IDT_MOTION, IDT_ALERT_HOLD,
                   IDT_MONITOR_SCHEDULE, IDT_LOG_FLUSH, IDT_PREVIEW})
        m_timers.Kill(id);
    StopViewTimer();
    for (int id : {IDT_DISK_SPACE, IDT_BACKUP, IDT_CACHE_ROTATE, IDT_COUNTDOWN}) m_timers.Kill(id);
    m_recording.StopTimer();
    m_timers.Kill(IDT_RECORD_IDLE);
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    // The window manager's close: the exit path, which ends the dialog itself when it completes.
    event->ignore();
    // The event has been ignored by now, so Qt does not hide the window on its own while the exit
    // is under way.
    reject();
}
