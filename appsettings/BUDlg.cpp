/*
 * Shows the backup record as check boxes, radio buttons and lists, and writes it back on OK. The
 * constructor builds the controls, connects them and then loads the record into them. Two rules
 * decide what is enabled: the chosen schedule opens only its own time lists, and each kind of file
 * opens its copy or move choice; the enable box switches nearly everything at once. On OK the
 * controls are read into a copy, which replaces the stored record and is put back if the settings
 * file cannot be saved.
 */
#include "appsettings/BUDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>

#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "dialogkit/PickFolder.h"
#include "dialogkit/SettingsFile.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
const QColor kBrush(245, 243, 243);        // COLORREF 0xF3F3F5
const QColor kEnableBrush(136, 199, 248);  // COLORREF 0xF8C788

QStringList Numbers(int last) {
    QStringList items;
    for (int i = 0; i <= last; ++i) items << QString::number(i);
    return items;
}

// Selects the item at `value`, or none when the list has no such item.
void SelectIndex(QComboBox* combo, int value) {
    // Index -1 shows an empty selection instead of a wrong one. SaveSettings skips such a list, so
    // a stored hour of 30, which the 24 items cannot show, survives an OK unless the user picks
    // another.
    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}
}  // namespace

CBUDlg::CBUDlg(CSysDataStore& store, QWidget* parent) : QDialog(parent), m_store(store) {
    setWindowTitle("Backup Setting");
    PaintPlate(this, kBrush);
    m_enable = AddCheck(kEnable, "Enable Backup", {30, 40, 200, 22});
    PaintPlate(m_enable, kEnableBrush);
    auto* destLabel = new QLabel("Destination Folder", this);
    destLabel->setGeometry(30, 80, 200, 20);
    m_dest = new QLineEdit(this);
    SetControlId(m_dest, kDestination);
    m_dest->setReadOnly(true);
    // The folder can be changed only through Browse and Clear; EnableAll keeps this field disabled
    // too.
    m_dest->setEnabled(false);
    m_dest->setGeometry(30, 102, 400, 24);

    m_kind = new QButtonGroup(this);
    AddRadio(m_kind, kHourly, "Backup every hour", {30, 150, 170, 22});
    AddRadio(m_kind, kDaily, "Backup each day", {30, 180, 170, 22});
    AddRadio(m_kind, kWeekly, "Backup each week", {30, 210, 170, 22});
    const QStringList days = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    struct Combo {
        int id;
        QStringList items;
        const char* label;
        QRect rect;
    };
    const Combo combos[] = {
        {kHourlyMinute, Numbers(59), "Minute", {260, 150, 60, 22}},
        {kDailyHour, Numbers(23), "Hour", {260, 180, 60, 22}},
        {kDailyMinute, Numbers(59), "Minute", {380, 180, 60, 22}},
        {kWeekDay, days, "Day", {260, 210, 100, 22}},
        {kWeeklyHour, Numbers(23), "Hour", {420, 210, 60, 22}},
        {kWeeklyMinute, Numbers(59), "Minute", {540, 210, 60, 22}},
    };
    for (const Combo& c : combos) {
        auto* label = new QLabel(c.label, this);
        // The caption starts 50 pixels left of its list and is 48 wide: for a list at x 260 it
        // covers 210 to 258, leaving a gap of 2.
        label->setGeometry(c.rect.x() - 50, c.rect.y(), 48, 22);
        AddCombo(c.id, c.items, c.rect);
    }
    AddCheck(kAtExit, "Backup when exiting the software every time", {30, 250, 400, 22});

    m_snapMode = new QButtonGroup(this);
    m_videoMode = new QButtonGroup(this);
    AddCheck(kSnapshots, "Snap shot image files", {30, 300, 200, 22});
    AddRadio(m_snapMode, kSnapCopy, "copy", {240, 300, 80, 22});
    AddRadio(m_snapMode, kSnapMove, "move and delete the source file", {330, 300, 260, 22});
    AddCheck(kVideos, "video files", {30, 330, 200, 22});
    AddRadio(m_videoMode, kVideoCopy, "copy", {240, 330, 80, 22});
    AddRadio(m_videoMode, kVideoMove, "move and delete the source file", {330, 330, 260, 22});
    AddCheck(kLogs, "log files", {30, 360, 200, 22});
    // The lone radio button gets a group of its own. Ungrouped radio buttons with the same parent
    // exclude each other, so checking the data file's copy button would clear this one.
    AddRadio(new QButtonGroup(this), kLogCopy, "copy", {240, 360, 80, 22});
    // Hidden, yet still loaded and saved, so the record's data file switch passes through the
    // dialog unchanged.
    AddCheck(kDataFile, "System data file", {30, 390, 200, 22})->hide();
    AddRadio(new QButtonGroup(this), kDataCopy, "copy", {240, 390, 80, 22})->hide();

    struct Push {
        int id;
        const char* text;
        QRect rect;
    };
    const Push pushes[] = {{kOk, "OK", {162, 450, 76, 24}},
                           {kCancel, "Cancel", {410, 450, 76, 24}},
                           {kBrowse, "Browse", {440, 102, 76, 24}},
                           {kClear, "Clear", {520, 102, 76, 24}}};
    for (const Push& push : pushes) {
        auto* button = MakeDialogButton(this, push.id, push.text, push.rect);
        // The id is captured by value because the table and the loop variable are gone by the time
        // a button is pressed.
        connect(button, &CSkinButtonBase::Command, this, [this, id = push.id] {
            if (id == kOk) OnOK();
            if (id == kCancel) reject();
            if (id == kBrowse) OnBrowse();
            if (id == kClear) m_dest->clear();
        });
    }

    // clicked is sent for user clicks but not for setChecked(), so LoadSettings has to call
    // EnableAll or DisableAll itself. The schedule buttons' idClicked behaves the same way.
    connect(m_enable, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            EnableAll();
        else
            DisableAll();
    });
    connect(m_kind, &QButtonGroup::idClicked, this, [this] { ApplyScheduleRule(); });
    for (int id : {kSnapshots, kVideos, kLogs, kDataFile})
        connect(FindControl<QCheckBox>(this, id), &QCheckBox::clicked, this, [this] { FollowKindChecks(); });

    // Comes after the enable box has received its own plate, which this call leaves alone, and
    // after all labels and buttons exist.
    UseControlPlates(this, kBrush);
    LoadSettings();
    m_skin.LoadFromResource(kSkinId);
    // The window takes the size of its skin picture, or a fixed size when none could be loaded.
    // This must precede the centring below, which uses width() and height(): at 640 by 490 on a
    // free area of 1920 by 1040 from the origin, the corner lands at 639, 274.
    resize(m_skin.IsEmpty() ? QSize(640, 490) : m_skin.GetSizeInPixels());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QCheckBox* CBUDlg::AddCheck(int id, const char* text, QRect rect) {
    auto* check = new QCheckBox(text, this);
    SetControlId(check, id);
    check->setGeometry(rect);
    return check;
}

