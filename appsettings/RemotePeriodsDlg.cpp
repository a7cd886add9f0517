/*
 * Builds and runs a period dialog from a Layout of ids, texts and member pointers, so the same
 * code can edit different fields of CRemoteCtrlData. LoadSettings copies the record into the
 * controls and m_list, the add, edit and delete handlers change m_list and the rows together, and
 * OnOK writes everything back to the store. Entries that cannot be split get no row, so a row
 * number is not an index into m_list; m_rowEntry translates, and must be rebuilt whenever entries
 * move.
 */
#include "appsettings/RemotePeriodsDlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <tuple>

#include "appsettings/AddPeriodDlg.h"
#include "appsettings/EditPeriodDlg.h"
#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
const QColor kBrush(245, 243, 243);  // COLORREF 0xF3F3F5
// The index is the day number stored in an entry, 0 for Sunday to 6 for Saturday, so reordering
// the names would change the meaning of saved periods.
const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// A day outside 0 to 6 gives an empty cell, so an entry with day 7 still has a row but no day
// name.
QString DayName(int day) {
    return day >= 0 && day <= 6 ? kDayNames[day] : "";
}

// The reverse of DayName, needed because OnEditPeriod reads the day back from the row's text:
// "Tuesday" gives 2, and an empty cell gives -1.
int DayIndex(const QString& name) {
    for (int d = 0; d < 7; ++d)
        if (name == kDayNames[d]) return d;
    return -1;
}

// Makes the text that AddPeriodRow splits again: day 2 from 08:00 to 17:30 becomes
// "2|08:00|17:30".
std::string Entry(const CPeriodDlg& dlg) {
    return std::to_string(dlg.m_nDay) + "|" + dlg.m_strStart + "|" + dlg.m_strStop;
}
}  // namespace

