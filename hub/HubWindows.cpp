// Every dialog here is modal to the main window but opened without a nested event loop: the hub's
// commands and timers keep running from the main loop while one is open, a layout switch from the
// chooser may replace the view that opened it, and nothing of the hub is left on the stack underneath.
#include "hub/HubWindows.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include "camerasettings/AddCamPreviewPage.h"
#include "camerasettings/AddCamWizard.h"
#include "camerasettings/SetDlgCamEdit.h"
#include "camerasettings/SetDlgCamMan.h"
#include "core/SysDataStore.h"
#include "engine/display/CameraToEdit.h"
#include "platform/app/MessageBox.h"
#include "ui/dialogs/CoverWnd.h"
#include "ui/dialogs/SelectViewDlg.h"
#include "ui/dialogs/WelcomeDlg.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/TrayIcon.h"

namespace {

constexpr const char* kTrayTip = "Quarvel Pendravel";

// Drops a dialog without taking anything from it: its window goes now, the object once the loop
// is back.
void Discard(QDialog* dialog, QObject* owner) {
    if (!dialog) return;
    // Cuts the handlers whose receiver is `owner` before the dialog goes, so none of them can take
    // its result. A connection the dialog has to itself stays.
    QObject::disconnect(dialog, nullptr, owner, nullptr);
    dialog->hide();
    dialog->deleteLater();
}
}  // namespace

// The hub's variables are bound by reference, not copied: an assignment to m_welcome or m_wizard
// here is seen by the hub at once, and the device count is read as it stands when a dialog opens.
// All of them must outlive this object.
HubWindows::HubWindows(QDialog& hub, CSysDataStore& store, const HubSlotState& state,
                       QPointer<CWelcomeDlg>& welcome, QPointer<CAddCamWizard>& wizard, int& wizardPreview,
                       const CaptureDeviceTable& devices, const int& deviceCount, Host host)
    : m_hub(hub),
      m_store(store),
      m_state(state),
      m_welcome(welcome),
      m_wizard(wizard),
      m_wizardPreview(wizardPreview),
      m_devices(devices),
      m_deviceCount(deviceCount),
      m_host(std::move(host)) {}

// Defaulted here because the unique_ptr needs the complete CCoverWnd to delete it, and the header
// has just a forward declaration.
HubWindows::~HubWindows() = default;

void HubWindows::ShowCover() {
    m_cover = std::make_unique<CCoverWnd>();
    m_cover->show();
}

void HubWindows::DropCover() {
    m_cover.reset();
}

bool HubWindows::ShowTray() {
    // Made once; after a null result the next call tries again. The callback holds its own copy of
    // the sender and passes the mouse value on as lParam.
    if (!m_tray)
        m_tray = MakeTrayIcon(&m_hub, kTrayTip,
                              [send = m_host.send](int64_t mouse) { send(UWM_TRAY_NOTIFY, 0, mouse); });
    if (!m_tray) return false;
    m_tray->show();
    return m_tray->isVisible();
}

void HubWindows::HideTray() {
    if (m_tray) m_tray->hide();
}

void HubWindows::CentreOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // Half the hub's size is taken from the centre of the usable area: an area of 1920 x 1040
        // at the origin has its centre at (959, 519), so a hub of 800 x 600 goes to (559, 219).
        m_hub.move(area.center() - QPoint(m_hub.width() / 2, m_hub.height() / 2));
    }
}

void HubWindows::MousePressed(QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return;
    // The window system is asked to do the drag first. When it declines, the press is kept as an
    // offset from the frame's corner for MouseMoved: a press at (510, 320) on a hub at (500, 300)
    // keeps (10, 20), and a move to (610, 420) puts the corner at (600, 400).
    if (m_hub.windowHandle() && m_hub.windowHandle()->startSystemMove()) return;
    m_dragOffset = event.globalPosition().toPoint() - m_hub.frameGeometry().topLeft();
}

void HubWindows::MouseMoved(QMouseEvent& event) {
    // A null offset means that no press has been noted for dragging by hand.
    if (event.buttons() & Qt::LeftButton && !m_dragOffset.isNull())
        m_hub.move(event.globalPosition().toPoint() - m_dragOffset);
}

