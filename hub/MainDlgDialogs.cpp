// The view-mode chooser, the welcome dialog and the commands the welcome dialog sends.
//
// Both dialogs are modal to the main window but opened without a nested event loop: a layout switch
// from the chooser replaces the view that opened it, and the view must not be deleted while one of
// its own handlers is still on the stack underneath a nested loop.
#include <string>

#include "hub/MainDlg.h"
#include "platform/app/MessageBox.h"
#include "ui/dialogs/SelectViewDlg.h"
#include "ui/dialogs/WelcomeDlg.h"

namespace {

bool HasAlertServices(const CCameraData& cam) {
    return cam.m_bMotionAlerts == 1 || cam.m_bPeriodAlerts == 1 || cam.m_bSchedulerAlerts == 1;
}

// Drops a dialog without taking anything from it: its window goes now, the object once the loop
// is back.
void Discard(QDialog* dialog, QObject* owner) {
    if (!dialog) return;
    QObject::disconnect(dialog, nullptr, owner, nullptr);
    dialog->hide();
    dialog->deleteLater();
}
}  // namespace

int64_t CMainDlg::OnSelectView(uint64_t, int64_t) {
    Discard(m_pSelectView, this);
    auto* dialog =
        new CSelectViewDlg([this](uint32_t m, uint64_t w, int64_t l) { return SendMessage(m, w, l); }, this);
    m_pSelectView = dialog;
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
    return kHubDone;
}

int64_t CMainDlg::OnWelcomeAtStart(uint64_t, int64_t) {
    m_timers.Kill(IDT_WELCOME);
    return OpenWelcome();
}

int64_t CMainDlg::OnWelcomeWizard(uint64_t, int64_t) {
    return OpenWelcome();
}

int64_t CMainDlg::OpenWelcome() {
    Discard(m_pWelcome, this);
    auto* dialog = new CWelcomeDlg([this](uint32_t m, uint64_t w, int64_t l) { return SendMessage(m, w, l); },
                                   m_store, m_store.m_sysData.m_general.m_bWelcomeAtStart, this);
    m_pWelcome = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] { OnWelcomeClosed(dialog); });
    dialog->open();
    return kHubDone;
}

void CMainDlg::OnWelcomeClosed(CWelcomeDlg* dialog) {
    // Kept in memory; the settings file takes it at exit.
    m_store.m_sysData.m_general.m_bWelcomeAtStart = dialog->ShowAtStartup();
    m_state.availableCameras = CountAvailableCameras();
    AssignViewCameras();
    RebuildSlotMap();
    RefreshCurrentView();
    if (m_pWelcome == dialog) m_pWelcome = nullptr;
    dialog->deleteLater();
}

void CMainDlg::CloseDialogs() {
    Discard(m_pSelectView, this);
    Discard(m_pWelcome, this);
    m_pSelectView = nullptr;
    m_pWelcome = nullptr;
    DiscardWizard();
    CloseSettingsDialog();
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
