/*
 * Edits a camera's name, kind, address and view type, and shows a live picture of it. LocalMode
 * and IpMode switch the visible controls and write the kind into the working camera m_ctx.camera
 * at once; the text fields, enabled flag and view type wait for Save. While the preview runs,
 * m_timer calls PreviewStep, which takes a frame from the hub for a local camera or polls
 * m_ipFetcher for an IP camera, and ShowPicture puts the result in the label. TakeOverCamera drops
 * picture and fetcher, so nothing of the previous camera stays on screen.
 */
#include "camerasettings/CamBasicPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <set>

#include "core/HelperFunc.h"
#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "engine/ipcamera/IpCameraFetcher.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
// The position is the radio button's, the value is the view type stored in the camera: the fourth
// button stands for 6, which TurnedPicture turns both ways.
constexpr int kViewTypes[4] = {0, 1, 2, 6};

QLabel* Label(QWidget* parent, int id, const char* text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    if (id > 0) SetControlId(label, id);
    label->setGeometry(rect);
    return label;
}

QLineEdit* Edit(QWidget* parent, int id, const QRect& rect) {
    auto* edit = new QLineEdit(parent);
    SetControlId(edit, id);
    edit->setGeometry(rect);
    return edit;
}
}  // namespace

CCamBasicPage::CCamBasicPage(const CamPageContext& context, QWidget* parent)
    : CCamPage(kTemplateId, kSkinId, context, parent) {
    Label(this, 2268, "Camera Type", {15, 15, 90, 22});
    m_local = new QRadioButton("Local camera", this);
    SetControlId(m_local, kLocal);
    m_local->setGeometry(110, 15, 175, 22);
    // Checked and unchecked by code only: IP mode shows for a camera that already is an IP camera.
    m_network = new QRadioButton("Network IP Camera", this);
    SetControlId(m_network, kNetwork);
    m_network->hide();
    // With auto-exclusion on, Qt would treat all radio buttons of the page as one group: picking a
    // view type would uncheck the camera kind, and code could not uncheck the checked button.
    m_local->setAutoExclusive(false);
    m_network->setAutoExclusive(false);

    Label(this, -1, "Name", {15, 45, 90, 22});
    m_name = Edit(this, kName, {110, 45, 175, 22});

    m_localOnly[0] = Label(this, 1332, "Video Device", {15, 75, 90, 22});
    m_device = new QComboBox(this);
    SetControlId(m_device, kDevice);
    m_device->setGeometry(110, 75, 175, 24);
    m_localOnly[1] = Label(this, 1333, "Device Info:", {15, 105, 90, 22});
    m_localOnly[2] = Label(this, 1268, "", {110, 105, 175, 22});
    m_localOnly[3] = Label(this, 1671, "Video Devices already used by other cameras", {15, 138, 280, 22});
    m_used = new QTreeWidget(this);
    SetControlId(m_used, kUsedList);
    m_used->setGeometry(15, 162, 275, 120);
    m_used->setHeaderHidden(true);
    m_used->setRootIsDecorated(false);

    m_ipOnly[0] = Label(this, 1334, "URL", {15, 75, 90, 22});
    m_url = Edit(this, kUrl, {110, 75, 175, 22});
    m_ipOnly[1] = Label(this, 1344, "Port:", {15, 105, 90, 22});
    m_port = Edit(this, kPort, {110, 105, 80, 22});
    m_ipOnly[2] = Label(this, 1346, "User", {15, 135, 90, 22});
    m_user = Edit(this, kUser, {110, 135, 175, 22});
    m_ipOnly[3] = Label(this, 1347, "Password", {15, 165, 90, 22});
    m_password = Edit(this, kPassword, {110, 165, 175, 22});
    m_password->setEchoMode(QLineEdit::Password);
    m_ipOnly[4] = m_url;
    m_ipOnly[5] = m_port;
    m_startPreview = MakeDialogButton(this, kStartPreview, "Start Preview", {400, 265, 76, 24});

    m_preview = new QLabel(this);
    SetControlId(m_preview, kPreview);
    m_preview->setGeometry(300, 15, 235, 176);
    m_preview->setScaledContents(true);
    m_preview->setStyleSheet("background: black;");

    Label(this, 2269, "View Type:", {300, 198, 235, 20});
    const char* viewTexts[4] = {"Normal", "TopDown", "Mirror", "Topdown Mirror"};
    const int viewIds[4] = {kNormal, kTopDown, kMirror, kTopDownMirror};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(viewTexts[i], this);
        SetControlId(radio, viewIds[i]);
        radio->setAutoExclusive(false);
        radio->setGeometry(300 + (i % 2) * 105, 220 + (i / 2) * 22, (i % 2) ? 130 : 100, 20);
        const int type = kViewTypes[i];
        connect(radio, &QRadioButton::clicked, this, [this, type] { OnViewTypeClicked(type); });
        m_viewRadios[i] = radio;
    }
    m_enable = new QCheckBox("Enable", this);
    SetControlId(m_enable, kEnable);
    m_enable->hide();

    connect(m_local, &QRadioButton::clicked, this, [this] { OnKindClicked(true); });
    connect(m_network, &QRadioButton::clicked, this, [this] { OnKindClicked(false); });
    connect(m_device, &QComboBox::activated, this, [this] { OnDeviceSelected(); });
    for (QLineEdit* edit : {m_name, m_url, m_port, m_user, m_password})
        connect(edit, &QLineEdit::textEdited, this, [this] { PageChanged(); });
    UseControlPlates(this, kPlate);

    m_timer.setInterval(kPreviewTimerMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { PreviewStep(); });
    if (m_ctx.camera && m_ctx.camera->m_strType == "webcam") {
        LocalMode();
        if (const CCameraData* cam = PreviewCamera(); cam && cam->m_nDeviceIndex != -1)
            m_nViewType = cam->m_nViewType;
    } else if (m_ctx.camera) {
        IpMode();
    }
    if (m_ctx.camera) m_device->setCurrentText(QString::fromStdString(m_ctx.camera->m_strDeviceName));
}

