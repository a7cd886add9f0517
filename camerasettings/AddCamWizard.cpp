/*
 * Leads the user through five pages and builds one camera record from the answers. m_step, counted
 * from 1, decides which page ShowStep makes visible; OnNext checks or collects what the current
 * page holds before moving on, and OnPrevious steps back. The answers gather in members and are
 * copied into m_cameraNew when step 4 is left, with an optional detour through a settings dialog,
 * and Finish appends the record to the store's live list. Captures started for the preview are
 * remembered in m_started, so that Finish and OnCancel can stop those no longer needed.
 */
#include "camerasettings/AddCamWizard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "camerasettings/AddCamDevicePage.h"
#include "camerasettings/AddCamNamePage.h"
#include "camerasettings/AddCamPrefsPage.h"
#include "camerasettings/AddCamPreviewPage.h"
#include "camerasettings/AddCamSummaryPage.h"
#include "core/HelperFunc.h"
#include "core/SysDataStore.h"
#include "platform/app/FixedWindowSize.h"
#include "platform/app/MessageBox.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
constexpr const char* kWarningTitle = "Warning Message";
constexpr const char* kDialogBoxTitle = "Quarvel Webcam Message";

// Names compare without blanks at either end and without regard to case.
QString NameKey(const std::string& name) {
    return QString::fromStdString(name).trimmed().toLower();
}

// A code without its own case, including the initial 0, reads as Normal, so the summary always has
// a text to show.
const char* ViewTypeText(int viewType) {
    switch (viewType) {
        case 1:
            return "Upside Down";
        case 2:
            return "Mirror (Leftside right)";
        case 6:
            return "TopDown Mirror";
        default:
            return "Normal";
    }
}

void SetButtonEnabled(CSkinImageHandButton* button, bool on) {
    button->setEnabled(on);
    on ? button->ShowEnabled() : button->ShowDisabled();
}
}  // namespace

CAddCamWizard::CAddCamWizard(HubSender send, CSysDataStore& store, const CaptureDeviceTable& devices,
                             int deviceCount, Captures captures, Customizer customize, QWidget* parent)
    : QDialog(parent),
      m_send(std::move(send)),
      m_store(store),
      m_devices(devices),
      m_deviceCount(deviceCount),
      m_captures(std::move(captures)),
      m_customize(std::move(customize)) {
    SetControlId(this, kTemplateId);
    setWindowTitle("Add the camera");
    m_skin.LoadFromResource(kSkinId);
    SetFixedWindowSize(*this, m_skin.IsEmpty() ? QSize(600, 490) : m_skin.GetSizeInPixels());
    // The page area ends at y 426 (56 + 370), above the buttons at 450; in the fallback width of
    // 600 it leaves 20 pixels on either side.
    m_frame = QRect(20, 56, 560, 370);

    m_device = new CAddCamDevicePage(Cameras(), m_devices, m_deviceCount, this);
    m_preview = new CAddCamPreviewPage(this);
    m_name = new CAddCamNamePage(this);
    m_prefs = new CAddCamPrefsPage(this);
    m_summary = new CAddCamSummaryPage(this);
    // Must stay in step order: ShowStep shows the page at position i for step i + 1.
    m_pages = {m_device, m_preview, m_name, m_prefs, m_summary};
    for (CAnchorDialog* page : m_pages) page->CreateAsChild(this);
    connect(m_device, &CAddCamDevicePage::DeviceChanged, this, &CAddCamWizard::OnDeviceChanged);

    m_previousBtn = MakeDialogButton(this, kPrevious, "Previous", QRect(150, 450, 76, 24));
    m_nextBtn = MakeDialogButton(this, kNext, "Next", QRect(300, 450, 76, 24));
    auto* cancel = MakeDialogButton(this, kCancel, "Cancel", QRect(450, 450, 76, 24));
    connect(m_previousBtn, &CSkinButtonBase::Command, this, &CAddCamWizard::OnPrevious);
    connect(m_nextBtn, &CSkinButtonBase::Command, this, &CAddCamWizard::OnNext);
    connect(cancel, &CSkinButtonBase::Command, this, &CAddCamWizard::OnCancel);
    SetButtonEnabled(m_previousBtn, false);
    ShowStep();

    // Tested after the pages and buttons exist, so a refused wizard is still a complete object.
    // With 63 cameras the wizard goes on and the new one becomes the 64th.
    if (Cameras().size() >= static_cast<size_t>(kMaxCameras)) {
        MessageBox(kWarningTitle,
                   "Fail to add the new m_cameraNew.The camera manager already contains " +
                       std::to_string(kMaxCameras) +
                       " cameras.It is full. Please delete the unnecessary cameras from the camera manager "
                       "first.");
        m_refused = true;
        return;
    }
    raise();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

CAddCamWizard::~CAddCamWizard() = default;

// m_store is a reference member, so this const method can still hand out the list for writing. It
// is the store's own vector, not a copy, which is why push_back in Finish takes effect at once.
std::vector<CCameraData>& CAddCamWizard::Cameras() const {
    return m_store.m_sysData.m_cameras;
}

void CAddCamWizard::ShowStep() {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setGeometry(m_frame);
        m_pages[i]->setVisible(static_cast<int>(i) + 1 == m_step);
    }
    // Next is only switched off here, never on: OnDeviceChanged does that. Coming back to step 1
    // with a device still selected therefore leaves Next usable.
    if (m_step == 1) {
        SetButtonEnabled(m_previousBtn, false);
        if (!m_device->HasSelection()) SetButtonEnabled(m_nextBtn, false);
    }
}

