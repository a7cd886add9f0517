/*
 * Moves the remote access settings between a set of controls and two records in the shared store.
 * LoadSettings goes from the records to the controls; SaveSettings goes back, but into copies that
 * OnApply hands to the store only after its check, and OnOK adds the file write and a rollback.
 * The camera list and the key are not read back from controls: m_list and m_key hold their working
 * values between load and save. Each change of m_list is followed by FillList, which keeps the
 * rows in step with it. OnAddCamera gets its answer later, through the finished signal.
 */
#include "appsettings/RS1125Dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <tuple>

#include "core/AppPath.h"
#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "dialogkit/SettingsFile.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
const QColor kBrush(245, 243, 243);
}  // namespace

CRS1125Dlg::CRS1125Dlg(CSysDataStore& store, QWidget* parent) : QDialog(parent), m_store(store) {
    PaintPlate(this, kBrush);
    auto group = [this](const char* title, QRect rect) { (new QGroupBox(title, this))->setGeometry(rect); };
    auto label = [this](const char* text, QRect rect) { (new QLabel(text, this))->setGeometry(rect); };
    auto check = [this](int id, const char* text, QRect rect) {
        auto* box = new QCheckBox(text, this);
        SetControlId(box, id);
        box->setGeometry(rect);
        return box;
    };
    auto edit = [this](int id, QRect rect, bool password) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setGeometry(rect);
        if (password) e->setEchoMode(QLineEdit::Password);
    };
    group("Authorization", {10, 6, 300, 262});
    struct Login {
        int auth, user, password;
        const char* text;
    };
    const Login logins[3] = {
        {kMonitorAuth, kMonitorUser, kMonitorPassword, "Enable authorization for remote monitor"},
        {kControlAuth, kControlUser, kControlPassword, "Enable authorization for remote control"},
        {kReportAuth, kReportUser, kReportPassword, "Enable authorization for remote report"}};
    // The three log-in blocks are 80 pixels apart, at y 28, 108 and 188. The last password field
    // ends at 188 + 50 + 22 = 260, inside the frame that ends at 268.
    for (int i = 0; i < 3; ++i) {
        const int y = 28 + 80 * i;
        check(logins[i].auth, logins[i].text, {20, y, 284, 20});
        label("User name", {20, y + 24, 72, 22});
        edit(logins[i].user, {95, y + 24, 205, 22}, false);
        label("Password", {20, y + 50, 72, 22});
        edit(logins[i].password, {95, y + 50, 205, 22}, true);
    }

    group("Cameras for Remote Monitor", {320, 6, 392, 200});
    // Radio buttons with one parent exclude each other, so checking one clears the other.
    // SaveSettings relies on this and asks only for kAllCameras.
    for (auto [id, text, rect] :
         {std::tuple{int(kAllCameras), "All", QRect(330, 28, 80, 20)},
          std::tuple{int(kListedCameras), "Only cameras in the list", QRect(420, 28, 200, 20)}}) {
        auto* radio = new QRadioButton(text, this);
        SetControlId(radio, id);
        radio->setGeometry(rect);
    }
    m_rows = new QTreeWidget(this);
    SetControlId(m_rows, kCameraList);
    m_rows->setGeometry(330, 54, 292, 144);
    m_rows->setRootIsDecorated(false);
    m_rows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rows->setHeaderLabels({"Camera Name", "Video Device"});
    m_rows->setColumnWidth(0, 100);
    m_rows->setColumnWidth(1, 200);

    group("Tools for Remote Monitor", {320, 212, 392, 56});
    check(kWebBrowser, "Web Browser", {330, 236, 150, 20});
    check(kRemoteClient, "Quarvel Farlook", {490, 236, 200, 20});

    group("Security Key ", {10, 272, 702, 72});
    check(kUseKey, "Create the security key and use it when connecting from Quarvel Farlook",
          {110, 288, 520, 20});
    label("Status:", {110, 312, 50, 20});
    auto* status = new QLabel("No File Created", this);
    SetControlId(status, kKeyStatus);
    status->setGeometry(160, 312, 140, 20);
    auto* note = new QLabel(
        "Note: When you enable to use the security key file, you could monitor your camera ONLY from Quarvel "
        "Farlook",
        this);
    note->setWordWrap(true);
    note->setGeometry(310, 305, 396, 34);  // inside the group's frame

    struct Push {
        int id;
        const char* text;
        QPoint at;
    };
    const Push pushes[] = {{kAdd, "Add", {630, 89}},
                           {kDelete, "Delete", {630, 134}},
                           {kCreateKey, "Create key", {24, 290}},
                           {kApply, "Apply", {140, 350}},
                           {kDefault, "Default", {266, 350}},
                           {kOk, "OK", {392, 350}},
                           {kCancel, "Cancel", {518, 350}}};
    for (const Push& push : pushes) {
        auto* button = MakeDialogButton(this, push.id, push.text, QRect(push.at, QSize(76, 24)));
        // The id is captured by value because the pushes array is gone once the constructor
        // returns, while the button goes on calling this.
        connect(button, &CSkinButtonBase::Command, this, [this, id = push.id] {
            switch (id) {
                case kAdd:
                    OnAddCamera();
                    break;
                case kDelete:
                    OnDeleteCamera();
                    break;
                case kCreateKey:
                    OnCreateKey();
                    break;
                case kApply:
                    OnApply();
                    break;
                case kDefault:
                    OnDefault();
                    break;
                case kOk:
                    OnOK();
                    break;
                case kCancel:
                    reject();
                    break;
            }
        });
    }
    // QCheckBox::clicked comes from the user's click and not from setChecked, so LoadSettings has
    // to set the enabled state of these two fields itself.
    connect(FindControl<QCheckBox>(this, kMonitorAuth), &QCheckBox::clicked, this, [this](bool on) {
        FindControl(this, kMonitorUser)->setEnabled(on);
        FindControl(this, kMonitorPassword)->setEnabled(on);
    });

    UseControlPlates(this, kBrush);
    FillList();
    // LoadSettings never enables the controls disabled just below, so they stay disabled when
    // OnDefault calls it again.
    LoadSettings();
    // Shown for what they hold; nothing here may change them.
    for (int id : {kControlAuth, kControlUser, kControlPassword, kReportAuth, kReportUser, kReportPassword,
                   kRemoteClient, kUseKey, kCreateKey})
        FindControl(this, id)->setEnabled(false);
    FindControl<CSkinImageHandButton>(this, kCreateKey)->ShowDisabled();
    // The size is set before the move because width() and height() are read for centring: the
    // corner goes 360 left of and 192 above the middle of the usable screen. With no primary
    // screen the position is left alone.
    resize(720, 384);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Looks the control up as QAbstractButton, the base of check boxes and radio buttons, so one
