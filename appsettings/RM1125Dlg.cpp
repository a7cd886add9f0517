/*
 * Edits the remote monitoring record through controls that are found by id rather than kept as
 * members. The constructor creates them, wires their clicks and then calls LoadSettings, which
 * fills them from the store. Clicks mostly change what is enabled or visible; the values stay in
 * the controls, the refresh way and the IP filter in members, until OnOK. That runs SaveSettings
 * on a trial copy first and on the live record only after the checks pass.
 */
#include "appsettings/RM1125Dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>

#include "appsettings/IPFilterDlg.h"
#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "dialogkit/PickFolder.h"
#include "dialogkit/SettingsFile.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinToggleButton.h"
#include "ui/toolkit/ViewToolTip.h"

namespace {
const QColor kBrush(245, 243, 243);
const QColor kEnableBrush(136, 199, 248);
const QColor kSkinFrame(92, 104, 118);
// The child controls use fixed coordinates inside these frames, so moving a frame means moving its
// controls and headings as well.
const QRect kBasicGroup(16, 47, 648, 213);
const QRect kAutomaticGroup(16, 263, 648, 272);
const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The position is the stored value: entry n - 1 is the text of way n, so reordering would change
// what saved numbers mean.
const char* const kWayTexts[6] = {
    "Way1: Request twice per second (recommended)",
    "Way2: Refresh twice per second (whole page)",
    "Way3: Request once per second",
    "Way4: Request 1.5 times per second",
    "Way5: Request 3 times per second",
    "Way6: Request once two seconds( for lower speed network)",
};
}  // namespace

// The id blocks do not follow the weekdays: Sunday has 2019 to 2042, Tuesday goes on at 2043, and
// Monday has the last block, 2163 to 2186. Monday 5 o'clock is therefore 2163 + 5 = 2168. Neither
// argument is checked, so day must be 0 to 6 and hour 0 to 23.
int CRM1125Dlg::HourButtonId(int day, int hour) {
    static const int kFirst[7] = {2019, 2163, 2043, 2067, 2091, 2115, 2139};
    return kFirst[day] + hour;
}

// The first box stands apart because 1103 to 1108 belong to the six refresh ways: box 0 is 1102,
// box 1 is 1109 and box 15 is 1123.
int CRM1125Dlg::CameraBoxId(int i) {
    return i == 0 ? 1102 : 1108 + i;
}