// The control id doubles as the id inside the group, so checkedId() and button() can be used
// directly with the enum values.
QAbstractButton* CBUDlg::AddRadio(QButtonGroup* group, int id, const char* text, QRect rect) {
    auto* radio = new QRadioButton(text, this);
    SetControlId(radio, id);
    radio->setGeometry(rect);
    group->addButton(radio, id);
    return radio;
}

QComboBox* CBUDlg::AddCombo(int id, const QStringList& items, QRect rect) {
    auto* combo = new QComboBox(this);
    SetControlId(combo, id);
    combo->addItems(items);
    combo->setGeometry(rect);
    return combo;
}

// Copies the record into the controls. The order matters: the schedule rule needs a checked
// schedule button, and the disabling for a switched-off backup comes last because the steps before
// it enable single controls again.
void CBUDlg::LoadSettings() {
    const CBackupSetData& b = m_store.m_sysData.m_backup;
    if (b.m_bEnabled == 1) {
        m_enable->setChecked(true);
        EnableAll();
    }
    m_dest->setText(QString::fromStdString(b.m_strDestFolder));
    FindControl<QCheckBox>(this, kAtExit)->setChecked(b.m_bAtExit != 0);
    SelectIndex(FindControl<QComboBox>(this, kHourlyMinute), b.m_nHourlyMinute);
    SelectIndex(FindControl<QComboBox>(this, kDailyHour), b.m_nDailyHour);
    SelectIndex(FindControl<QComboBox>(this, kDailyMinute), b.m_nDailyMinute);
    SelectIndex(FindControl<QComboBox>(this, kWeekDay), b.m_nWeekDay);
    SelectIndex(FindControl<QComboBox>(this, kWeeklyHour), b.m_nWeeklyHour);
    SelectIndex(FindControl<QComboBox>(this, kWeeklyMinute), b.m_nWeeklyMinute);
    // Any kind other than 0 or 1 shows as weekly, so exactly one button is checked from here on. A
    // stored 5 would therefore be saved as 2.
    m_kind->button(b.m_nKind == 0 ? kHourly : b.m_nKind == 1 ? kDaily : kWeekly)->setChecked(true);
    ApplyScheduleRule();
    FindControl<QCheckBox>(this, kSnapshots)->setChecked(b.m_bSnapshots != 0);
    FindControl<QCheckBox>(this, kVideos)->setChecked(b.m_bVideos != 0);
    FindControl<QCheckBox>(this, kLogs)->setChecked(b.m_bLogs != 0);
    FindControl<QCheckBox>(this, kDataFile)->setChecked(b.m_bDataFile != 0);
    for (int id : {kSnapCopy, kSnapMove}) FindControl(this, id)->setEnabled(b.m_bSnapshots == 1);
    for (int id : {kVideoCopy, kVideoMove}) FindControl(this, id)->setEnabled(b.m_bVideos == 1);
    FindControl(this, kLogCopy)->setEnabled(b.m_bLogs == 1);
    FindControl(this, kDataCopy)->setEnabled(b.m_bDataFile == 1);
    m_snapMode->button(b.m_bMoveSnapshots != 0 ? kSnapMove : kSnapCopy)->setChecked(true);
    m_videoMode->button(b.m_bMoveVideos != 0 ? kVideoMove : kVideoCopy)->setChecked(true);
    FindControl<QRadioButton>(this, kLogCopy)->setChecked(true);
    FindControl<QRadioButton>(this, kDataCopy)->setChecked(true);
    // Overrides the enabled states set above while keeping the loaded values visible in the dimmed
    // controls.
    if (b.m_bEnabled == 0) {
        m_enable->setChecked(false);
        DisableAll();
    }
}