void CAddCamWizard::OnDeviceChanged() {
    SetButtonEnabled(m_nextBtn, true);
}

// A case that breaks has set the new m_step and lets ShowStep display it; a case that returns
// either stays on its page or leaves the display to the method it called.
void CAddCamWizard::OnNext() {
    if (m_customizing) return;
    switch (m_step) {
        case 1:
            if (!LeaveDeviceStep()) return;
            m_step = 2;
            SetButtonEnabled(m_previousBtn, true);
            // The device page stays the visible one until ShowStep at the end, so its wait notice
            // goes up before the capture is started in between.
            m_device->ShowPleaseWait(true);
            m_send(UWM_WIZ_PREVIEW, 1, 0);
            StartPreviewCapture();
            break;
        case 2:
            m_device->ShowPleaseWait(false);
            m_viewType = m_preview->ViewType();
            // The device name is offered as a first suggestion; once a name has been taken from
            // the name page, that one comes back instead.
            m_name->SetName(m_cameraName.empty() ? m_deviceName : m_cameraName);
            m_send(UWM_WIZ_PREVIEW, 0, 0);
            m_step = 3;
            break;
        case 3:
            if (!LeaveNameStep()) return;
            m_step = 4;
            break;
        case 4:
            FillNewCamera();  // the summary follows, at once or when the settings dialog ends
            return;
        default:
            Finish();
            return;
    }
    ShowStep();
}

// The device text must name a present device: a typed name that matches none is refused like an
// empty one, since there would be nothing to capture from.
bool CAddCamWizard::LeaveDeviceStep() {
    const std::string text = m_device->DeviceText();
    int index = -1;
    // The first match ends the loop, so of two devices with the same display name the lower index
    // is taken. The count is capped, so the index stays below kMaxCaptureDevices.
    for (int d = 0; d < std::min(m_deviceCount, kMaxCaptureDevices) && index < 0; ++d)
        if (m_devices[static_cast<size_t>(d)].displayName == text) index = d;
    if (text.empty() || index < 0) {
        MessageBox("Quarvel Message", "Please select one video device for the new m_cameraNew.");
        return false;
    }
    m_deviceName = text;
    m_deviceIndex = index;
    return true;
}

bool CAddCamWizard::LeaveNameStep() {
    m_cameraName = m_name->Name();
    if (m_cameraName.empty()) {
        MessageBox(kWarningTitle, "The camera name cannot be empty.");
        return false;
    }
    // With a camera "front door" in the list, "Front Door" gives the same key and is refused. Only
    // the comparison uses the key; m_cameraName keeps its own spelling.
    const QString key = NameKey(m_cameraName);
    for (const CCameraData& cam : Cameras()) {
        if (NameKey(cam.m_strName) != key) continue;
        MessageBox(kWarningTitle, "One camera already uses the same name.");
        return false;
    }
    return true;
}

// Only a capture started here enters m_started. One that was already running belongs to someone
// else, so it is left out and the wizard will not stop it at the end. A failed start is not
// recorded either, and step 2 is shown all the same.
void CAddCamWizard::StartPreviewCapture() {
    const int d = m_deviceIndex;
    if (!m_captures.isRunning || m_captures.isRunning(d)) return;
    if (m_captures.start && m_captures.start(d) == 1) {
        m_started.insert(d);
        m_send(UWM_WIZ_CAMERA_ADDED, 0, d);
    }
}