// The order matters here: controls must exist before the connections and LoadSettings look them up
// by id.
CRM1125Dlg::CRM1125Dlg(CSysDataStore& store, QWidget* parent) : QDialog(parent), m_store(store) {
    setWindowTitle("Remote Video Monitoring Setting");
    PaintPlate(this, kBrush);
    auto label = [this](const char* text, QRect rect) { (new QLabel(text, this))->setGeometry(rect); };
    auto check = [this](int id, const char* text, QRect rect) {
        auto* box = new QCheckBox(text, this);
        SetControlId(box, id);
        box->setGeometry(rect);
        return box;
    };
    auto edit = [this](int id, QRect rect) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setGeometry(rect);
        return e;
    };
    PaintPlate(check(kEnable, "Enable Remote Video Monitoring", {30, 54, 300, 22}), kEnableBrush);
    label("Home Dir:", {30, 80, 80, 24});
    edit(kHomeDir, {110, 80, 340, 24})->setReadOnly(true);
    label("Port:", {30, 108, 80, 22});
    edit(kPort, {110, 108, 70, 22});
    label("Frame Per Second", {190, 108, 130, 22});
    auto* fps = new QComboBox(this);
    SetControlId(fps, kFps);
    fps->addItems({"1", "2", "3", "4", "5"});
    // A box that can be typed into; what is typed never becomes an item.
    fps->setEditable(true);
    fps->setInsertPolicy(QComboBox::NoInsert);
    fps->setGeometry(325, 108, 60, 22);
    label("IP Filter", {240, 133, 80, 24});
    check(kAuthorization, "Enable authorization", {30, 159, 190, 22});
    label("User name", {225, 159, 75, 22});
    edit(kUser, {300, 159, 130, 22});
    label("Password", {440, 159, 75, 22});
    edit(kPassword, {515, 159, 140, 22})->setEchoMode(QLineEdit::Password);

    QFont small = font();
    small.setPointSizeF(7.5);
    label("Please select one of FPS ways for internet browser monitoring (internet browser side):",
          {30, 182, 625, 17});
    m_ways = new QButtonGroup(this);
    for (int n = 1; n <= 6; ++n) {
        auto* way = new QRadioButton(kWayTexts[n - 1], this);
        SetControlId(way, 1102 + n);
        // Three rows clear of the frame and of the next group's heading below them.
        way->setGeometry(n <= 3 ? 28 : 314, 199 + 18 * ((n - 1) % 3), n <= 3 ? 284 : 348, 18);
        way->setFont(small);
        // The group id is the way number itself, so idClicked can go straight to SetWay.
        m_ways->addButton(way, n);
    }
    connect(m_ways, &QButtonGroup::idClicked, this, [this](int way) { SetWay(way); });

    check(kAutomatic,
          "Enable to automatically start when the checked hours begin and stop when the hours finish",
          {30, 272, 625, 20});
    PaintPlate(FindControl(this, kAutomatic), Qt::white);
    // One index runs over the week, and m_hours keeps that order for loading and saving. For
    // example, k = 29 is day 1, hour 5, placed at x 174, y 321.
    for (int k = 0; k < 7 * 24; ++k) {
        const int day = k / 24, hour = k % 24;
        auto* button = new CSkinToggleButton(HourButtonId(day, hour), this);
        button->setGeometry(74 + 20 * hour, 306 + 15 * day, 19, 14);
        if (hour % 2 == 0)
            button->SetImages(616, 618);
        else
            button->SetImages(615, 617);
        m_hours.push_back(button);
    }
    m_scope = new QButtonGroup(this);
    auto* all = new QRadioButton("For all available cameras", this);
    SetControlId(all, kAllCameras);
    all->setGeometry(30, 416, 250, 20);
    auto* only = new QRadioButton("Only for the checked cameras ", this);
    SetControlId(only, kCheckedCameras);
    only->setGeometry(300, 416, 250, 20);
    m_scope->addButton(all, kAllCameras);
    m_scope->addButton(only, kCheckedCameras);
    // idClicked comes from user clicks and not from setChecked, so code that sets the scope must
    // call FillCameraChecks itself.
    connect(m_scope, &QButtonGroup::idClicked, this,
            [this](int id) { FillCameraChecks(id == kCheckedCameras); });
    for (int i = 0; i < kCameraBoxes; ++i) {
        // The number is a placeholder that FillCameraChecks replaces with the camera's name; boxes
        // without a camera keep it and stay disabled. Box 5 lands in column 1, row 1, at x 186, y
        // 462.
        auto* box = check(CameraBoxId(i), std::to_string(i + 1).c_str(),
                          {30 + 156 * (i % 4), 440 + 22 * (i / 4), 152, 20});
        box->setEnabled(false);
    }

    struct Push {
        int id;
        const char* text;
        QPoint at;
    };
    const Push pushes[] = {{kOk, "OK", {162, 548}},
                           {kCancel, "Cancel", {410, 548}},
                           {kBrowse, "Browse", {460, 80}},
                           {kClear, "Clear", {540, 80}},
                           {kIpFilter, "Setting", {324, 133}}};
    for (const Push& push : pushes) {
        auto* button = MakeDialogButton(this, push.id, push.text, QRect(push.at, QSize(76, 24)));
        // The id is captured by value because the table is a local of the constructor, while the
        // handler runs long after it.
        connect(button, &CSkinButtonBase::Command, this, [this, id = push.id] {
            if (id == kOk) OnOK();
            if (id == kCancel) reject();
            if (id == kIpFilter) OnIpFilter();
            if (id == kClear) static_cast<QLineEdit*>(Control(kHomeDir))->clear();
            if (id == kBrowse) {
                const std::string folder = PickFolder(this,
                                                      "Select a folder as the home directory of your "
                                                      "webserver which will support your Remote Video "
                                                      "Monitoring.");
                // An empty result leaves the current folder text alone.
                if (!folder.empty())
                    static_cast<QLineEdit*>(Control(kHomeDir))->setText(QString::fromStdString(folder));
            }
        });
    }
    // clicked does not fire on setChecked, so LoadSettings can set these boxes without running the
    // handlers and then calls EnableAll or DisableAll itself.
    connect(static_cast<QCheckBox*>(Control(kEnable)), &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            EnableAll();
        else
            DisableAll();
    });
    connect(static_cast<QCheckBox*>(Control(kAuthorization)), &QCheckBox::clicked, this, [this](bool on) {
        Control(kUser)->setEnabled(on);
        Control(kPassword)->setEnabled(on);
    });
    connect(static_cast<QCheckBox*>(Control(kAutomatic)), &QCheckBox::clicked, this,
            [this] { OnAutomatic(); });

    UseControlPlates(this, kBrush);
    AddSkinTexts();
    // Needed before LoadSettings, which ends by registering the filter's tooltip text.
    m_toolTip = new CViewToolTip(this);
    LoadSettings();
    m_skin.LoadFromResource(kSkinId);
    // Without a skin image the window takes a fixed size that still holds the lowest buttons,
    // which end at y 572.
    resize(m_skin.IsEmpty() ? QSize(680, 580) : m_skin.GetSizeInPixels());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

