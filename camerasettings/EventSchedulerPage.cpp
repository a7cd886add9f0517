/*
 * Keeps a camera's scheduled events in two parallel places: the strings in the working copy and
 * the rows of the list. A row's index is also its event's index, so adding, editing and deleting
 * have to change both alike. The event dialogs open without blocking, and their results arrive
 * later in OnAddClosed and OnEditClosed. The scheduler's on or off state is written to the working
 * copy and shown by swapping two radio buttons and enabling the four command buttons.
 */
#include "camerasettings/EventSchedulerPage.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>

#include "camerasettings/AddEventSchDlg.h"
#include "camerasettings/EditEventSchDlg.h"
#include "core/CameraData.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
// These follow the order of the header labels. OnEditEvent reads the event back from the date-time
// and event cells, so their text is data as well as display.
enum Column { kNumber, kDateTime, kEvent };
}

CEventSchedulerPage::CEventSchedulerPage(const CamPageContext& context, QWidget* parent)
    : CCamPage(kTemplateId, kSkinId, context, parent) {
    m_disable = new QRadioButton("Disable camera scheduler", this);
    SetControlId(m_disable, kDisable);
    m_disable->setGeometry(14, 12, 260, 22);
    m_enable = new QRadioButton("Enable camera scheduler", this);
    SetControlId(m_enable, kEnable);
    m_enable->setGeometry(14, 12, 260, 22);
    // Qt refuses to uncheck the checked button of an auto-exclusive group, and the switching
    // methods below uncheck one button before checking the other. The two buttons share one place,
    // and one of them is hidden at a time.
    for (QRadioButton* r : {m_disable, m_enable}) r->setAutoExclusive(false);
    auto* note = new QLabel(
        "From the fire tab page,check the Enable Scheduler box ,this scheduler could be "
        "enable.Otherwise,uncheck it.",
        this);
    note->setWordWrap(true);
    note->setGeometry(14, 40, 520, 40);

    m_list = new QTreeWidget(this);
    SetControlId(m_list, kList);
    m_list->setGeometry(14, 90, 420, 245);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({"No.", "Start Date-Time", "Event"});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(kNumber, 36);
    m_list->setColumnWidth(kDateTime, 150);
    QPalette p = m_list->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(238, 238, 238));
    p.setColor(QPalette::Text, Qt::black);
    m_list->setPalette(p);
    m_list->setAlternatingRowColors(true);  // the grid lines' part: rows told apart

    const struct {
        int id;
        const char* text;
        int y;
    } buttons[] = {
        {kAdd, "Add", 155}, {kEdit, "Edit", 199}, {kDelete, "Delete", 243}, {kCopyAll, "Copy All", 287}};
    // The array index follows the table's order, which the connections below depend on. The
    // control ids do not run in that order.
    for (int i = 0; i < 4; ++i)
        m_buttons[i] = MakeDialogButton(this, buttons[i].id, buttons[i].text, {449, buttons[i].y, 76, 24});
    connect(m_buttons[0], &CSkinButtonBase::Command, this, [this] { OnAddEvent(); });
    connect(m_buttons[1], &CSkinButtonBase::Command, this, [this] { OnEditEvent(); });
    connect(m_buttons[2], &CSkinButtonBase::Command, this, [this] { OnDeleteEvent(); });
    connect(m_buttons[3], &CSkinButtonBase::Command, this, [this] { OnCopyAll(); });
    // The clicked signal comes from the user and not from setChecked, so the switching methods can
    // set the buttons without calling themselves again. A click on the checked button would
    // uncheck it; the handler checks it again.
    connect(m_disable, &QRadioButton::clicked, this, [this] {
        PageChanged();
        DisableScheduler();
    });
    connect(m_enable, &QRadioButton::clicked, this, [this] {
        PageChanged();
        EnableScheduler();
    });
    UseControlPlates(this, kPlate);
    FillEventList();
    // Comes after the buttons are made, because switching the scheduler on or off touches all
    // four.
    SyncWithAlertPeriodTab();
}

