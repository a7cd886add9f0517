// The camera manager. It edits the camera list in memory; the hub follows its deletions through
// UWM_CAMERA_REMOVED and UWM_CAMERAS_CHANGED and catches up with its order when it closes. A
// deleted camera's slot, and the later ones its deletion moves, stop their services first; a slot
// whose camera a new order moves elsewhere stops them too, and they start again in the camera's
// new slot.
#include "hub/MainDlg.h"
#include "ui/views/ViewBase.h"

int64_t CMainDlg::OnCameraManager(uint64_t, int64_t) {
    return m_windows.OpenCameraManager();
}

// Close put the cameras in a new order (entry i = the old index of the camera now at i). A slot
// whose camera changes with it stops what it runs for its old camera, with the usual log lines:
// a recording must not go on into one camera's file with another camera's frames.
std::vector<CMainDlg::MovedCamera> CMainDlg::StopMovedCameras(const std::vector<int>& order) {
    std::vector<MovedCamera> moved;
    const auto& cams = m_store.m_sysData.m_cameras;
    if (order.size() != cams.size()) return moved;
    std::vector<int> newIndex(order.size(), -1);
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] >= 0 && order[i] < static_cast<int>(order.size()))
            newIndex[static_cast<size_t>(order[i])] = static_cast<int>(i);
    // The slots still name the old indexes: they name the same cameras in the new list, so the
    // stops below are logged under the right names.
    for (int& c : m_state.slotCamera)
        if (c >= 0 && c < static_cast<int>(newIndex.size())) c = newIndex[static_cast<size_t>(c)];
    const std::array<int, kSlotCount> next = SlotMapOf(cams);
    for (int s = 0; s < kSlotCount; ++s) {
        const int camera = m_state.slotCamera[s];
        if (camera < 0 || camera == next[static_cast<size_t>(s)]) continue;
        moved.push_back({camera, m_state.slotRecording[s] == 1, m_state.slotMonitoring[s] == 1,
                         m_state.slotAlertOn[s] == 1});
        StopSlotServices(s);
    }
    return moved;
}

void CMainDlg::RestartMovedCameras(const std::vector<MovedCamera>& moved) {
    for (const MovedCamera& m : moved) {
        int slot = -1;
        for (int s = 0; s < kSlotCount && slot < 0; ++s)
            if (m_state.slotCamera[s] == m.camera) slot = s;
        if (slot < 0) continue;  // the camera is shown in no slot now
        if (m.monitoring) SendMessage(UWM_START_MONITOR, 0, slot);
        if (m.recording) SendMessage(UWM_START_RECORD, 0, slot);
        if (m.alert) SendMessage(UWM_START_ALERT, 0, slot);
    }
}

void CMainDlg::ForgetPicturesOfEmptySlots() {
    if (!m_pView) return;
    std::map<int, QImage> none;
    for (int s = 0; s < kSlotCount; ++s)
        if (m_state.IsEmptySlot(s)) none[s] = QImage();
    m_pView->ShowPictures(none);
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
    m_cache.StopSlot(s);  // the old camera's seconds, never merged into another's clip
}