CRM1125Dlg::~CRM1125Dlg() = default;

QWidget* CRM1125Dlg::Control(int id) const {
    return FindControl(this, id);
}

// An id that finds no button counts as unchecked.
bool CRM1125Dlg::Checked(int id) const {
    auto* button = FindControl<QAbstractButton>(this, id);
    return button && button->isChecked();
}

// A number outside 1 to 6 is still remembered, so OK writes back an unknown stored way unchanged
// unless the user picks another.
void CRM1125Dlg::SetWay(int way) {
    m_nRefreshWay = way;
    if (way >= 1 && way <= 6) {
        m_ways->button(way)->setChecked(true);
    } else {
        // No way shown: the group must let go of its choice.
        m_ways->setExclusive(false);
        for (QAbstractButton* b : m_ways->buttons()) b->setChecked(false);
        m_ways->setExclusive(true);
    }
}

// Hiding leaves the button states alone, so the hours reappear as they were when the grid is shown
// again.
void CRM1125Dlg::ShowGrid(bool shown) {
    for (CSkinToggleButton* b : m_hours) b->setVisible(shown);
}

// Sets names and enabled states but never the checks. Boxes beyond the number of cameras stay
// disabled whatever is asked for, and cameras after the sixteenth have no box.
void CRM1125Dlg::FillCameraChecks(bool enabled) {
    const auto& cameras = m_store.m_sysData.m_cameras;
    for (int i = 0; i < kCameraBoxes; ++i) {
        auto* box = static_cast<QCheckBox*>(Control(CameraBoxId(i)));
        box->setEnabled(false);
        if (i < static_cast<int>(cameras.size())) {
            box->setText(QString::fromStdString(cameras[i].m_strName));
            box->setEnabled(enabled);
        }
    }
}

