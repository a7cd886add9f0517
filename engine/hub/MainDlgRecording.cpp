// Manual recording per camera.
#include "engine/hub/MainDlg.h"

// Succeeds only for a slot whose flag is already 1, and then logs nothing; any other slot is
// logged as failed, its flag is put to 0 and the start is refused.
int64_t CMainDlg::OnStartRecord(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to record", lParam);
    if (lParam < 0) return kHubRefused;
    const int s = static_cast<int>(lParam);
    if (m_state.slotRecording[s] == 1) return kHubDone;  // already recording: keep its writer
    AddLog("Start to record video for the camera:" + CameraNameOfSlot(s) + " failed.");
    m_state.slotRecording[s] = 0;
    return kHubRefused;
}

// A slot that was not recording still returns kHubDone; only the log line tells it from a real
// stop.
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