// helper reads both. An id with no such button counts as unchecked.
bool CRS1125Dlg::Checked(int id) const {
    auto* button = FindControl<QAbstractButton>(this, id);
    return button && button->isChecked();
}

std::string CRS1125Dlg::Text(int id) const {
    return FindControl<QLineEdit>(this, id)->text().toStdString();
}

// Rebuilds the rows from m_list, one row for each entry in the same order, even for an entry
// without a separator. OnDeleteCamera depends on this, as it uses the row number as the index into
// m_list.
void CRS1125Dlg::FillList() {
    m_rows->clear();
    for (const std::string& entry : m_list) {
        // Only the first bar splits: "Door|USB|cam0" gives "Door" and "USB|cam0". With no bar,
        // substr takes the whole entry as the name and the second column stays empty.
        const size_t bar = entry.find('|');
        const std::string name = entry.substr(0, bar);
        const std::string rest = bar == std::string::npos ? "" : entry.substr(bar + 1);
        new QTreeWidgetItem(m_rows, {QString::fromStdString(name), QString::fromStdString(rest)});
    }
}

// Overwrites the controls and m_list with what the store holds, so edits not yet applied are lost.
// Both the constructor and OnDefault use it.
void CRS1125Dlg::LoadSettings() {
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    const CRemoteCtrlData& ctrl = m_store.m_sysData.m_remoteCtrl;
    FindControl<QCheckBox>(this, kUseKey)->setChecked(rm.HasKey());
    // m_key is the copy that SaveSettings writes back, so a stored key passes through the dialog
    // unchanged. Without a key in the record, m_key keeps what it had.
    if (rm.HasKey()) std::copy(std::begin(rm.m_key), std::end(rm.m_key), m_key);
    m_list = rm.m_remoteCameras;
    // Flags count as on only when they are exactly 1. A stored 2 would show as unchecked, and
    // SaveSettings would then write it back as 0.
    const bool auth = rm.m_bAuthorization == 1;
    FindControl<QCheckBox>(this, kMonitorAuth)->setChecked(auth);
    FindControl(this, kMonitorUser)->setEnabled(auth);
    FindControl(this, kMonitorPassword)->setEnabled(auth);
    FindControl<QCheckBox>(this, kControlAuth)->setChecked(ctrl.m_bCtrlAuth == 1);
    FindControl<QCheckBox>(this, kReportAuth)->setChecked(ctrl.m_bReportAuth == 1);
    const std::pair<int, const std::string*> texts[] = {
        {kMonitorUser, &rm.m_strUser},        {kMonitorPassword, &rm.m_strPassword},
        {kControlUser, &ctrl.m_strCtrlUser},  {kControlPassword, &ctrl.m_strCtrlPassword},
        {kReportUser, &ctrl.m_strReportUser}, {kReportPassword, &ctrl.m_strReportPassword}};
    for (const auto& [id, text] : texts)
        FindControl<QLineEdit>(this, id)->setText(QString::fromStdString(*text));
    // There is no separate flag for this choice: an empty list in the record stands for all
    // cameras, and SaveSettings follows the same convention.
    FindControl<QRadioButton>(this, m_list.empty() ? kAllCameras : kListedCameras)->setChecked(true);
    FillList();
    FindControl<QCheckBox>(this, kWebBrowser)->setChecked(rm.m_bAllowBrowser == 1);
    FindControl<QCheckBox>(this, kRemoteClient)->setChecked(rm.m_bAllowClient == 1);
}