// Stored flags count as on only when they equal 1. EnableAll or DisableAll must come after the
// check boxes are set, since EnableAll reads the automatic box and both override the enabled
// states given earlier.
void CRM1125Dlg::LoadSettings() {
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    SetWay(rm.m_nRefreshWay);
    static_cast<QLineEdit*>(Control(kHomeDir))->setText(QString::fromStdString(rm.m_strHomeDir));
    static_cast<QLineEdit*>(Control(kPort))->setText(QString::number(rm.m_nPort));
    const bool automatic = rm.m_bAutoSchedule == 1;
    static_cast<QCheckBox*>(Control(kAutomatic))->setChecked(automatic);
    ShowGrid(automatic);
    m_scope->button(rm.m_bCheckedCamerasOnly == 1 ? kCheckedCameras : kAllCameras)->setChecked(true);
    Control(kAllCameras)->setEnabled(automatic);
    Control(kCheckedCameras)->setEnabled(automatic);
    FillCameraChecks(automatic && rm.m_bCheckedCamerasOnly == 1);
    const auto& cameras = m_store.m_sysData.m_cameras;
    for (int i = 0; i < kCameraBoxes; ++i) {
        // Cameras are matched by name and not by slot position, so reordering the cameras keeps
        // the selection, while a renamed one comes up unchecked. Empty slots are skipped so that
        // they cannot match a nameless camera.
        bool named = false;
        if (i < static_cast<int>(cameras.size()))
            for (const std::string& slot : rm.m_strScheduleCameras)
                if (!slot.empty() && slot == cameras[i].m_strName) named = true;
        static_cast<QCheckBox*>(Control(CameraBoxId(i)))->setChecked(named);
    }
    // The hours are shown as stored even in manual mode, so that OK never writes back zeros.
    for (int k = 0; k < 7 * 24; ++k) m_hours[k]->SetState(rm.m_hourGrid[k / 24][k % 24] == 1 ? 1 : 0);

    const bool auth = rm.m_bAuthorization == 1;
    static_cast<QCheckBox*>(Control(kAuthorization))->setChecked(auth);
    Control(kUser)->setEnabled(auth);
    Control(kPassword)->setEnabled(auth);
    // With authorization off the fields show blank even if the record holds a name and password;
    // SaveSettings leaves the stored ones alone in that case.
    static_cast<QLineEdit*>(Control(kUser))->setText(auth ? QString::fromStdString(rm.m_strUser) : "");
    static_cast<QLineEdit*>(Control(kPassword))
        ->setText(auth ? QString::fromStdString(rm.m_strPassword) : "");
    auto* fps = static_cast<QComboBox*>(Control(kFps));
    // A rate of 3 selects index 2. A rate outside 1 to 5 selects nothing, and SaveSettings then
    // keeps the stored number unless an item is chosen.
    fps->setCurrentIndex(rm.m_nFps >= 1 && rm.m_nFps <= 5 ? rm.m_nFps - 1 : -1);
    static_cast<QCheckBox*>(Control(kEnable))->setChecked(rm.m_bEnabled == 1);
    if (rm.m_bEnabled == 1)
        EnableAll();
    else
        DisableAll();

    // From here on the filter is edited in these members, and the record gets it back only through
    // SaveSettings.
    m_ipFilter = rm.m_ipFilter;
    m_bIpFilterOn = rm.m_bIpFilterOn;
    m_nIpFilterMode = rm.m_nIpFilterMode;
    m_toolTip->AddToolForItem(kIpFilter, this, QString::fromStdString(FilterSummary(true)));
}

// The flag is tested first, so the mode counts only for a filter that is on: mode 1 denies the
// listed addresses and any other mode accepts only those. Three addresses in mode 1 give "deny the
// requests from 3 IP addresses".
std::string CRM1125Dlg::FilterSummary(bool atOpening) const {
    const std::string n = std::to_string(m_ipFilter.size());
    if (m_bIpFilterOn && m_nIpFilterMode == 1)
        return "At this time, it will deny the requests from " + n + " IP addresses.";
    if (m_bIpFilterOn) return "At this time, it will only accept the requests from " + n + " IP addresses.";
    return atOpening ? "At this time, IP Filter is not used.To use it,click this button."
                     : "At this time, IP Filter is not used.";
}

// Turns on what DisableAll turned off. The grid and the scope buttons come back only if the
// automatic box is checked. The IP filter button, OK and Cancel are in neither method and so stay
// usable.
void CRM1125Dlg::EnableAll() {
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    for (int id : {int(kHomeDir), int(kBrowse), int(kClear), int(kPort), int(kAuthorization), int(kFps),
                   int(kAutomatic)})
        Control(id)->setEnabled(true);
    for (int n = 1; n <= 6; ++n) Control(1102 + n)->setEnabled(true);
    Control(kUser)->setEnabled(rm.m_bAuthorization == 1);
    Control(kPassword)->setEnabled(rm.m_bAuthorization == 1);
    const bool automatic = Checked(kAutomatic);
    ShowGrid(automatic);
    Control(kAllCameras)->setEnabled(automatic);
    Control(kCheckedCameras)->setEnabled(automatic);
    FillCameraChecks(automatic && rm.m_bCheckedCamerasOnly == 1);
}

