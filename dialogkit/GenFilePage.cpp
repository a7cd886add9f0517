/*
 * Lays out two similar blocks, one for videos and one for snapshots, and a last row for log files,
 * then copies their values from and to CGeneralData. Folders and name formats have their own
 * members, while the check-and-number rows go into m_limits with pointers to their two fields, so
 * Load and Save treat them in one loop. User actions on the limits and the snapshot formats reach
 * the owner through m_changed. StartFormats belongs before Load, so that an empty format has a
 * button to check.
 */
#include "dialogkit/GenFilePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "core/GeneralData.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "dialogkit/PickFolder.h"
#include "ui/toolkit/ControlId.h"

namespace {
// These lists only suggest numbers; the boxes are editable and take others.
const std::vector<int> kMegabytes = {50, 100, 200, 300, 500};
const std::vector<int> kDays = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
const std::vector<int> kLogDays = {1, 5, 10, 15, 20, 30, 60, 90};

}  // namespace

CGenFilePage::CGenFilePage(std::function<void()> changed, QWidget* parent)
    : CAnchorDialog(kTemplateId, parent), m_changed(std::move(changed)) {
    m_skin.LoadFromResource(kSkinId);
    if (!m_skin.IsEmpty()) resize(m_skin.GetSizeInPixels());
    m_videoFolder = AddFolder(1356, 1590, 10);
    // The false here means that a click on a video format does not call m_changed, unlike one on a
    // snapshot format.
    m_videoFormats = AddFormats(1463, 40, false);
    AddLimit(1580, "Only record videos if the driver free space is larger than", 1584, "MB", kMegabytes,
             &CGeneralData::m_bVideoMinFree, &CGeneralData::m_nVideoMinFreeMB, 66);
    AddLimit(1582, "Auto delete record files older than ", 1105, "Day(s) on startup", kDays,
             &CGeneralData::m_bDeleteOldVideos, &CGeneralData::m_nVideoMaxAgeDays, 92);
    AddLimit(1583, "Auto delete the oldest record files, When only", 1106,
             "MB left on the hard disk on startup", kMegabytes, &CGeneralData::m_bDeleteOldestVideos,
             &CGeneralData::m_nVideoDeleteBelowMB, 118);
    m_snapFolder = AddFolder(1357, 1098, 160);
    m_snapFormats = AddFormats(1467, 190, true);
    AddLimit(1581, "Only snap images if minimum driver free space is", 1585, "MB", kMegabytes,
             &CGeneralData::m_bSnapMinFree, &CGeneralData::m_nSnapMinFreeMB, 216);
    AddLimit(1095, "Auto delete image files older than ", 1586, "day(s) on startup", kDays,
             &CGeneralData::m_bDeleteOldSnaps, &CGeneralData::m_nSnapMaxAgeDays, 242);
    AddLimit(1096, "Auto delete the oldest image files, When only", 1587, "MB left on the hard disk",
             kMegabytes, &CGeneralData::m_bDeleteOldestSnaps, &CGeneralData::m_nSnapDeleteBelowMB, 268);
    AddLimit(1588, "Auto delete log files older than", 1589, "days", kLogDays,
             &CGeneralData::m_bDeleteOldLogs, &CGeneralData::m_nLogMaxAgeDays, 310);
    UseLightText(this);
}

// The box is filled by Load and by the browse button alone, since it is read-only for the user.
// The page owns the widgets, and the returned pointer is for Load, Save and Browse.
QLineEdit* CGenFilePage::AddFolder(int id, int browseId, int y) {
    auto* label = new QLabel("Directory", this);
    label->setGeometry(20, y, 70, 22);
    auto* box = new QLineEdit(this);
    SetControlId(box, id);
    box->setReadOnly(true);
    box->setGeometry(90, y, 400, 22);
    auto* browse = new QPushButton("...", this);
    SetControlId(browse, browseId);
    browse->setGeometry(496, y, 30, 22);
    connect(browse, &QPushButton::clicked, this, [this, id] {
        // The box's id tells the two folders apart: 1356 is the one made for m_videoFolder, so a
        // new id there must be changed here too.
        if (id == 1356)
            OnBrowseVideoFolder();
        else
            OnBrowseSnapshotFolder();
    });
    return box;
}