// Defined here, where IpCameraFetcher is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
CCamBasicPage::~CCamBasicPage() = default;

void CCamBasicPage::Load(const CCameraData& camera) {
    // A loaded camera keeps its device whatever was clicked for the camera before it.
    m_bKindChanged = 0;
    if (camera.m_strType == "webcam") {
        LocalMode();
    } else if (camera.m_strType == "ipcamera") {
        IpMode();
        m_url->setText(QString::fromStdString(camera.m_strUrl));
        m_port->setText(QString::asprintf("%d", camera.m_nIpPort));
        m_user->setText(QString::fromStdString(camera.m_strIpUser));
        m_password->setText(QString::fromStdString(camera.m_strIpPassword));
    }
    m_name->setText(QString::fromStdString(camera.m_strName));
    m_enable->setChecked(camera.m_bEnabled != 0);
    // A view type outside the four matches no button, and m_nViewType and the buttons keep what
    // they had.
    for (int i = 0; i < 4; ++i)
        if (camera.m_nViewType == kViewTypes[i]) {
            m_nViewType = camera.m_nViewType;
            CheckViewType(m_nViewType);
        }
}

// A local camera's address and login are left as stored. The device is not written here, since
// OnDeviceSelected puts its name and path into m_ctx.camera at once.
void CCamBasicPage::Save(CCameraData& camera) const {
    if (m_local->isChecked()) {
        camera.m_strType = "webcam";
    } else {
        camera.m_strType = "ipcamera";
        camera.m_strUrl = m_url->text().toStdString();
        // A port that does not read as a number keeps the stored one.
        if (auto port = ReadInt32(m_port->text())) camera.m_nIpPort = *port;
        camera.m_strIpUser = m_user->text().toStdString();
        camera.m_strIpPassword = m_password->text().toStdString();
    }
    camera.m_strName = m_name->text().toStdString();
    camera.m_bEnabled = m_enable->isChecked() ? 1 : 0;
    camera.m_nViewType = m_nViewType;
}