// Gives 0 when there is no working copy or the flag holds anything but 1.
int CEventSchedulerPage::SchedulerAlerts() const {
    return m_ctx.camera && m_ctx.camera->m_bSchedulerAlerts == 1 ? 1 : 0;
}

// The flag is read from the argument, while the switching methods and FillEventList work on the
// context's working copy. Both should therefore be the same record.
void CEventSchedulerPage::Load(const CCameraData& camera) {
    if (camera.m_bSchedulerOn == 1)
        EnableScheduler();
    else
        DisableScheduler();
    FillEventList();
}

// Also writes the flag into the working copy, so calling this is an edit and not just a change of
// display. Reporting the edit is left to the caller.
void CEventSchedulerPage::EnableScheduler() {
    if (m_ctx.camera) m_ctx.camera->m_bSchedulerOn = 1;
    m_disable->setChecked(false);
    m_disable->hide();
    m_enable->show();
    m_enable->setChecked(true);
    for (auto* b : m_buttons) b->setEnabled(true);
}

void CEventSchedulerPage::DisableScheduler() {
    if (m_ctx.camera) m_ctx.camera->m_bSchedulerOn = 0;
    m_enable->setChecked(false);
    m_enable->hide();
    m_disable->show();
    m_disable->setChecked(true);
    for (auto* b : m_buttons) b->setEnabled(false);
}

void CEventSchedulerPage::SyncWithAlertPeriodTab() {
    if (SchedulerAlerts() == 1)
        EnableScheduler();
    else
        DisableScheduler();
    update();
}

// The alert flag may have changed while this page was hidden, so the state is taken from it again
// at each showing. This replaces the state that Load set.
void CEventSchedulerPage::showEvent(QShowEvent* event) {
    CCamPage::showEvent(event);
    SyncWithAlertPeriodTab();
}

void CEventSchedulerPage::mousePressEvent(QMouseEvent* event) {
    CCamPage::mousePressEvent(event);
    m_list->setFocus();
}

void CEventSchedulerPage::FillEventList() {
    m_list->clear();
    if (!m_ctx.camera) return;
    for (const std::string& entry : m_ctx.camera->m_schedulerEvents) AddEventRow(entry);
}

// Splits "date|time|action|state" at its first three bars. In "2024-05-01|08:30|Fire Email
// Alert|Ready" they stand at 10, 16 and 33, which gives the date, "08:30" and the action; the
// state is not shown. Without a bar the whole entry becomes the date. The action stays empty
// unless a third bar closes it.
void CEventSchedulerPage::AddEventRow(const std::string& entry) {
    const size_t first = entry.find('|');
    const size_t second = first == std::string::npos ? first : entry.find('|', first + 1);
    const size_t third = second == std::string::npos ? second : entry.find('|', second + 1);
    const std::string date = entry.substr(0, first);
    const std::string time =
        first == std::string::npos ? std::string() : entry.substr(first + 1, second - first - 1);
    const std::string action =
        third == std::string::npos ? std::string() : entry.substr(second + 1, third - second - 1);
    auto* row = new QTreeWidgetItem(m_list);
    // Creating the item with the list as parent has already appended it, so the count is this
    // row's number starting from 1.
    row->setText(kNumber, QString::number(m_list->topLevelItemCount()));
    row->setText(kDateTime, QString::fromStdString(date + " " + time));
    row->setText(kEvent, QString::fromStdString(action));
}

int CEventSchedulerPage::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void CEventSchedulerPage::SelectRow(int row) {
    m_list->clearSelection();
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
    m_list->setFocus();
}

void CEventSchedulerPage::OnAddEvent() {
    // One event dialog at a time: m_dialog is shared by Add and Edit, and is null again once the
    // dialog closes or is destroyed.
    if (m_dialog) return;
    auto* dialog = new CAddEventSchDlg(this);
    dialog->SetSchedulerAlerts(SchedulerAlerts());
    dialog->OnInitDialog();
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this](int result) { OnAddClosed(result); });
    dialog->open();
}

