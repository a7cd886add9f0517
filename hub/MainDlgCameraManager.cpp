// The camera manager. It edits the camera list in memory; the hub follows its deletions through
// UWM_CAMERA_REMOVED and UWM_CAMERAS_CHANGED and catches up with its order when it closes. A
// deleted camera's slot, and the later ones its deletion moves, stop their services first.
#include "camerasettings/SetDlgCamMan.h"
#include "hub/MainDlg.h"

int64_t CMainDlg::OnCameraManager(uint64_t, int64_t) {
    auto* dialog =
        new CSetDlgCamMan([this](uint32_t m, uint64_t w, int64_t l) { return SendMessage(m, w, l); }, m_store,
                          [this] {
                              std::array<int, CSetDlgCamMan::kSlots> table;
                              for (int s = 0; s < CSetDlgCamMan::kSlots; ++s)
                                  table[static_cast<size_t>(s)] = m_state.slotCamera[s];
                              return table;
                          },
                          this);
    return OpenSettingsDialog(dialog, [this](int) { OnCameraManagerClosed(); });
}

void CMainDlg::OnCameraManagerClosed() {
    m_state.availableCameras = CountAvailableCameras();
    AssignViewCameras();
    RebuildSlotMap();
    StartCacheRecording();  // the slots that stopped theirs when a camera was deleted
    RefreshCurrentView();
}

int64_t CMainDlg::OnCameraRemoved(uint64_t, int64_t lParam) {
    if (!IsSlot(lParam)) return Refuse("the removed camera's slot", lParam);
    // Sent before the camera leaves the list. The cameras after it then move up one slot, so
    // nothing of this slot or a later one may go on running in a slot that will show another
    // camera: a recording would go on into the old camera's file with the new camera's frames.
    for (int s = static_cast<int>(lParam); s < kSlotCount; ++s) StopSlotServices(s);
    m_slotDrawOn[static_cast<size_t>(lParam)] = 0;
    RefreshRecordSources();
    RefreshCurrentView();
    return kHubDone;
}

void CMainDlg::StopSlotServices(int s) {
    const auto i = static_cast<size_t>(s);
    if (m_state.slotMonitoring[s] == 1) SendMessage(UWM_STOP_MONITOR, 0, s);
    if (m_state.slotRecording[s] == 1) SendMessage(UWM_STOP_RECORD, 0, s);
    if (m_slotPeriodRecording[i]) SendMessage(UWM_END_PERIOD_VIDEO, 0, s);
    if (m_slotSchedulerRecording[i]) SendMessage(UWM_END_SCHEDULER_VIDEO, 0, s);
    if (m_slotMotionRecording[i]) SendMessage(UWM_END_MOTION_VIDEO, 0, s);
    if (m_state.slotAlertOn[s] == 1) SendMessage(UWM_STOP_ALERT, 0, s);
    for (auto& pending : m_state.delayPending) pending[s] = 0;
    if (m_slotCacheRecording[i] == 1) {
        m_recorder.End(RecordPurpose::Cache, s);
        m_slotCacheRecording[i] = 0;
    }
    PruneCacheSegments(s, 0);  // the old camera's seconds, never merged into another's clip
}