// The order counts: the kind is written, and after a change of kind the old device is cleared,
// before FillDeviceBox runs, because that call reads both from the working camera.
void CCamBasicPage::LocalMode() {
    m_strKind = "webcam";
    if (m_ctx.camera) m_ctx.camera->m_strType = "webcam";
    m_local->setChecked(true);
    m_network->setChecked(false);
    m_device->show();
    m_device->setEnabled(false);
    m_startPreview->hide();
    if (m_bKindChanged && m_ctx.camera) {
        m_ctx.camera->m_strDevicePath.clear();
        m_ctx.camera->m_strDeviceName.clear();
    }
    for (QWidget* w : m_localOnly) w->show();
    for (QWidget* w : m_ipOnly) w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{m_user, m_password}) w->hide();
    m_used->show();
    FillDeviceBox();
    if (m_device->count() == 1)
        m_device->setCurrentIndex(0);
    else if (m_ctx.camera)
        m_device->setCurrentText(QString::fromStdString(m_ctx.camera->m_strDeviceName));
}

// Clears the device on each call, as an IP camera uses no capture device. A click back to local
// therefore starts with an empty device name.
void CCamBasicPage::IpMode() {
    m_strKind = "ipcamera";
    if (m_ctx.camera) {
        m_ctx.camera->m_strType = "ipcamera";
        m_ctx.camera->m_strDevicePath.clear();
        m_ctx.camera->m_strDeviceName.clear();
    }
    m_local->setChecked(false);
    m_network->setChecked(true);
    m_device->hide();
    m_startPreview->show();
    for (QWidget* w : m_localOnly) w->hide();
    for (QWidget* w : m_ipOnly) w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{m_user, m_password}) w->show();
    m_used->hide();
}

void CCamBasicPage::OnKindClicked(bool local) {
    PageChanged();
    // A click on the kind the camera has already changes nothing, its device least of all.
    if ((local ? "webcam" : "ipcamera") != m_strKind) m_bKindChanged = 1;
    // The mode call comes after the comparison because it overwrites m_strKind. The flag stays 1
    // until the next Load.
    local ? LocalMode() : IpMode();
}

// Puts the free devices in the box and those held by other cameras in the list. With devices A, B
// and C, the edited camera on A and others on A and B, `taken` gets only B, so the box offers A
// and C.
void CCamBasicPage::FillDeviceBox() {
    m_device->clear();
    m_used->clear();
    if (!m_ctx.store || !m_ctx.camera) return;
    const CCameraData& edited = *m_ctx.camera;
    const bool editedLocal = edited.m_strType == "webcam";
    const auto& cams = m_ctx.store->m_sysData.m_cameras;
    std::set<std::string> taken;
    for (size_t i = 0; i < cams.size(); ++i) {
        const CCameraData& other = cams[i];
        // Outside the wizard the edited camera is itself one of the listed cameras and must not
        // block its own device; in wizard mode no camera is skipped by index.
        if (m_ctx.wizard == 0 && static_cast<int>(i) == m_ctx.cameraIndex) continue;
        if (other.m_strType != "webcam") continue;
        if (editedLocal && other.m_strDeviceName == edited.m_strDeviceName) continue;
        taken.insert(other.m_strDeviceName);
    }
    QStringList names;
    if (m_ctx.devices)
        for (int d = 0; d < m_ctx.deviceCount && d < kMaxCaptureDevices; ++d) {
            const std::string& name = (*m_ctx.devices)[static_cast<size_t>(d)].displayName;
            if (!taken.count(name)) names << QString::fromStdString(name);
        }
    names.sort();  // the box keeps its entries sorted
    m_device->addItems(names);
    if (editedLocal) m_device->setCurrentText(QString::fromStdString(edited.m_strDeviceName));

    // The second pass is stricter: a row also needs the other camera's status to be "available",
    // in any letter case, while the first pass keeps a device out of the box whatever the status.
    for (size_t i = 0; i < cams.size(); ++i) {
        const CCameraData& other = cams[i];
        if (m_ctx.wizard == 0 && static_cast<int>(i) == m_ctx.cameraIndex) continue;
        if (other.m_strType != "webcam") continue;
        if (editedLocal &&
            (other.m_strDeviceName == edited.m_strDeviceName ||
             QString::fromStdString(other.m_strStatus).compare("available", Qt::CaseInsensitive) != 0))
            continue;
        new QTreeWidgetItem(
            m_used, {QString::fromStdString(other.m_strDeviceName + " is used by " + other.m_strName)});
    }
}

