// Publishing cameras through the web server.
#include "engine/hub/MainDlg.h"

// Answers kHubRefused on each path past the slot check; a negative slot leaves no log line.
int64_t CMainDlg::OnStartMonitor(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to publish", lParam);
    if (lParam < 0) return kHubRefused;
    AddLog("Start the Remote Video Monitoring for the camera - " + CameraNameOfSlot(static_cast<int>(lParam)) +
           " failed.");
    return kHubRefused;
}

int64_t CMainDlg::OnStopMonitor(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop publishing", lParam);
    // The sign test comes first: a "none" slot passes the check above and would index
    // slotMonitoring with a negative number. A slot not marked 1 is refused without a log line.
    if (lParam < 0 || m_state.slotMonitoring[lParam] != 1) return kHubRefused;
    m_state.slotMonitoring[lParam] = 0;
    AddLog("Stop the Remote Video Monitoring for the camera - " + CameraNameOfSlot(static_cast<int>(lParam)) +
           " successfully.");
    return kHubDone;
}
