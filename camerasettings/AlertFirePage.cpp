/*
 * Builds the alert tab and carries its values between the controls and a camera record: Load fills
 * the controls and Save reads them back. Parallel arrays, all indexed by action, tie each check
 * box to its id, text and record field. Most edits wait for Save, but the scheduler box, the two
 * mode radios and a too small hour interval are written to m_ctx.camera at once. OnPeriodChanged
 * fits the period controls to the chosen kind and rebuilds the "Every" list, while m_everyStandIn
 * keeps a value that list cannot show from being overwritten.
 */
#include "camerasettings/AlertFirePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <optional>

#include "core/CameraData.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinToggleButton.h"

// Entry i must mean the same action here, in kActionTexts and in the field tables below; the ids
// themselves follow no numeric order.
const int CAlertFirePage::kMotionActionIds[kActions] = {1284, 1286, 1285, 1608, 1288, 1283, 1287, 1282};
const int CAlertFirePage::kPeriodActionIds[kActions] = {1291, 1293, 1292, 1609, 1295, 1290, 1294, 1289};

namespace {
const char* const kActionTexts[CAlertFirePage::kActions] = {"Sound",   "Video", "SnapShot", "Email",
                                                            "Run Exe", "URL",   "Client",   "FTP"};
// Pointers to members let Load and Save treat the eight flags in one loop: entry 3, "Email",
// reaches m_bMotionEmail.
constexpr int32_t CCameraData::*kMotionFields[CAlertFirePage::kActions] = {
    &CCameraData::m_bMotionSound,  &CCameraData::m_bMotionVideo, &CCameraData::m_bMotionSnap,
    &CCameraData::m_bMotionEmail,  &CCameraData::m_bMotionRun,   &CCameraData::m_bMotionUrl,
    &CCameraData::m_bMotionClient, &CCameraData::m_bMotionFtp};
constexpr int32_t CCameraData::*kPeriodFields[CAlertFirePage::kActions] = {
    &CCameraData::m_bPeriodSound,  &CCameraData::m_bPeriodVideo, &CCameraData::m_bPeriodSnap,
    &CCameraData::m_bPeriodEmail,  &CCameraData::m_bPeriodRun,   &CCameraData::m_bPeriodUrl,
    &CCameraData::m_bPeriodClient, &CCameraData::m_bPeriodFtp};
// Position of "Client" in the action arrays. Its two boxes are created but hidden, and they still
// take part in Load and Save, so a stored setting survives.
constexpr int kClient = 6;
// The position is the number saved in m_nPeriodKind, and OnPeriodChanged tests it by value, so the
// order must not change.
const char* const kKinds[] = {"Hourly", "Daily", "Weekly", "Once a cycle of hours",
                              "Once a cycle of minutes"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A value outside the list gives a blank box instead of a wrong item. SavePosition then leaves the
// field alone, so such a value survives loading and saving.
void SelectPosition(QComboBox* box, int value) {
    box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
}
void SavePosition(const QComboBox* box, int32_t& field) {
    if (box->currentIndex() >= 0) field = box->currentIndex();
}

// The number an "Every" item stands for, read from the front of its text ("5 minutes",
// "40minutes", " 50 minutes", "2 Hours"); none when the text starts with no digit.
std::optional<int> EveryNumber(const QString& text) {
    bool ok = false;
    // Splits at each non-digit and takes the first piece: "40minutes" gives "40". Without
    // trimming, " 50 minutes" would start with a separator and give an empty piece, which toInt
    // rejects.
    const int n = text.trimmed().section(QRegularExpression("[^0-9]"), 0, 0).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The first item that stands for `value`; false when no item does.
bool SelectEvery(QComboBox* box, int value) {
    for (int i = 0; i < box->count(); ++i) {
        // Only the number counts, not the unit: in the mixed list built by the constructor, 5
        // finds "5 minutes" before "5 Hours". A text without a number never equals the value and
        // is passed over.
        if (EveryNumber(box->itemText(i)) != value) continue;
        box->setCurrentIndex(i);
        return true;
    }
    return false;
}
}  // namespace

// The ids lie in five runs, and each branch subtracts the first cell of its run. Cell 48 (Tuesday,
// hour 0) gives 1077, cell 97 gives 1076, and the last, 167 (Saturday, hour 23), gives 1101 + 69 =
// 1170.
int CAlertFirePage::HourBoxId(int cell) {
    if (cell < 48) return 1677 + cell;
    if (cell < 72) return 1077 + cell - 48;
    if (cell < 96) return 1725 + cell - 72;
    if (cell < 98) return 1075 + cell - 96;
    return 1101 + cell - 98;
}

CAlertFirePage::CAlertFirePage(const CamPageContext& context, QWidget* parent)
    : CCamPage(kTemplateId, kSkinId, context, parent) {
    const auto check = [this](int id, const char* text, const QRect& rect) {
        auto* box = new QCheckBox(text, this);
        SetControlId(box, id);
        box->setGeometry(rect);
        return box;
    };
    const auto combo = [this](int id, const QRect& rect) {
        auto* box = new QComboBox(this);
        SetControlId(box, id);
        box->setGeometry(rect);
        return box;
    };
    const auto label = [this](int id, const char* text, const QRect& rect) {
        auto* l = new QLabel(text, this);
        if (id > 0) SetControlId(l, id);
        l->setGeometry(rect);
        return l;
    };
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    m_motionOn = check(kMotionOn, "Enable to fire the following checked alerts when the motion is detected.",
                       {8, 4, 534, 20});
    m_periodOn =
        check(kPeriodOn, "Enable to fire the following checked alerts according to the selected period.",
              {8, 48, 534, 20});
    // Each action in a column of its own width, so the boxes keep their places.
    const int columns[kActions][2] = {{12, 68},  {86, 68},  {160, 88}, {256, 70},
                                      {334, 78}, {420, 56}, {0, 0},    {484, 56}};
    for (int i = 0; i < kActions; ++i) {
        const QRect motion(columns[i][0], 25, columns[i][1], 20);
        m_motion[i] = check(kMotionActionIds[i], kActionTexts[i], motion);
        // 44 is the distance between the two heading boxes (y 4 and 48), so the row at 25 is
        // repeated at 69 under the second one.
        m_period[i] = check(kPeriodActionIds[i], kActionTexts[i], motion.translated(0, 44));
        if (i != kClient) continue;
        m_motion[i]->hide();
        m_period[i]->hide();
    }
    label(0, "Period", {28, 94, 44, 20});
    m_kind = combo(kKind, {74, 92, 168, 22});
    for (const char* k : kKinds) m_kind->addItem(k);
    m_dayLabel = label(kDayLabel, "Day", {252, 94, 30, 20});
    m_day = combo(kDay, {284, 92, 100, 22});
    for (const char* d : kDays) m_day->addItem(d);
    m_hourLabel = label(kHourLabel, "Hour", {394, 94, 36, 20});
    m_hour = combo(kHour, {432, 92, 54, 22});
    // Hours and minutes both start at 0 without gaps, so an item's position is its value and can
    // be saved directly.
    for (int h = 0; h < 24; ++h) m_hour->addItem(QString::number(h));
    m_minuteLabel = label(kMinuteLabel, "Minute", {28, 120, 44, 20});
    m_minute = combo(kMinute, {74, 118, 54, 22});
    for (int m = 0; m < 60; ++m) m_minute->addItem(QString::number(m));
    m_everyLabel = label(kEveryLabel, "Every", {140, 120, 40, 20});
    m_every = combo(kEvery, {182, 118, 120, 22});
    // This mixed list serves until OnPeriodChanged replaces it with one for hours or for minutes.
    m_every->addItems({"1 minute", "5 minutes", "10 minutes", "15 minutes", "20 minutes", "25 minutes",
                       "30 minutes", "40minutes", " 50 minutes"});
    for (int h = 2; h <= 12; ++h) m_every->addItem(QString::asprintf("%d Hours", h));

    m_schedulerOn =
        check(kSchedulerOn,
              "Enable to fire the alert by the scheduler.Please indicts the alert scheduler from the "
              "scheduler tab.",
              {8, 146, 538, 20});
    QFont smaller = small;
    smaller.setPixelSize(10);  // the whole sentence on one line
    m_schedulerOn->setFont(smaller);
    m_anyTime = new QRadioButton("The alert could be fired in any time", this);
    SetControlId(m_anyTime, kAnyTime);
    m_anyTime->setGeometry(8, 170, 300, 20);
    m_checkedHours = new QRadioButton("Only in the following checked hours,the alert could be fired", this);
    SetControlId(m_checkedHours, kCheckedHours);
    m_checkedHours->setGeometry(8, 193, 400, 20);
    // With Qt's own exclusion a checked radio button could not be unchecked by setChecked(false),
    // which the two mode methods do. In exchange, a click on the checked one unchecks it, and its
    // handler has to check it again.
    m_anyTime->setAutoExclusive(false);
    m_checkedHours->setAutoExclusive(false);

    // The grid: days down, hours across; the names and numbers the skin would print, beside it.
    m_grid = new QWidget(this);
    m_grid->setGeometry(0, 219, width(), height() - 219);
    for (int cell = 0; cell < kGridCells; ++cell) {
        const int row = cell / 24, column = cell % 24;
        auto* box = new CSkinToggleButton(HourBoxId(cell), m_grid);
        // Positions are relative to m_grid, which itself starts at y 219, hence the subtraction:
        // row 0 lies at y 2 and row 6 at 92. The day names use the same 2 + 15 x row, and the hour
        // numbers follow below at 107.
        box->setGeometry(59 + 20 * column, 221 + 15 * row - 219, 19, 14);
        if (column % 2 == 0)
            box->SetImages(616, 618);
        else
            box->SetImages(615, 617);
        connect(box, &CSkinButtonBase::Command, this, [this] { Changed(); });
        m_cells[cell] = box;
    }
    for (int d = 0; d < 7; ++d) {
        auto* l = new QLabel(kShortDays[d], m_grid);
        l->setGeometry(24, 2 + 15 * d, 32, 14);
    }
    for (int h = 0; h < 24; ++h) {
        auto* l = new QLabel(QString::number(h), m_grid);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(59 + 20 * h, 2 + 15 * 7, 19, 14);
    }
    // An empty picture in the grid's place.
    m_noGrid = new QWidget(this);
    SetControlId(m_noGrid, kNoGrid);
    m_noGrid->setGeometry(59, 221, 479, 104);

    // The clicked and activated signals come from the user only, not from setChecked or
    // setCurrentIndex, so Load can fill the controls without marking the page as changed.
    connect(m_motionOn, &QCheckBox::clicked, this, [this] { OnMotionBox(); });
    connect(m_periodOn, &QCheckBox::clicked, this, [this] { OnPeriodBox(); });
    connect(m_schedulerOn, &QCheckBox::clicked, this, [this](bool on) {
        Changed();
        // The scheduler tab follows this box.
        if (m_ctx.camera) m_ctx.camera->m_bSchedulerAlerts = m_ctx.camera->m_bSchedulerOn = on ? 1 : 0;
    });
    for (int i = 0; i < kActions; ++i) {
        connect(m_motion[i], &QCheckBox::clicked, this, [this] { Changed(); });
        connect(m_period[i], &QCheckBox::clicked, this, [this] { Changed(); });
    }
    for (QComboBox* box : {m_day, m_hour, m_minute})
        connect(box, &QComboBox::activated, this, [this] { Changed(); });
    connect(m_every, &QComboBox::activated, this, [this] {
        m_everyStandIn = false;  // the person's choice is saved
        Changed();
    });
    connect(m_kind, &QComboBox::activated, this, [this] {
        Changed();
        OnPeriodChanged();
    });
    connect(m_anyTime, &QRadioButton::clicked, this, [this] {
        Changed();
        SetAnyTimeMode();
    });
    connect(m_checkedHours, &QRadioButton::clicked, this, [this] {
        Changed();
        SetCheckedHoursMode();
    });
    UseControlPlates(this, kPlate);
    // Both mode methods write the field they depend on, so the stored mode is read first; calling
    // SetAnyTimeMode regardless would clear a stored 1.
    if (m_ctx.camera && m_ctx.camera->m_bCheckedHoursOnly == 1)
        SetCheckedHoursMode();
    else
        SetAnyTimeMode();
}

void CAlertFirePage::Load(const CCameraData& c) {
    m_motionOn->setChecked(c.m_bMotionAlerts == 1);
    m_periodOn->setChecked(c.m_bPeriodAlerts == 1);
    m_schedulerOn->setChecked(c.m_bSchedulerAlerts == 1);
    for (int i = 0; i < kActions; ++i) {
        m_motion[i]->setChecked(c.*kMotionFields[i] == 1);
        m_period[i]->setChecked(c.*kPeriodFields[i] == 1);
    }
    SelectPosition(m_kind, c.m_nPeriodKind);
    SelectPosition(m_day, c.m_nPeriodDay);
    SelectPosition(m_hour, c.m_nPeriodHour);
    SelectPosition(m_minute, c.m_nPeriodMinute);
    // By the number, as it is saved: a position would move the value on at every OK.
    if (SelectEvery(m_every, c.m_nPeriodEvery))
        m_everyStandIn = false;
    else
        ShowEveryStandIn();
    for (QCheckBox* box : m_motion) box->setEnabled(c.m_bMotionAlerts == 1);
    EnablePeriodControls(c.m_bPeriodAlerts == 1);
    // Cells run through the week by the hour: cell 61 is row 2, column 13, which is Tuesday at 13.
    for (int cell = 0; cell < kGridCells; ++cell) m_cells[cell]->SetState(c.m_hourGrid[cell / 24][cell % 24]);
    if (c.m_bCheckedHoursOnly == 1)
        SetCheckedHoursMode();
    else
        SetAnyTimeMode();
    // Comes after the kind has been selected, since it reads the kind from the box. For the two
    // cycle kinds it replaces the "Every" list and the selection made above.
    OnPeriodChanged();
}

void CAlertFirePage::Save(CCameraData& c) const {
    c.m_bMotionAlerts = m_motionOn->isChecked() ? 1 : 0;
    c.m_bPeriodAlerts = m_periodOn->isChecked() ? 1 : 0;
    // The scheduler's own switch follows this box at every save, whether its tab was seen or not.
    c.m_bSchedulerAlerts = c.m_bSchedulerOn = m_schedulerOn->isChecked() ? 1 : 0;
    for (int i = 0; i < kActions; ++i) {
        c.*kMotionFields[i] = m_motion[i]->isChecked() ? 1 : 0;
        c.*kPeriodFields[i] = m_period[i]->isChecked() ? 1 : 0;
    }
    SavePosition(m_kind, c.m_nPeriodKind);
    SavePosition(m_day, c.m_nPeriodDay);
    SavePosition(m_hour, c.m_nPeriodHour);
    SavePosition(m_minute, c.m_nPeriodMinute);
    // The selected item's own number; a text that names none, or a stand-in, leaves the field.
    if (m_every->currentIndex() >= 0 && !m_everyStandIn)
        if (const auto n = EveryNumber(m_every->currentText())) c.m_nPeriodEvery = *n;
    c.m_bCheckedHoursOnly = m_anyTime->isChecked() ? 0 : 1;
    // The cells are saved in either mode. Hiding the grid does not clear it, so checked hours are
    // still there when the user returns to that mode.
    for (int cell = 0; cell < kGridCells; ++cell) c.m_hourGrid[cell / 24][cell % 24] = m_cells[cell]->State();
}

void CAlertFirePage::OnMotionBox() {
    Changed();
    for (QCheckBox* box : m_motion) box->setEnabled(m_motionOn->isChecked());
}

void CAlertFirePage::OnPeriodBox() {
    Changed();
    // Switches all period controls on or off together; OnPeriodChanged must follow when they go
    // on, to disable those the kind does not use. It is left out when they go off, because it
    // would enable some of them again.
    EnablePeriodControls(m_periodOn->isChecked());
    if (m_periodOn->isChecked()) OnPeriodChanged();
}

void CAlertFirePage::EnablePeriodControls(bool on) {
    for (QCheckBox* box : m_period) box->setEnabled(on);
    // The list type is spelled out because combo boxes and labels are different pointer types,
    // from which the compiler could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{m_kind, m_day, m_hour, m_minute, m_every, m_dayLabel,
                                                      m_hourLabel, m_minuteLabel, m_everyLabel})
        w->setEnabled(on);
}