// Writes to the records it is given and never to the store, so the caller can still throw the
// result away. Fields that have no control here keep the values the caller put in, which is why
// OnApply passes copies of the stored records and not fresh ones.
void CRS1125Dlg::SaveSettings(CRemoteMonitorData& rm, CRemoteCtrlData& ctrl) const {
    if (Checked(kUseKey)) {
        rm.m_bHasKey = 1;
        std::copy(std::begin(m_key), std::end(m_key), rm.m_key);
    } else {
        rm.m_bHasKey = 0;
    }
    rm.m_bAuthorization = Checked(kMonitorAuth) ? 1 : 0;
    ctrl.m_bCtrlAuth = Checked(kControlAuth) ? 1 : 0;
    ctrl.m_bReportAuth = Checked(kReportAuth) ? 1 : 0;
    rm.m_strUser = Text(kMonitorUser);
    rm.m_strPassword = Text(kMonitorPassword);
    ctrl.m_strCtrlUser = Text(kControlUser);
    ctrl.m_strCtrlPassword = Text(kControlPassword);
    ctrl.m_strReportUser = Text(kReportUser);
    ctrl.m_strReportPassword = Text(kReportPassword);
    // With "All" chosen the record gets an empty list, but m_list is not touched, so the user can
    // switch back to the listed cameras while the dialog is open.
    rm.m_remoteCameras.clear();
    if (!Checked(kAllCameras)) rm.m_remoteCameras = m_list;
    rm.m_bAllowBrowser = Checked(kWebBrowser) ? 1 : 0;
    rm.m_bAllowClient = Checked(kRemoteClient) ? 1 : 0;
}

// Works on copies, so a refused log-in leaves the store as it was. With authorization on, user
// "anna" and no password, the box is shown and the result is false; with authorization off, empty
// fields pass.
bool CRS1125Dlg::OnApply() {
    CRemoteMonitorData rm = m_store.m_sysData.m_remoteMonitor;
    CRemoteCtrlData ctrl = m_store.m_sysData.m_remoteCtrl;
    SaveSettings(rm, ctrl);
    if (rm.m_bAuthorization == 1 && (rm.m_strUser.empty() || rm.m_strPassword.empty())) {
        MessageBox(kSettingsBoxTitle,
                   "If you enable authorization for Remote Monitoring,you must fill user name and password.");
        return false;
    }
    // Both records are replaced together after the check, so the store never holds one new and one
    // old.
    m_store.m_sysData.m_remoteMonitor = rm;
    m_store.m_sysData.m_remoteCtrl = ctrl;
    return true;
}

void CRS1125Dlg::OnOK() {
    // These must be real copies taken before OnApply, which overwrites the store; references would
    // show the new values and leave nothing to roll back to. They hold the state at this press of
    // OK, so an earlier successful Apply survives a failed save.
    const CRemoteMonitorData rm = m_store.m_sysData.m_remoteMonitor;
    const CRemoteCtrlData ctrl = m_store.m_sysData.m_remoteCtrl;
    if (!OnApply()) return;
    // The file is written from the store, so the new values must be in it first. If writing fails,
    // the old records go back and the dialog stays open with the user's input.
    if (!SaveSettingsFile(m_store)) {
        m_store.m_sysData.m_remoteMonitor = rm;
        m_store.m_sysData.m_remoteCtrl = ctrl;
        return;
    }
    accept();
}

