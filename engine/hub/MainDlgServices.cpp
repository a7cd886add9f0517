// The per-camera services the views start and stop. Recording, snapshots and the web server
// plug in here; until a service exists its start is refused, logged and shown as stopped.
#include "engine/hub/MainDlg.h"

// The flag is compared with 1 before anything is logged, so a repeated start on a recording slot
// leaves its state as it is and reports done.
int64_t CMainDlg::OnStartRecord(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to record", lParam);
    if (lParam < 0) return kHubRefused;
    const int s = static_cast<int>(lParam);
    if (m_state.slotRecording[s] == 1) return kHubDone;  // already recording: keep its writer
    AddLog("Start to record video for the camera:" + CameraNameOfSlot(s) + " failed.");
    m_state.slotRecording[s] = 0;
    return kHubRefused;
}

// The text is built once and ends in failed or successfully according to the flag. The result is
// kHubDone both ways, so a caller cannot learn from it whether a recording was running.
int64_t CMainDlg::OnStopRecord(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop recording", lParam);
    if (lParam < 0) return kHubRefused;
    const int s = static_cast<int>(lParam);
    std::string text = "Stop video recording of the camera - " + CameraNameOfSlot(s);
    if (m_state.slotRecording[s] != 1) {
        AddLog(text + " failed.");
        return kHubDone;
    }
    m_state.slotRecording[s] = 0;
    AddLog(text + " successfully.");
    return kHubDone;
}

// The flag goes to 1 only when the slot shows a camera, and a later OnStopAlert depends on it. A
// negative slot short-circuits the test and is logged as failed.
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

// Needs the flag that OnStartAlert sets: a second stop finds 0 and is refused silently. The
// negative test must stay first, as it guards the array index.
int64_t CMainDlg::OnStopAlert(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop alerts on", lParam);
    if (lParam < 0 || m_state.slotAlertOn[lParam] != 1) return kHubRefused;
    m_state.slotAlertOn[lParam] = 0;
    AddLog("Stop alert services for the camera - " + CameraNameOfSlot(static_cast<int>(lParam)) + " successfully.");
    return kHubDone;
}

// Each start is refused and slotMonitoring is left untouched, so a refused start cannot make a
// slot look published.
int64_t CMainDlg::OnStartMonitor(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to publish", lParam);
    if (lParam < 0) return kHubRefused;
    AddLog("Start the Remote Video Monitoring for the camera - " + CameraNameOfSlot(static_cast<int>(lParam)) +
           " failed.");
    return kHubRefused;
}

// Acts only on a slot whose flag is 1, clearing it before the success is logged; otherwise it
// refuses without a line.
int64_t CMainDlg::OnStopMonitor(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop publishing", lParam);
    if (lParam < 0 || m_state.slotMonitoring[lParam] != 1) return kHubRefused;
    m_state.slotMonitoring[lParam] = 0;
    AddLog("Stop the Remote Video Monitoring for the camera - " + CameraNameOfSlot(static_cast<int>(lParam)) +
           " successfully.");
    return kHubDone;
}

// Both paths refuse, but only a slot that fails the check goes through Refuse, which is given the
// slot's role and value.
int64_t CMainDlg::OnSnapshot(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to snap", lParam);
    return kHubRefused;  // nothing saved: the view logs it as failed
}

// Checks the slot and accepts the command without changing any state.
int64_t CMainDlg::OnSlotCommand(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the command's slot", lParam);
    return kHubDone;
}

// Ignores both parameters and reports done, so the sender does not take the command as refused.
int64_t CMainDlg::OnPlainCommand(uint64_t, int64_t) { return kHubDone; }