void CCamBasicPage::OnDeviceSelected() {
    const std::string name = m_device->currentText().toStdString();
    if (name.empty() || !m_ctx.camera || !m_ctx.devices) return;
    // Devices are matched by display name and the loop runs to the end, so of several with the
    // same name the last one gives the path.
    for (int d = 0; d < m_ctx.deviceCount && d < kMaxCaptureDevices; ++d) {
        const CaptureDeviceInfo& info = (*m_ctx.devices)[static_cast<size_t>(d)];
        if (info.displayName == name) m_ctx.camera->m_strDevicePath = info.path;
    }
    m_ctx.camera->m_strDeviceName = name;
    m_ctx.cameraIndex = -1;
    PageChanged();
}

void CCamBasicPage::CheckViewType(int viewType) {
    // All four are set, since without auto-exclusion a click on the checked button unchecks it and
    // a click on another leaves the old one checked.
    for (int i = 0; i < 4; ++i) m_viewRadios[i]->setChecked(kViewTypes[i] == viewType);
}

void CCamBasicPage::OnViewTypeClicked(int viewType) {
    CheckViewType(viewType);
    m_nViewType = viewType;
    PageChanged();
}

// The direct step tries for a picture without waiting out the first 300 ms; a second call leaves
// the running timer's beat as it is.
void CCamBasicPage::StartPreview() {
    if (!m_timer.isActive()) m_timer.start();
    PreviewStep();
}

void CCamBasicPage::StopPreview() {
    m_timer.stop();
}

void CCamBasicPage::TakeOverCamera() {
    m_picture = QImage();
    m_preview->clear();
    m_ipFetcher.reset();
    if (const CCameraData* cam = PreviewCamera(); cam && m_ctx.camera && m_ctx.camera->m_strType == "webcam")
        m_nViewType = cam->m_nViewType;
}

void CCamBasicPage::PreviewStep() {
    if (!m_ctx.camera) return;
    // Read on each tick, so a change of kind switches the picture source without a restart of the
    // timer.
    if (m_ctx.camera->m_strType != "webcam") {
        FetchIpPicture();
        return;
    }
    const CCameraData* cam = PreviewCamera();
    if (!cam || cam->m_nDeviceIndex == -1 || !m_ctx.hub.deviceFrame) return;
    // In wizard mode the stored view type turns the picture; otherwise the page's current choice
    // does, so a click shows on the next tick, before Save.
    const int viewType = m_ctx.wizard == 1 ? cam->m_nViewType : m_nViewType;
    const QImage picture = TurnedPicture(m_ctx.hub.deviceFrame(cam->m_nDeviceIndex), viewType);
    if (!picture.isNull()) ShowPicture(picture);
}

// The address as the page shows it, so a camera being set up shows its pictures before Apply. The
// host and path come from the URL, the port from its own box; the fetch runs on a thread of its own.
void CCamBasicPage::FetchIpPicture() {
    const std::string url = m_url->text().trimmed().toStdString();
    if (url.empty()) return;
    IpPictureRequest request;
    std::string urlPort;
    CHelperFunc::ParseUrl(url, request.host, request.path, urlPort);
    const auto port = ReadInt32(m_port->text());
    // A port such as 0 or 65536 ends the step before the fetcher is touched. The port found in the
    // URL lands in urlPort and is not used.
    if (request.host.empty() || !port || *port < 1 || *port > 65535) return;
    request.port = *port;
    if (!m_ipFetcher) m_ipFetcher = std::make_unique<IpCameraFetcher>("ipcam: basic page");
    Frame frame(m_preview->width(), m_preview->height());  // scaled on the fetch thread
    // Without a result from Poll the last picture stays and the next tick asks again. View type 0
    // shows IP pictures upright whatever view is chosen.
    if (m_ipFetcher->Poll(request, frame)) ShowPicture(TurnedPicture(frame, 0));
}

void CCamBasicPage::ShowPicture(const QImage& picture) {
    m_picture = picture;
    m_preview->setPixmap(QPixmap::fromImage(picture));
}
