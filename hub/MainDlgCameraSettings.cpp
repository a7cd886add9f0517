// The camera settings dialog, opened on any of its six tabs by m_windows. wParam 1: lParam is a
// camera index (the camera manager's rows); otherwise a display slot.
#include "hub/MainDlg.h"

int64_t CMainDlg::OnCameraBasicSetting(uint64_t wParam, int64_t lParam) {
    return m_windows.OpenCameraSettings("basic", wParam == 1, lParam);
}
int64_t CMainDlg::OnMotionSetting(uint64_t wParam, int64_t lParam) {
    return m_windows.OpenCameraSettings("motion", wParam == 1, lParam);
}
int64_t CMainDlg::OnAlertTypeSetting(uint64_t wParam, int64_t lParam) {
    return m_windows.OpenCameraSettings("alerttype", wParam == 1, lParam);
}
int64_t CMainDlg::OnAlertFireSetting(uint64_t wParam, int64_t lParam) {
    return m_windows.OpenCameraSettings("alertperiod", wParam == 1, lParam);
}
int64_t CMainDlg::OnEventSchedulerSetting(uint64_t wParam, int64_t lParam) {
    return m_windows.OpenCameraSettings("eventscheduler", wParam == 1, lParam);
}
int64_t CMainDlg::OnCameraVideoSetting(uint64_t wParam, int64_t lParam) {
    return m_windows.OpenCameraSettings("text", wParam == 1, lParam);
}
