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
    for (int s = static_cast<int>(lParam); s < kSlotCount; ++s) m_slots.StopServices(s);
    m_slotDrawOn[static_cast<size_t>(lParam)] = 0;
    m_recording.RefreshSources();
    RefreshCurrentView();
    return kHubDone;
}