void CRS1125Dlg::OnDefault() {
    // A default-constructed record supplies the defaults, so they are defined in one place, the
    // record's own class.
    const CRemoteMonitorData fresh;
    CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    rm.m_bAuthorization = fresh.m_bAuthorization;
    rm.m_strUser = fresh.m_strUser;
    rm.m_strPassword = fresh.m_strPassword;
    rm.m_remoteCameras = fresh.m_remoteCameras;
    rm.m_bAllowBrowser = fresh.m_bAllowBrowser;
    rm.m_bAllowClient = fresh.m_bAllowClient;
    rm.m_bHasKey = fresh.m_bHasKey;
    // Copied field by field because this record also holds the report switch, permissions and
    // periods edited by CRR1125Dlg; assigning the whole of freshCtrl would reset those too.
    const CRemoteCtrlData freshCtrl;
    CRemoteCtrlData& ctrl = m_store.m_sysData.m_remoteCtrl;
    ctrl.m_bCtrlAuth = freshCtrl.m_bCtrlAuth;
    ctrl.m_bReportAuth = freshCtrl.m_bReportAuth;
    ctrl.m_strCtrlUser = freshCtrl.m_strCtrlUser;
    ctrl.m_strCtrlPassword = freshCtrl.m_strCtrlPassword;
    ctrl.m_strReportUser = freshCtrl.m_strReportUser;
    ctrl.m_strReportPassword = freshCtrl.m_strReportPassword;
    // Comes last so that the controls and m_list show the reset records; otherwise the next Apply
    // would write the old input back.
    LoadSettings();
}

void CRS1125Dlg::OnAddCamera() {
    // m_add is a QPointer and turns null when its dialog is destroyed, so this test cannot meet a
    // dangling pointer.
    if (m_add) m_add->deleteLater();
    auto* dlg = new CAddRMSelCamDlg(m_store, this);
    m_add = dlg;
    connect(dlg, &QDialog::finished, this, [this, dlg](int result) {
        // deleteLater waits for the event loop, so dlg is still alive when ChosenName is read on
        // the next line.
        dlg->deleteLater();
        const std::string name = dlg->ChosenName();
        if (result != QDialog::Accepted || name.empty()) return;
        const auto& cameras = m_store.m_sysData.m_cameras;
        const auto camera = std::find_if(cameras.begin(), cameras.end(),
                                         [&](const CCameraData& c) { return c.m_strName == name; });
        // The name is looked up again in the store because the entry also needs the type and
        // device. If no camera has that name, nothing is added.
        if (camera == cameras.end()) return;
        const std::string entry = name + "|" + camera->m_strType + "|" + camera->m_strDeviceName;
        // The whole entry is compared, not only the name: "Door|USB|cam0" and "Door|USB|cam1"
        // count as different.
        if (std::find(m_list.begin(), m_list.end(), entry) != m_list.end()) {
            MessageBox(kSettingsBoxTitle,
                       "Failed to insert the new camera.Already have the same one in the list.");
            return;
        }
        m_list.push_back(entry);
        FillList();
    });
    dlg->open();
}

void CRS1125Dlg::OnDeleteCamera() {
    for (int row = 0; row < m_rows->topLevelItemCount(); ++row) {
        if (!m_rows->topLevelItem(row)->isSelected()) continue;
        m_list.erase(m_list.begin() + row);
        // FillList replaces all the items, and the later entries have moved up by one, so the loop
        // ends here and does not go on with old row numbers.
        FillList();
        m_rows->clearSelection();
        return;
    }
}

void CRS1125Dlg::OnCreateKey() {
    const std::string path = GetAppPath(0) + kSecurityKeyFileName;
    // The key is made in a local buffer, so a failure leaves both m_key and the record as they
    // were. If no random bytes come, the file is not attempted.
    uint8_t key[kSecurityKeyBytes];
    // The record changes only once the whole file is on disk.
    if (!MakeSecurityKey(key) || !WriteSecurityKeyFile(path, key)) {
        MessageBox(kSettingsBoxTitle, "Failed to open ,create or write the new security key file:" + path);
        return;
    }
    // This changes the record in memory only; the settings file is not written here.
    CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    std::copy(std::begin(key), std::end(key), rm.m_key);
    // m_key has to follow the record, because SaveSettings copies it over the record's key when
    // the key box is checked and would bring back the old one.
    std::copy(std::begin(key), std::end(key), m_key);
    rm.m_bHasKey = 1;
    MessageBox(kSettingsBoxTitle,
               "Create the security key file:" + path +
                   " successfully.Copy this file to your remote client computer.Your remote "
                   "client need it.");
}