void HubWindows::OpenSelectView() {
    Discard(m_selectView, &m_hub);
    auto* dialog = new CSelectViewDlg(m_host.send, &m_hub);
    m_selectView = dialog;
    // The dialog is its own receiver, since nothing is read from its result; the QPointer clears
    // itself once the dialog is deleted.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

void HubWindows::OpenWelcome() {
    Discard(m_welcome, &m_hub);
    auto* dialog =
        new CWelcomeDlg(m_host.send, m_store, m_store.m_sysData.m_general.m_bWelcomeAtStart, &m_hub);
    m_welcome = dialog;
    // The hub is the receiver, so Discard cuts this connection and a welcome dialog that is
    // replaced or dropped does not write its choice back.
    QObject::connect(dialog, &QDialog::finished, &m_hub, [this, dialog] {
        // Kept in memory; the settings file takes it at exit.
        m_store.m_sysData.m_general.m_bWelcomeAtStart = dialog->ShowAtStartup();
        m_host.welcomeClosed();
        // The callback before this may have opened another welcome dialog, which must keep its
        // pointer.
        if (m_welcome == dialog) m_welcome = nullptr;
        dialog->deleteLater();
    });
    dialog->open();
}

void HubWindows::OpenWizard(CAddCamWizard* wizard) {
    m_wizard = wizard;
    wizard->setWindowModality(Qt::ApplicationModal);
    QObject::connect(wizard, &QDialog::finished, &m_hub, [this, wizard](int result) {
        // Cleared first, so that a batch of previews still queued is not shown in a closing
        // wizard.
        m_wizardPreview = 0;
        if (m_wizard == wizard) m_wizard = nullptr;
        // The handler runs inside the wizard's own signal, so the object may go no sooner than the
        // loop is back.
        wizard->deleteLater();
        const bool accepted = result == QDialog::Accepted;
        m_host.wizardClosed(accepted);
        // Tested after the callback, so the list is the one the host has left.
        if (!accepted || m_store.m_sysData.m_cameras.empty()) return;
        // The cast gives null both when no settings dialog is open and when it is a different one.
        // Accepting the welcome dialog instead runs its finished handler, so its start-up choice
        // is still taken.
        if (auto* manager = qobject_cast<CSetDlgCamMan*>(m_settings.data()))
            manager->RefreshAndSelect();
        else if (m_welcome)
            m_welcome->accept();
    });
    wizard->show();
}

void HubWindows::DiscardWizard() {
    m_wizardPreview = 0;
    if (!m_wizard) return;
    CAddCamWizard* wizard = m_wizard;
    // Cleared before the host is called, since the hub reads this same pointer and must not find a
    // wizard that is on its way out.
    m_wizard = nullptr;
    QObject::disconnect(wizard, nullptr, &m_hub, nullptr);
    for (int d : wizard->StartedCaptures()) m_host.stopWizardCapture(d);
    wizard->hide();
    wizard->deleteLater();
}

void HubWindows::CustomizeNewCamera(const CCameraData& camera, int cameraIndex,
                                    std::function<void(bool ok, const CCameraData& edited)> done) {
    // A child of the wizard, so it stands over it and is deleted with it.
    auto* dialog = new CSetDlgCamEdit(m_store, m_host.cameraAccess, m_wizard.data());
    dialog->SetWizardMode(1);
    dialog->SetCameraIndex(cameraIndex);
    dialog->SetWorkingCopy(camera);
    dialog->SetTabKey("basic");
    dialog->SetDevices(&m_devices, m_deviceCount);
    dialog->OnInitDialog();
    // `done` runs after a cancel too, with ok false. It gets the working copy while the dialog
    // still exists, so a caller that wants to keep the camera has to copy it.
    QObject::connect(dialog, &QDialog::finished, &m_hub, [dialog, done = std::move(done)](int result) {
        done(result == QDialog::Accepted, dialog->WorkingCopy());
        dialog->deleteLater();
    });
    dialog->open();
}

void HubWindows::DeliverWizardPreviews(std::array<QImage, 4> pictures) {
    // The exchange sets the flag and reads its old value in one step, so of two threads arriving
    // together one gets through. Batches that come while one is waiting are dropped, not queued,
    // which keeps a slow UI thread from piling up pictures.
    if (m_previewInFlight.exchange(true)) return;
    m_host.post([this, pictures = std::move(pictures)] {
        // From here the next batch may be queued. The preview flag and the wizard are looked at
        // now, on the UI thread, because the wizard may have closed while this call was waiting.
        m_previewInFlight = false;
        if (m_wizardPreview == 1 && m_wizard) m_wizard->PreviewPage()->ShowPictures(pictures);
    });
}

int64_t HubWindows::OpenSettings(QDialog* dialog, std::function<void(int)> closed) {
    // This drops the camera settings as well, which may be a child of the dialog being replaced.
    CloseSettings();
    m_settings = dialog;
    QObject::connect(dialog, &QDialog::finished, &m_hub, [this, dialog, closed](int result) {
        if (m_settings == dialog) m_settings = nullptr;
        // The object lives until the loop is back, so `closed` may still read it, as
        // OpenCameraManager does for the new order.
        dialog->deleteLater();
        if (closed) closed(result);
    });
    dialog->open();
    return kHubDone;
}

int64_t HubWindows::OpenCameraManager() {
    auto* dialog = new CSetDlgCamMan(
        m_host.send, m_store,
        [this] {
            // Read from the hub's state on each call, so the manager gets the slots as they are
            // then, not as they were when it opened.
            std::array<int, CSetDlgCamMan::kSlots> table;
            for (int s = 0; s < CSetDlgCamMan::kSlots; ++s)
                table[static_cast<size_t>(s)] = m_state.slotCamera[s];
            return table;
        },
        &m_hub);
    return OpenSettings(dialog, [this, dialog](int) { m_host.camerasReordered(dialog->AppliedOrder()); });
}

int64_t HubWindows::OpenCameraSettings(const std::string& tabKey, bool byIndex, int64_t number) {
    const auto& cams = m_store.m_sysData.m_cameras;
    // The outcome tells what chosen.number is: the camera's index for Open, the number to report
    // for the two refusals.
    const CameraToEdit chosen = ChooseCameraToEdit(cams, m_state.slotCamera, byIndex, number);
    switch (chosen.outcome) {
        case CameraToEdit::Outcome::NoCameras:
            MessageBox(kHubBoxTitle,
                       "At this time, the camera manager doesnot have any camera.From the camera manager,you "
                       "could add a camera.");
            return kHubRefused;
        case CameraToEdit::Outcome::BadSlot:
            return m_host.refuse("the camera settings' slot", chosen.number);
        case CameraToEdit::Outcome::BadCamera:
            return m_host.refuse("the camera to edit", chosen.number);
        case CameraToEdit::Outcome::NotFound:
            MessageBox(kHubBoxTitle, "At this time, the video device of the current camera is not found.");
            return kHubRefused;
        case CameraToEdit::Outcome::Open:
            break;
    }
    const int index = static_cast<int>(chosen.number);
    // Over the camera manager when it is open, so that it waits for this dialog and then shows the
    // edited camera again.
    QWidget* owner = m_settings ? static_cast<QWidget*>(m_settings) : &m_hub;
    if (m_cameraSettings) {
        m_cameraSettings->hide();
        m_cameraSettings->deleteLater();
    }
    auto* dialog = new CSetDlgCamEdit(m_store, m_host.cameraAccess, owner);
    dialog->SetCameraIndex(index);
    dialog->SetWorkingCopy(cams[static_cast<size_t>(index)]);
    dialog->SetTabKey(tabKey);
    dialog->SetDevices(&m_devices, m_deviceCount);
    dialog->OnInitDialog();
    m_cameraSettings = dialog;
    // The result is not looked at: the host is told after a cancel as well, and an open camera
    // manager refreshes. `tabKey` is held by value because the caller's string may be gone by
    // then.
    QObject::connect(dialog, &QDialog::finished, &m_hub, [this, dialog, tabKey](int) {
        if (m_cameraSettings == dialog) m_cameraSettings = nullptr;
        dialog->deleteLater();
        m_host.cameraEdited(tabKey);
        if (auto* manager = qobject_cast<CSetDlgCamMan*>(m_settings.data())) manager->RefreshEdited();
    });
    dialog->open();
    return kHubDone;
}

void HubWindows::CloseAll() {
    Discard(m_selectView, &m_hub);
    Discard(m_welcome, &m_hub);
    // Discard does not clear the caller's pointer, and a QPointer becomes null by itself only at
    // the deletion, which deleteLater puts off.
    m_selectView = nullptr;
    m_welcome = nullptr;
    DiscardWizard();
    CloseSettings();
}

void HubWindows::CloseSettings() {
    // The camera settings go first: opened over the settings dialog they are its child and would
    // be deleted with it.
    if (QDialog* camera = m_cameraSettings) {
        m_cameraSettings = nullptr;
        QObject::disconnect(camera, nullptr, &m_hub, nullptr);
        camera->hide();
        camera->deleteLater();
    }
    if (!m_settings) return;
    QDialog* dialog = m_settings;
    m_settings = nullptr;
    // A dialog closed this way does not call its `closed` function, so a replaced camera manager,
    // for one, reports no new order.
    QObject::disconnect(dialog, nullptr, &m_hub, nullptr);
    dialog->hide();
    dialog->deleteLater();
}