void CAlertFirePage::OnPeriodChanged() {
    const int kind = m_kind->currentIndex();
    if (kind < 0) return;
    // Hourly needs only the minute, daily adds the hour and weekly adds the day; the two cycle
    // kinds, 3 and 4, use "Every" alone.
    const bool day = kind == 2, hour = kind == 1 || kind == 2, minute = kind <= 2, every = kind >= 3;
    m_dayLabel->setEnabled(day);
    m_day->setEnabled(day);
    m_hourLabel->setEnabled(hour);
    m_hour->setEnabled(hour);
    m_minuteLabel->setEnabled(minute);
    m_minute->setEnabled(minute);
    m_everyLabel->setEnabled(every);
    m_every->setEnabled(every);
    if (!every || !m_ctx.camera) return;
    // A reference into the working copy, so raising the value below changes the camera at once and
    // not only at Save.
    int32_t& value = m_ctx.camera->m_nPeriodEvery;
    m_every->clear();
    m_everyStandIn = false;
    if (kind == 3) {
        for (int n = 2; n <= 12; ++n) m_every->addItem(QString::asprintf("%d Hours", n));
        if (value < 2) value = 2;
        SelectPosition(m_every, value - 2);
    } else {
        m_every->addItem("1 Minute");
        for (int n = 5; n <= 55; n += 5) m_every->addItem(QString::asprintf("%d Minutes", n));
        SelectPosition(m_every, value < 5 ? 0 : value / 5);
    }
    if (m_every->currentIndex() < 0) ShowEveryStandIn();
}

// Setting the index from code does not emit activated, so the handler that clears the flag stays
// quiet; the flag then makes Save skip m_nPeriodEvery.
void CAlertFirePage::ShowEveryStandIn() {
    m_every->setCurrentIndex(m_every->count() > 0 ? 0 : -1);
    m_everyStandIn = true;
}

// Sets both radios itself, since they do not exclude each other, and keeps the field, the radios
// and the visible widget in step. SetCheckedHoursMode is its mirror image, so a change to one
// usually needs the same in the other.
void CAlertFirePage::SetAnyTimeMode() {
    if (m_ctx.camera) m_ctx.camera->m_bCheckedHoursOnly = 0;
    m_anyTime->setChecked(true);
    m_checkedHours->setChecked(false);
    m_grid->hide();
    m_noGrid->show();
}

void CAlertFirePage::SetCheckedHoursMode() {
    if (m_ctx.camera) m_ctx.camera->m_bCheckedHoursOnly = 1;
    m_anyTime->setChecked(false);
    m_checkedHours->setChecked(true);
    m_grid->show();
    m_noGrid->hide();
}
