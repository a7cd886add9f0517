// The alert services per camera.
#include "engine/hub/MainDlg.h"

// The negative test comes before CameraOfSlot and the array write, so neither sees a negative
// slot. An alert already on is set to 1 again and logged as a success.
int64_t CMainDlg::OnStartAlert(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to alert on", lParam);
    std::string text = "Start the alert services for the camera - " + CameraNameOfSlot(static_cast<int>(lParam));
    if (lParam < 0 || !CameraOfSlot(static_cast<int>(lParam))) {
        AddLog(text + " failed.");
        return kHubRefused;
    }
    m_state.slotAlertOn[lParam] = 1;
    AddLog(text + " successfully.");
    return kHubDone;
}

// Stopping an alert that is not on is refused without a log line; only a real change from 1 to 0
// is logged.
int64_t CMainDlg::OnStopAlert(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop alerts on", lParam);
    if (lParam < 0 || m_state.slotAlertOn[lParam] != 1) return kHubRefused;
    m_state.slotAlertOn[lParam] = 0;
    AddLog("Stop alert services for the camera - " + CameraNameOfSlot(static_cast<int>(lParam)) + " successfully.");
    return kHubDone;
}