// The three buttons get consecutive control ids from firstId, so 1463 gives 1463, 1464 and 1465.
// Their ids inside the group are 0 to 2, the indexes into kFormats that Load and Save rely on.
QButtonGroup* CGenFilePage::AddFormats(int firstId, int y, bool notify) {
    (new QLabel("Name Format", this))->setGeometry(20, y, 92, 22);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(kFormats[i], this);
        SetControlId(radio, firstId + i);
        radio->setAttribute(Qt::WA_TranslucentBackground);
        radio->setGeometry(116 + 160 * i, y, 158, 22);
        // Only the first format is on view. The hidden buttons still hold a loaded choice:
        // "MMDD-HHMMSS" checks button 2, and Save writes the same text back.
        radio->setVisible(i == 0);
        group->addButton(radio, i);
        if (notify) connect(radio, &QRadioButton::clicked, this, [this] { m_changed(); });
    }
    return group;
}

// Makes one limit row and enters it in m_limits, with `flag` for the check box and `value` for the
// number. A new limit needs just one more call, as Load and Save pick it up from there.
void CGenFilePage::AddLimit(int checkId, const char* text, int comboId, const char* unit,
                            const std::vector<int>& list, int32_t CGeneralData::*flag,
                            int32_t CGeneralData::*value, int y) {
    auto* check = new QCheckBox(text, this);
    SetControlId(check, checkId);
    check->setAttribute(Qt::WA_TranslucentBackground);
    check->setGeometry(16, y, 334, 22);
    auto* combo = new QComboBox(this);
    SetControlId(combo, comboId);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (int n : list) combo->addItem(QString::number(n));
    combo->setGeometry(352, y, 52, 22);
    auto* label = new QLabel(unit, this);
    label->setGeometry(406, y, 194, 22);
    // The longest captions fit the page only a size smaller.
    QFont small = check->font();
    small.setPointSize(8);
    check->setFont(small);
    label->setFont(small);
    // The clicked signal comes from the user and not from setChecked, so Load can fill the page
    // without reporting a change.
    connect(check, &QCheckBox::clicked, this, [this, check, combo] {
        combo->setEnabled(check->isChecked());
        m_changed();
    });
    // A pick from the list reports a change; setEditText in Load does not.
    connect(combo, &QComboBox::activated, this, [this] { m_changed(); });
    m_limits.push_back({check, combo, flag, value});
}

void CGenFilePage::StartFormats(CGeneralData& general) {
    // A format that is already set stays, even when it is not one of kFormats.
    for (std::string* format : {&general.m_strVideoNameFormat, &general.m_strSnapNameFormat})
        if (format->empty()) *format = kFormats[0];
}

void CGenFilePage::Load(const CGeneralData& general) {
    m_videoFolder->setText(QString::fromStdString(general.m_strVideoFolder));
    m_snapFolder->setText(QString::fromStdString(general.m_strSnapshotFolder));
    // An unknown format leaves the shown choice as it is.
    for (int i = 0; i < 3; ++i) {
        // The group is exclusive, so checking one button clears the one checked before.
        if (general.m_strVideoNameFormat == kFormats[i]) m_videoFormats->button(i)->setChecked(true);
        if (general.m_strSnapNameFormat == kFormats[i]) m_snapFormats->button(i)->setChecked(true);
    }
    for (const Limit& limit : m_limits) {
        limit.check->setChecked(general.*limit.flag != 0);
        limit.combo->setEnabled(general.*limit.flag == 1);
        limit.combo->setEditText(QString::number(general.*limit.value));
    }
}

void CGenFilePage::Save(CGeneralData& general) const {
    auto format = [](const QButtonGroup* group) {
        const int checked = group->checkedId();
        // checkedId is -1 when no button is checked; that case and 2 both give the third format.
        return std::string(kFormats[checked == 0 || checked == 1 ? checked : 2]);
    };
    general.m_strVideoFolder = m_videoFolder->text().toStdString();
    general.m_strVideoNameFormat = format(m_videoFormats);
    general.m_strSnapshotFolder = m_snapFolder->text().toStdString();
    general.m_strSnapNameFormat = format(m_snapFormats);
    for (const Limit& limit : m_limits) {
        // The flag is stored as 0 or 1, so a loaded 5 comes back as 1.
        general.*limit.flag = limit.check->isChecked() ? 1 : 0;
        // The number is saved even while its limit is off, so it is still there when the limit is
        // turned on again. Text that gives no number leaves the field unchanged.
        if (auto n = ReadInt32(limit.combo->currentText())) general.*limit.value = *n;
    }
}

void CGenFilePage::Browse(QLineEdit* box, const char* title) {
    const std::string folder = PickFolder(this, title);
    // An empty result means that no folder was chosen, and the box keeps its old one.
    if (!folder.empty()) box->setText(QString::fromStdString(folder));
}

void CGenFilePage::OnBrowseVideoFolder() {
    Browse(m_videoFolder, "Select a folder for your video files");
}

void CGenFilePage::OnBrowseSnapshotFolder() {
    Browse(m_snapFolder, "Select a folder for your snapshot files");
}

void CGenFilePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