// Enables the time lists of the checked schedule and dims the others without changing their
// values. It does nothing while no schedule is checked, as on the first EnableAll during loading.
void CBUDlg::ApplyScheduleRule() {
    const int kind = m_kind->checkedId();
    if (kind == -1) return;
    FindControl(this, kHourlyMinute)->setEnabled(kind == kHourly);
    for (int id : {kDailyHour, kDailyMinute}) FindControl(this, id)->setEnabled(kind == kDaily);
    for (int id : {kWeekDay, kWeeklyHour, kWeeklyMinute}) FindControl(this, id)->setEnabled(kind == kWeekly);
}

// Runs after a click on any of the four file kinds and recomputes all of them, so it needs no hint
// about which box changed.
void CBUDlg::FollowKindChecks() {
    const auto on = [this](int id) { return FindControl<QCheckBox>(this, id)->isChecked(); };
    for (int id : {kSnapCopy, kSnapMove}) FindControl(this, id)->setEnabled(on(kSnapshots));
    for (int id : {kVideoCopy, kVideoMove}) FindControl(this, id)->setEnabled(on(kVideos));
    FindControl(this, kLogCopy)->setEnabled(on(kLogs));
    FindControl(this, kDataCopy)->setEnabled(on(kDataFile));
}

namespace {
// Everything the enable box switches. The box itself is left out, since disabling it would leave
// no way to turn the backup on again.
const int kSwitched[] = {
    CBUDlg::kBrowse,     CBUDlg::kClear,        CBUDlg::kHourly,    CBUDlg::kDaily,       CBUDlg::kWeekly,
    CBUDlg::kAtExit,     CBUDlg::kHourlyMinute, CBUDlg::kDailyHour, CBUDlg::kDailyMinute, CBUDlg::kWeekDay,
    CBUDlg::kWeeklyHour, CBUDlg::kWeeklyMinute, CBUDlg::kSnapshots, CBUDlg::kVideos,      CBUDlg::kLogs,
    CBUDlg::kDataFile,   CBUDlg::kSnapCopy,     CBUDlg::kSnapMove,  CBUDlg::kVideoCopy,   CBUDlg::kVideoMove,
    CBUDlg::kLogCopy,    CBUDlg::kDataCopy};
}  // namespace

