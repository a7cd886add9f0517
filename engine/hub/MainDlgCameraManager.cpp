// The camera manager. It edits the camera list in memory; the hub follows its deletions through
// UWM_CAMERA_REMOVED and UWM_CAMERAS_CHANGED and catches up with its order when it closes.
#include "camerasettings/SetDlgCamMan.h"
#include "engine/hub/MainDlg.h"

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
    RefreshCurrentView();
}
