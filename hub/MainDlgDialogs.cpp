// The view-mode chooser, the welcome dialog and the commands the welcome dialog sends. Both dialogs
// are opened by m_windows, modal without a nested loop: their commands run from the main loop.
#include <string>

#include "hub/MainDlg.h"
#include "platform/app/MessageBox.h"

namespace {

bool HasAlertServices(const CCameraData& cam) {
    return cam.m_bMotionAlerts == 1 || cam.m_bPeriodAlerts == 1 || cam.m_bSchedulerAlerts == 1;
}
}  // namespace

int64_t CMainDlg::OnSelectView(uint64_t, int64_t) {
    m_windows.OpenSelectView();
    return kHubDone;
}

int64_t CMainDlg::OnWelcomeAtStart(uint64_t, int64_t) {
    m_timers.Kill(IDT_WELCOME);
    m_windows.OpenWelcome();
    return kHubDone;
}

int64_t CMainDlg::OnWelcomeWizard(uint64_t, int64_t) {
    m_windows.OpenWelcome();
    return kHubDone;
}

int64_t CMainDlg::OnAddAllCameras(uint64_t, int64_t) {
    AddAllCameras();
    return kHubDone;
}

int CMainDlg::AddAllCameras() {
    // Devices whose path is unchanged keep their running capture objects.
    EnumerateDevices(true);
    const int added = MatchCameraDevices(true);
    StartCameraCaptures();
    m_state.availableCameras = CountAvailableCameras();
    AssignViewCameras();
    RebuildSlotMap();
    RefreshCurrentView();
    // Restarted so the display takes the devices that run now.
    StopViewTimer();
    StartViewTimer();
    MessageBox(kHubBoxTitle,
               "The " + std::to_string(added) + " new cameras have been added to the camera manager.");
    return added;
}

int64_t CMainDlg::OnStartAllAlerts(uint64_t, int64_t) {
    for (int s = 0; s < kSlotCount; ++s) {
        const CCameraData* cam = CameraOfSlot(s);
        if (cam && HasAlertServices(*cam)) SendMessage(UWM_START_ALERT, 0, s);
    }
    RefreshCurrentView();
    return kHubDone;
}