// The Layout is copied, so the caller's may be a temporary, but its texts are copied as pointers
// only and must outlive the dialog, as string literals do.
CRemotePeriodsDlg::CRemotePeriodsDlg(const Layout& layout, CSysDataStore& store, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_store(store) {
    setWindowTitle(layout.title);
    PaintPlate(this, kBrush);
    (new QGroupBox("Basic", this))->setGeometry(10, 8, 600, 150);
    (new QGroupBox("Scheduler", this))->setGeometry(10, 164, 600, 244);
    auto check = [this](int id, const char* text, int y) {
        auto* box = new QCheckBox(text, this);
        SetControlId(box, id);
        box->setGeometry(22, y, 580, 22);
        return box;
    };
    // Only a user's click emits clicked; setChecked does not, so LoadSettings calls
    // EnableDependents itself.
    connect(check(layout.enableId, layout.enableText, 30), &QCheckBox::clicked, this,
            [this](bool on) { EnableDependents(on); });
    for (int i = 0; i < 3; ++i) check(layout.permissions[i].id, layout.permissions[i].text, 58 + 30 * i);
    // The two radio buttons share one line: the first ends at 18 + 234 = 252, where the second
    // begins.
    for (auto [id, text, x, w] : {std::tuple{layout.anyTimeId, layout.anyTimeText, 18, 234},
                                  std::tuple{layout.inPeriodsId, layout.inPeriodsText, 252, 354}}) {
        auto* radio = new QRadioButton(text, this);
        SetControlId(radio, id);
        radio->setGeometry(x, 180, w, 22);
    }
    m_rows = new QTreeWidget(this);
    SetControlId(m_rows, layout.listId);
    m_rows->setGeometry(22, 205, 505, 195);
    m_rows->setRootIsDecorated(false);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->setHeaderLabels({"Day of Week", "Start Time", "Stop Time"});
    for (int c = 0; c < 3; ++c) m_rows->setColumnWidth(c, 250);  // wider than the list: it scrolls

    struct Push {
        int id;
        const char* text;
        void (CRemotePeriodsDlg::*act)();
    };
    const Push list[] = {{layout.addId, "Add", &CRemotePeriodsDlg::OnAddPeriod},
                         {layout.editId, "Edit", &CRemotePeriodsDlg::OnEditPeriod},
                         {layout.copyId, "Copy", &CRemotePeriodsDlg::OnCopyPeriods},
                         {layout.deleteId, "Delete", &CRemotePeriodsDlg::OnDeletePeriod},
                         {layout.deleteAllId, "Delete All", nullptr}};
    for (int i = 0; i < 5; ++i) {
        auto* button = MakeDialogButton(this, list[i].id, list[i].text, QRect(536, 205 + 44 * i, 76, 24));
        if (list[i].act)
            connect(button, &CSkinButtonBase::Command, this, list[i].act);
        else
            button->hide();
    }
    connect(MakeDialogButton(this, 1, "OK", QRect(162, 415, 76, 24)), &CSkinButtonBase::Command, this,
            &CRemotePeriodsDlg::OnOK);
    connect(MakeDialogButton(this, 2, "Cancel", QRect(410, 415, 76, 24)), &CSkinButtonBase::Command, this,
            &CRemotePeriodsDlg::reject);

    UseControlPlates(this, kBrush);
    // LoadSettings fills m_list, from which FillPeriodList then makes the rows, so the order
    // matters.
    LoadSettings();
    FillPeriodList();
    resize(624, 452);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Disabling leaves the check marks as they are, and SaveSettings stores them even then, so
// switching off and on again loses no choices.
void CRemotePeriodsDlg::EnableDependents(bool on) {
    for (const auto& p : m_layout.permissions) FindControl(this, p.id)->setEnabled(on);
    for (int id : {m_layout.anyTimeId, m_layout.inPeriodsId}) FindControl(this, id)->setEnabled(on);
    m_rows->setEnabled(on);
}

void CRemotePeriodsDlg::LoadSettings() {
    const CRemoteCtrlData& ctrl = m_store.m_sysData.m_remoteCtrl;
    // The dot binds tighter than .*, so this reads the record's member that m_layout.periods
    // points to.
    m_list = ctrl.*m_layout.periods;
    // Only exactly 1 counts as on, for this switch and for the flags below.
    const bool on = ctrl.*m_layout.on == 1;
    FindControl<QCheckBox>(this, m_layout.enableId)->setChecked(on);
    EnableDependents(on);
    for (const auto& p : m_layout.permissions)
        FindControl<QCheckBox>(this, p.id)->setChecked(ctrl.*p.flag == 1);
    FindControl<QRadioButton>(this, ctrl.*m_layout.inPeriods == 1 ? m_layout.inPeriodsId : m_layout.anyTimeId)
        ->setChecked(true);
}

void CRemotePeriodsDlg::SaveSettings() {
    CRemoteCtrlData& ctrl = m_store.m_sysData.m_remoteCtrl;
    ctrl.*m_layout.on = FindControl<QCheckBox>(this, m_layout.enableId)->isChecked() ? 1 : 0;
    for (const auto& p : m_layout.permissions)
        ctrl.*p.flag = FindControl<QCheckBox>(this, p.id)->isChecked() ? 1 : 0;
    // The two radio buttons exclude each other, so "any time" not being checked means the periods
    // apply.
    ctrl.*m_layout.inPeriods = FindControl<QRadioButton>(this, m_layout.anyTimeId)->isChecked() ? 0 : 1;
    // The list is stored even when "any time" is chosen, and entries without a row go back
    // unchanged.
    ctrl.*m_layout.periods = m_list;
}

void CRemotePeriodsDlg::OnOK() {
    SaveSettings();
    accept();
}

bool CRemotePeriodsDlg::AddPeriodRow(const std::string& entry, size_t position) {
    // For "2|08:00|17:30" the bars are at 1 and 7, so the start time is the 7 - 1 - 1 = 5
    // characters from position 2. A further bar would stay in the stop time.
    const size_t first = entry.find('|');
    if (first == std::string::npos) return false;
    const size_t second = entry.find('|', first + 1);
    if (second == std::string::npos) return false;
    bool isNumber = false;
    // toInt returns 0 on failure, which would show as Sunday; isNumber tells that case apart and
    // leaves the cell empty.
    const int day = QString::fromStdString(entry.substr(0, first)).toInt(&isNumber);
    new QTreeWidgetItem(m_rows, {isNumber ? DayName(day) : QString(),
                                 QString::fromStdString(entry.substr(first + 1, second - first - 1)),
                                 QString::fromStdString(entry.substr(second + 1))});
    // Pushed only when a row was made, so m_rowEntry keeps one position for each row.
    m_rowEntry.push_back(position);
    return true;
}

// Rows and positions are cleared and rebuilt together. If m_list holds "bad" and then
// "1|08:00|09:00", the single row 0 maps to position 1.
void CRemotePeriodsDlg::FillPeriodList() {
    m_rows->clear();
    m_rowEntry.clear();
    for (size_t i = 0; i < m_list.size(); ++i) AddPeriodRow(m_list[i], i);
    SelectRow(0);
}

// A row out of range, such as 0 in an empty list, just leaves nothing selected, so callers need no
// check.
void CRemotePeriodsDlg::SelectRow(int row) {
    m_rows->clearSelection();
    if (row < 0 || row >= m_rows->topLevelItemCount()) return;
    m_rows->setCurrentItem(m_rows->topLevelItem(row));
    m_rows->topLevelItem(row)->setSelected(true);
    m_rows->setFocus();
}

int CRemotePeriodsDlg::SelectedRow() const {
    for (int row = 0; row < m_rows->topLevelItemCount(); ++row)
        if (m_rows->topLevelItem(row)->isSelected()) return row;
    return -1;
}

void CRemotePeriodsDlg::OnAddPeriod() {
    if (m_period) m_period->deleteLater();
    auto* dlg = new CAddPeriodDlg(this);
    m_period = dlg;
    connect(dlg, &QDialog::finished, this, [this, dlg](int result) {
        // The deletion waits for the event loop, so Entry can still read dlg below.
        dlg->deleteLater();
        if (result != QDialog::Accepted) return;
        const std::string entry = Entry(*dlg);
        // Only identical text is a duplicate; periods that overlap but differ in a time are both
        // kept.
        if (std::find(m_list.begin(), m_list.end(), entry) != m_list.end()) {
            MessageBox(kSettingsBoxTitle, "Failed to insert the new period.Already have the same one.");
            return;
        }
        m_list.push_back(entry);
        // Entry always writes both bars, so a row is certain to be made and the last row is the
        // new one.
        AddPeriodRow(entry, m_list.size() - 1);
        SelectRow(m_rows->topLevelItemCount() - 1);
    });
    dlg->open();
}

void CRemotePeriodsDlg::OnEditPeriod() {
    const int row = SelectedRow();
    if (row < 0) return;
    QTreeWidgetItem* item = m_rows->topLevelItem(row);
    if (m_period) m_period->deleteLater();
    auto* dlg = new CEditPeriodDlg(DayIndex(item->text(0)), item->text(1).toStdString(),
                                   item->text(2).toStdString(), this);
    m_period = dlg;
    connect(dlg, &QDialog::finished, this, [this, dlg, row](int result) {
        dlg->deleteLater();
        // open() returns at once and the answer comes later, so the row number is checked again
        // before use.
        if (result != QDialog::Accepted || row >= m_rows->topLevelItemCount()) return;
        // The entry is replaced in place, so no position moves and m_rowEntry stays valid without
        // a rebuild.
        m_list[m_rowEntry[static_cast<size_t>(row)]] = Entry(*dlg);
        QTreeWidgetItem* edited = m_rows->topLevelItem(row);
        edited->setText(0, DayName(dlg->m_nDay));
        edited->setText(1, QString::fromStdString(dlg->m_strStart));
        edited->setText(2, QString::fromStdString(dlg->m_strStop));
        SelectRow(row);
    });
    dlg->open();
}

void CRemotePeriodsDlg::OnDeletePeriod() {
    const int row = SelectedRow();
    if (row < 0) return;
    m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(m_rowEntry[static_cast<size_t>(row)]));
    // Erasing moves the later entries down by one, which makes their positions in m_rowEntry stale
    // until this rebuild.
    FillPeriodList();
    // Selects the row above the deleted one: after row 3 goes, row 2 is selected; after row 0, the
    // new row 0.
    SelectRow(std::max(row - 1, 0));
}

void CRemotePeriodsDlg::OnCopyPeriods() {
    QString text = "Start Time     Stop Time\r\n";
    // Takes the text from the rows and not from m_list, so days appear by name and entries without
    // a row are left out.
    for (int row = 0; row < m_rows->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_rows->topLevelItem(row);
        text += item->text(0) + "     " + item->text(1) + "     " + item->text(2) + "\r\n";
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->setText(text);
    MessageBox(kSettingsBoxTitle,
               "The alert period information has been copied into the clipboard successfully.");
}