// Values are kept, only access to them goes. OK therefore still saves them, and still demands a
// home folder and a valid port, while monitoring is off.
void CRM1125Dlg::DisableAll() {
    for (int id : {int(kHomeDir), int(kBrowse), int(kClear), int(kPort), int(kAuthorization), int(kUser),
                   int(kPassword), int(kFps), int(kAutomatic), int(kAllCameras), int(kCheckedCameras)})
        Control(id)->setEnabled(false);
    for (int n = 1; n <= 6; ++n) Control(1102 + n)->setEnabled(false);
    ShowGrid(false);
    FillCameraChecks(false);
}

void CRM1125Dlg::OnAutomatic() {
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    const bool on = Checked(kAutomatic);
    ShowGrid(on);
    Control(kAllCameras)->setEnabled(on);
    Control(kCheckedCameras)->setEnabled(on);
    // The scope goes back to the stored choice, the same field that decides below whether the
    // camera boxes are enabled, so the two agree after switching on.
    if (on) m_scope->button(rm.m_bCheckedCamerasOnly == 1 ? kCheckedCameras : kAllCameras)->setChecked(true);
    FillCameraChecks(on && rm.m_bCheckedCamerasOnly == 1);
}

// Writes only what applies: the hours and the scope need automatic mode, the camera slots also
// need the checked-cameras scope, and the name and password need authorization. Other values stay
// as they are in `rm`, so it must already hold the current record and not a blank one.
void CRM1125Dlg::SaveSettings(CRemoteMonitorData& rm) const {
    rm.m_nRefreshWay = m_nRefreshWay;
    rm.m_strHomeDir = static_cast<QLineEdit*>(Control(kHomeDir))->text().toStdString();
    // Refused by OK unless it is a port number.
    rm.m_nPort = ReadInt32(static_cast<QLineEdit*>(Control(kPort))->text()).value_or(0);
    rm.m_bEnabled = Checked(kEnable) ? 1 : 0;
    rm.m_bAutoSchedule = Checked(kAutomatic) ? 1 : 0;
    if (rm.m_bAutoSchedule == 1) {
        for (int k = 0; k < 7 * 24; ++k) rm.m_hourGrid[k / 24][k % 24] = m_hours[k]->State() == 1 ? 1 : 0;
        rm.m_bCheckedCamerasOnly = Checked(kCheckedCameras) ? 1 : 0;
        if (rm.m_bCheckedCamerasOnly == 1)
            for (int i = 0; i < kCameraBoxes; ++i) {
                auto* box = static_cast<QCheckBox*>(Control(CameraBoxId(i)));
                // An unchecked box empties its slot, so names from an earlier selection do not
                // linger. The box text is the camera name set by FillCameraChecks.
                rm.m_strScheduleCameras[i] = box->isChecked() ? box->text().toStdString() : "";
            }
    }
    if (Checked(kAuthorization)) {
        rm.m_bAuthorization = 1;
        rm.m_strUser = static_cast<QLineEdit*>(Control(kUser))->text().toStdString();
        rm.m_strPassword = static_cast<QLineEdit*>(Control(kPassword))->text().toStdString();
    } else {
        rm.m_bAuthorization = 0;
    }
    // Only a text that is one of the items is a choice; anything else typed leaves the rate.
    auto* box = static_cast<QComboBox*>(Control(kFps));
    // The typed text is looked up instead of using the current index, which need not match it. "3"
    // is found at index 2 and stored as 3; "7" is not found.
    const int fps = box->findText(box->currentText(), Qt::MatchExactly);
    if (fps >= 0) rm.m_nFps = fps + 1;
    rm.m_bIpFilterOn = m_bIpFilterOn;
    rm.m_nIpFilterMode = m_nIpFilterMode;
    rm.m_ipFilter = m_ipFilter;
}