// Relies on LeaveDeviceStep having set m_deviceIndex to a valid table position; the initial -1
// would index out of range.
void CAddCamWizard::FillNewCamera() {
    m_cameraNew.m_strName = m_cameraName;
    m_cameraNew.m_strType = "webcam";
    m_cameraNew.m_strDeviceName = m_deviceName;
    const auto d = static_cast<size_t>(m_deviceIndex);
    m_cameraNew.m_strDevicePath = m_devices[d].path;
    m_cameraNew.m_strAddedTime = CHelperFunc::FormatNowDateTime();
    m_cameraNew.m_nDeviceIndex = m_deviceIndex;
    m_cameraNew.m_strDeviceDesc = m_devices[d].description;
    m_cameraNew.m_nViewType = m_viewType;
    if (m_prefs->UseDefaults() || !m_customize) {
        m_settingsSummary = m_prefs->UseDefaults() ? "Default setting" : "use the default settings";
        ShowSummary();
        return;
    }
    // Set before the call, because OnCustomized clears it: were the callback to run at once,
    // setting it afterwards would block Next and Previous for good.
    m_customizing = true;
    // The pointer turns null when the wizard is destroyed, so a settings dialog that ends later
    // calls nothing.
    QPointer<CAddCamWizard> self(this);
    // The current size is the position push_back will give the camera: with 3 cameras in the list
    // it is number 3, counted from 0.
    m_customize(m_cameraNew, static_cast<int>(Cameras().size()), [self](bool ok, const CCameraData& edited) {
        if (self) self->OnCustomized(ok, edited);
    });
}

// A Cancel in the settings dialog keeps the camera as it was: its edits are dropped.
void CAddCamWizard::OnCustomized(bool ok, const CCameraData& edited) {
    m_customizing = false;
    if (ok) m_cameraNew = edited;
    m_settingsSummary = ok ? "customize the settings" : "use the default settings";
    ShowSummary();
}

void CAddCamWizard::ShowSummary() {
    m_step = 5;
    m_nextBtn->setText("Finish");
    m_summary->Show(m_deviceName, m_cameraName, ViewTypeText(m_viewType), m_settingsSummary);
    ShowStep();
}

void CAddCamWizard::Finish() {
    auto& cams = Cameras();
    const int d = m_cameraNew.m_nDeviceIndex;
    // The index alone is not enough: the capture must also report the device name stored in the
    // record, or the camera is added without a status and is not selected.
    const bool running = m_captures.isRunning && m_captures.isRunning(d) && m_captures.deviceName &&
                         m_captures.deviceName(d) == m_cameraNew.m_strDeviceName;
    if (running) m_cameraNew.m_strStatus = "Available";
    // Copies the record, so the status has to be set before this line.
    cams.push_back(m_cameraNew);
    const int index = static_cast<int>(cams.size()) - 1;
    // Captures started for devices chosen before and then given up serve no camera.
    StopStartedCaptures(d);
    // The change of the list is announced first, so the index in the selection message names an
    // entry the receiver has already been told about.
    m_send(UWM_CAMERAS_CHANGED, 0, 0);
    if (running) m_send(UWM_SELECT_CAMERA, 1, index);
    accept();
}

void CAddCamWizard::OnPrevious() {
    if (m_customizing) return;
    switch (m_step) {
        case 2:
            m_step = 1;
            SetButtonEnabled(m_previousBtn, false);
            m_device->ShowPleaseWait(false);
            // Only the preview is switched off; the capture runs on and stays in m_started, so
            // choosing the same device again need not restart it.
            m_send(UWM_WIZ_PREVIEW, 0, 0);
            break;
        case 3:
            m_send(UWM_WIZ_PREVIEW, 1, 0);
            m_step = 2;
            StartPreviewCapture();
            break;
        case 4:
            m_step = 3;
            m_name->SetName(m_cameraName);
            break;
        case 5:
            m_step = 4;
            m_nextBtn->setText("Next");
            break;
        default:
            return;
    }
    ShowStep();
}

void CAddCamWizard::OnCancel() {
    if (MessageBox(kDialogBoxTitle, "Do you want to cancel the new camera wizard?", MsgIcon::Question,
                   MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // Device indexes start at 0, so -1 matches none and every started capture is stopped.
    StopStartedCaptures(-1);
    // Names the base class on purpose: reject() is overridden to call OnCancel, so a plain call
    // would ask the question again.
    QDialog::reject();
}

// Here the message carries the device first and 1 last, unlike the on and off form, which ends in
// 0. With {0, 2} started and 2 kept, one message goes out for device 0 and {2} remains.
void CAddCamWizard::StopStartedCaptures(int keep) {
    for (int d : m_started)
        if (d != keep) m_send(UWM_WIZ_PREVIEW, static_cast<uint64_t>(d), 1);
    std::erase_if(m_started, [keep](int d) { return d != keep; });
}

void CAddCamWizard::keyPressEvent(QKeyEvent* event) {
    // Enter does not end the wizard; Escape asks like Cancel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void CAddCamWizard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_skin.Render(painter, rect(), CJpegPicture::kFitted)) painter.fillRect(rect(), QColor("#171B21"));
}