void CEventSchedulerPage::OnAddClosed(int result) {
    CEventSchDlg* dialog = m_dialog;
    m_dialog = nullptr;
    if (!dialog) return;
    // This runs inside the dialog's own finished signal, so deleting it at once would destroy the
    // sender. The deferred delete also keeps its texts readable below.
    dialog->deleteLater();
    if (result != QDialog::Accepted || !m_ctx.camera) return;
    const std::string entry = dialog->Date() + "|" + dialog->Time() + "|" + dialog->Action() + "|Ready";
    auto& events = m_ctx.camera->m_schedulerEvents;
    // The whole string is compared, state included, so an entry with the same date, time and
    // action but another state is not a duplicate.
    if (std::find(events.begin(), events.end(), entry) != events.end()) {
        MessageBox(kSettingsBoxTitle, "Failed to insert the new event.Already have the same one.");
        return;
    }
    events.push_back(entry);
    AddEventRow(entry);
    SelectRow(m_list->topLevelItemCount() - 1);
    PageChanged();
}

void CEventSchedulerPage::OnEditEvent() {
    const int row = SelectedRow();
    if (row < 0 || m_dialog) return;
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    const std::string dateTime = item->text(kDateTime).toStdString();
    // AddEventRow joined date and time with one blank, so the first blank separates them again.
    const size_t blank = dateTime.find(' ');
    auto* dialog = new CEditEventSchDlg(this);
    dialog->SetTexts(dateTime.substr(0, blank),
                     blank == std::string::npos ? std::string() : dateTime.substr(blank + 1),
                     item->text(kEvent).toStdString());
    dialog->SetSchedulerAlerts(SchedulerAlerts());
    dialog->OnInitDialog();
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this, row](int result) { OnEditClosed(row, result); });
    dialog->open();
}

void CEventSchedulerPage::OnEditClosed(int row, int result) {
    CEventSchDlg* dialog = m_dialog;
    m_dialog = nullptr;
    if (!dialog) return;
    dialog->deleteLater();
    if (result != QDialog::Accepted || !m_ctx.camera) return;
    auto& events = m_ctx.camera->m_schedulerEvents;
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    // The row number was taken when the dialog opened, so it is checked against both the list and
    // the events before use.
    if (!item || row >= static_cast<int>(events.size())) return;
    // Written ready again: an event that had fired fires once more at its new time.
    events[static_cast<size_t>(row)] =
        dialog->Date() + "|" + dialog->Time() + "|" + dialog->Action() + "|Ready";
    item->setText(kEvent, QString::fromStdString(dialog->Action()));
    item->setText(kDateTime, QString::fromStdString(dialog->Date() + " " + dialog->Time()));
    SelectRow(row);
    PageChanged();
}

void CEventSchedulerPage::OnDeleteEvent() {
    PageChanged();
    const int row = SelectedRow();
    if (row < 0) return;
    // Taking the item out hands its ownership to the caller, which has to delete it.
    delete m_list->takeTopLevelItem(row);
    if (!m_ctx.camera) return;
    auto& events = m_ctx.camera->m_schedulerEvents;
    if (row >= static_cast<int>(events.size())) return;
    // Selects the row that moved up, or the new last one: deleting index 2 of three rows gives
    // min(2, 1) = 1. When the list becomes empty the index is -1, no item is found, and the
    // selection is just cleared.
    SelectRow(std::min(row, m_list->topLevelItemCount() - 1));
    events.erase(events.begin() + row);
}

void CEventSchedulerPage::OnCopyAll() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) return;
    QString text = "No.   Start Time     Event \r\n";
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        // Copies the cells as shown, so the stored state is left out. A line reads "1   2024-05-01
        // 08:30 Fire Email Alert".
        text += item->text(kNumber) + "   " + item->text(kDateTime) + " " + item->text(kEvent) + "\r\n";
    }
    clipboard->setText(text);
    MessageBox(kSettingsBoxTitle,
               "The event scheduler information has been copied into the clipboard successfully.");
}