// The checks run on a copy, so a refusal leaves the live record untouched and the dialog open with
// the user's input.
void CRM1125Dlg::OnOK() {
    CRemoteMonitorData& live = m_store.m_sysData.m_remoteMonitor;
    CRemoteMonitorData edited = live;
    SaveSettings(edited);
    if (edited.m_strHomeDir.empty()) {
        MessageBox(kSettingsBoxTitle, "Sorry,home dir must be selected.Please click the browse button.");
        return;
    }
    if (edited.m_nPort < 1 || edited.m_nPort > 65535) {
        MessageBox(kSettingsBoxTitle, "Sorry,the port must be a number from 1 to 65535.");
        return;
    }
    if (edited.m_bAuthorization == 1 && (edited.m_strUser.empty() || edited.m_strPassword.empty())) {
        MessageBox(kSettingsBoxTitle,
                   "If you enable authorization for Remote Monitoring,you must fill user name and password.");
        return;
    }
    // The file is written from the whole store, so the live record has to change before saving.
    // The snapshot puts it back if that fails, keeping memory in step with what was stored before,
    // and the dialog stays open for another try.
    const CRemoteMonitorData before = live;
    SaveSettings(live);
    if (!SaveSettingsFile(m_store)) {
        live = before;
        return;
    }
    accept();
}

void CRM1125Dlg::OnIpFilter() {
    // Modal without a nested loop; whatever way it ends, its list, flag and mode come back.
    auto* dlg = new CIPFilterDlg(m_store, m_bIpFilterOn, m_nIpFilterMode, m_ipFilter, this);
    // finished is emitted for accepting and rejecting alike. The members are copied out before
    // deleteLater, which is used because the dialog is still emitting its signal and must not be
    // destroyed inside it.
    connect(dlg, &QDialog::finished, this, [this, dlg] {
        m_ipFilter = dlg->m_list;
        m_bIpFilterOn = dlg->m_bFilterOn;
        m_nIpFilterMode = dlg->m_nMode;
        m_toolTip->AddToolForItem(kIpFilter, this, QString::fromStdString(FilterSummary(false)));
        dlg->deleteLater();
    });
    dlg->open();
}

void CRM1125Dlg::AddSkinTexts() {
    auto text = [this](const QString& words, QRect rect, int points, Qt::Alignment align) {
        // On the skin's body colour, so a frame line runs behind a heading, not through it.
        auto* label = new QLabel(words, this);
        label->setGeometry(rect);
        label->setAlignment(align);
        // Only texts taller than 20 pixels wrap, which here is the 28 pixel note; the one-line
        // headings and grid labels stay on one line.
        label->setWordWrap(rect.height() > 20);
        QFont font = label->font();
        font.setPointSize(points);
        label->setFont(font);
        PaintPlate(label, kBrush);
    };
    text("Basic", QRect(26, 38, 40, 16), 9, Qt::AlignCenter);
    text("Automatically start and stop the remote video monitoring service", QRect(26, 255, 420, 16), 9,
         Qt::AlignCenter);
    text("(Notes:Must be larger than or equal to the browser/client side FPS)", QRect(400, 104, 262, 28), 8,
         Qt::AlignLeft | Qt::AlignVCenter);
    // The labels repeat the origin and steps of the hour buttons, 74 + 20 * hour and 306 + 15 *
    // day, so both places must change together.
    for (int day = 0; day < 7; ++day)
        text(kDayNames[day], QRect(36, 306 + 15 * day, 34, 14), 8, Qt::AlignLeft | Qt::AlignVCenter);
    for (int hour = 0; hour < 24; ++hour)
        text(QString::number(hour), QRect(74 + 20 * hour, 293, 19, 12), 7, Qt::AlignCenter);
}

// The skin is painted first because it would otherwise cover the frames.
void CRM1125Dlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
    // The group frames the skin carries around the two halves of the dialog.
    painter.setPen(kSkinFrame);
    // Without a brush the rectangles stay hollow and the skin shows through.
    painter.setBrush(Qt::NoBrush);
    for (const QRect& frame : {kBasicGroup, kAutomaticGroup}) painter.drawRoundedRect(frame, 4, 4);
}