void CBUDlg::EnableAll() {
    m_dest->setEnabled(false);
    for (int id : kSwitched) FindControl(this, id)->setEnabled(true);
    // Has to follow the loop, which has just enabled the lists of all three schedules. With daily
    // checked, its hour and minute stay enabled while the hourly minute and the three weekly lists
    // are dimmed again.
    ApplyScheduleRule();
}

void CBUDlg::DisableAll() {
    m_dest->setEnabled(false);
    for (int id : kSwitched) FindControl(this, id)->setEnabled(false);
}

// Reads the controls into the given record, whether they are enabled or not, so the settings of a
// disabled backup are kept as well. The caller passes a copy of the stored record, because lists
// without a selection leave their field as it was.
void CBUDlg::SaveSettings(CBackupSetData& b) {
    const auto on = [this](int id) { return FindControl<QCheckBox>(this, id)->isChecked() ? 1 : 0; };
    b.m_strDestFolder = m_dest->text().toStdString();
    b.m_bSnapshots = on(kSnapshots);
    b.m_bVideos = on(kVideos);
    b.m_bLogs = on(kLogs);
    b.m_bDataFile = on(kDataFile);
    b.m_bAtExit = on(kAtExit);
    b.m_bEnabled = on(kEnable);
    const int kind = m_kind->checkedId();
    b.m_nKind = kind == kHourly ? 0 : kind == kDaily ? 1 : 2;
    if (m_enable->isChecked()) ApplyScheduleRule();
    struct Pick {
        int id;
        int32_t* field;
    };
    for (const Pick& p : {Pick{kHourlyMinute, &b.m_nHourlyMinute}, Pick{kDailyHour, &b.m_nDailyHour},
                          Pick{kDailyMinute, &b.m_nDailyMinute}, Pick{kWeekDay, &b.m_nWeekDay},
                          Pick{kWeeklyHour, &b.m_nWeeklyHour}, Pick{kWeeklyMinute, &b.m_nWeeklyMinute}}) {
        const int index = FindControl<QComboBox>(this, p.id)->currentIndex();
        if (index >= 0) *p.field = index;  // every list counts from 0, the weekdays from Sunday
    }
    // The move flag is the opposite of the copy button: copy checked gives 0, move checked gives
    // 1.
    b.m_bMoveSnapshots = m_snapMode->checkedId() == kSnapCopy ? 0 : 1;
    b.m_bMoveVideos = m_videoMode->checkedId() == kVideoCopy ? 0 : 1;
}

void CBUDlg::OnOK() {
    // Starting from the stored record rather than a blank one carries over whatever the controls
    // do not set.
    CBackupSetData edited = m_store.m_sysData.m_backup;
    SaveSettings(edited);
    // Refused even when the backup is switched off; the stored record has not been touched at this
    // point.
    if (edited.m_strDestFolder.empty()) {
        MessageBox(
            kSettingsBoxTitle,
            "Sorry,the edit box of destination folder must be filled.Please click the browse button to "
            "choose a folder.");
        return;
    }
    // Saving works on the whole store, so the edited record has to be in place before the call. If
    // saving fails, the old one returns, memory does not run ahead of the file, and the dialog
    // stays open with the user's input.
    const CBackupSetData before = m_store.m_sysData.m_backup;
    m_store.m_sysData.m_backup = edited;
    if (!SaveSettingsFile(m_store)) {
        m_store.m_sysData.m_backup = before;
        return;
    }
    accept();
}

void CBUDlg::OnBrowse() {
    const std::string folder = PickFolder(this, "Select a folder as the destination folder of backup.");
    // An empty result leaves the present folder in the field.
    if (!folder.empty()) m_dest->setText(QString::fromStdString(folder));
}

void CBUDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
