/*
 * Edits a list of filter addresses together with the filter's switch and mode. All changes land in
 * the dialog's own public members; the store is only read, so applying the result is left to the
 * code that opened the dialog. The list on screen is rebuilt from the entries after every change,
 * and a second table leads from each row back to its entry.
 */
#include "appsettings/IPFilterDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>

#include "core/SysDataStore.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

CIPFilterDlg::CIPFilterDlg(const CSysDataStore& store, int filterOn, int mode, std::vector<std::string> list,
                           QWidget* parent)
    : QDialog(parent), m_list(std::move(list)), m_bFilterOn(filterOn), m_nMode(mode) {
    setWindowTitle("IP Address Filter");
    m_enable = new QCheckBox("Enable IP Address Filter", this);
    SetControlId(m_enable, kEnable);
    m_enable->setGeometry(30, 50, 300, 22);
    m_mode = new QButtonGroup(this);
    const char* texts[2] = {"Deny All the remote requests from the listed IP addresses.",
                            "Only accept the remote requests from the listed IP addresses."};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(texts[i], this);
        SetControlId(radio, i == 0 ? kDeny : kAcceptOnly);
        QFont small = radio->font();
        small.setPointSize(8);
        radio->setFont(small);
        radio->setGeometry(20, 80 + 24 * i, 370, 22);
        m_mode->addButton(radio, i == 0 ? kDeny : kAcceptOnly);
    }
    m_rows = new QTreeWidget(this);
    SetControlId(m_rows, kList);
    m_rows->setGeometry(30, 140, 340, 200);
    m_rows->setRootIsDecorated(false);
    m_rows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rows->setHeaderLabels({"IP Address"});
    m_rows->setColumnWidth(0, 320);
    Fill();
    struct Push {
        int id;
        const char* text;
        QPoint at;
        void (CIPFilterDlg::*act)();
    };
    for (const Push& push : {Push{kAdd, "Add", {130, 350}, &CIPFilterDlg::OnAdd},
                             Push{kDelete, "Delete", {210, 350}, &CIPFilterDlg::OnDelete},
                             Push{kClose, "Close", {170, 400}, &CIPFilterDlg::OnClose}}) {
        auto* button = MakeDialogButton(this, push.id, push.text, QRect(push.at, QSize(76, 24)));
        connect(button, &CSkinButtonBase::Command, this, push.act);
    }
    m_enable->setChecked(m_bFilterOn != 0);
    // Mode 1 denies the listed addresses; any other value shows as accept-only, which OnClose
    // writes back as 2.
    m_mode->button(m_nMode == 1 ? kDeny : kAcceptOnly)->setChecked(true);
    // What the stored record says, not the working copy, decides what may be edited at first.
    EnableEditing(store.m_sysData.m_remoteMonitor.m_bIpFilterOn == 1);
    // Follows user clicks only; the setChecked() above sends no clicked signal, so the initial
    // state is set separately.
    connect(m_enable, &QCheckBox::clicked, this, [this](bool on) { EnableEditing(on); });

    PaintPlate(m_enable, QColor(136, 199, 248));
    UseControlPlates(this, QColor(245, 243, 243));
    m_skin.LoadFromResource(kSkinId);
    resize(m_skin.IsEmpty() ? QSize(398, 435) : m_skin.GetSizeInPixels());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// The enable box and Close are not in this list, so the filter can be switched on again and the
// dialog left at any time.
void CIPFilterDlg::EnableEditing(bool on) {
    for (int id : {int(kDeny), int(kAcceptOnly), int(kAdd), int(kDelete), int(kList)})
        FindControl(this, id)->setEnabled(on);
}

// Rebuilds the rows and their positions together; the two must stay in step, since OnDelete uses a
// row number as index into m_rowEntry. With three entries of which the middle one is inactive,
// rows 0 and 1 hold positions 0 and 2.
void CIPFilterDlg::Fill() {
    m_rows->clear();
    m_rowEntry.clear();
    for (size_t i = 0; i < m_list.size(); ++i) {
        const std::optional<std::string> address = CRemoteMonitorData::ActiveFilterAddress(m_list[i]);
        if (!address) continue;
        new QTreeWidgetItem(m_rows, {QString::fromStdString(*address)});
        m_rowEntry.push_back(i);
    }
}

void CIPFilterDlg::SelectRow(int row) {
    m_rows->clearSelection();
    // A row outside the list, such as -1 for an empty one, just leaves nothing selected.
    if (row < 0 || row >= m_rows->topLevelItemCount()) return;
    m_rows->topLevelItem(row)->setSelected(true);
    m_rows->setCurrentItem(m_rows->topLevelItem(row));
    m_rows->setFocus();
}

void CIPFilterDlg::OnAdd() {
    // At most one add dialog is kept: an earlier one is discarded first. The guarded pointer turns
    // null by itself once its dialog is destroyed.
    if (m_add) m_add->deleteLater();
    auto* dlg = new CAddIPAddDlg(this);
    m_add = dlg;
    // open() returns at once, so the result arrives here. The handler holds its own dialog pointer
    // because m_add may already point to a newer one.
    connect(dlg, &QDialog::finished, this, [this, dlg](int result) {
        // Deletion is deferred, so the dialog outlives its own signal and its address can still be
        // read below.
        dlg->deleteLater();
        if (result != QDialog::Accepted) return;
        m_list.push_back("1|" + dlg->Address());
        Fill();
        SelectRow(m_rows->topLevelItemCount() - 1);
    });
    dlg->open();
}

// Removes the topmost selected row; without a selection nothing happens.
void CIPFilterDlg::OnDelete() {
    int row = -1;
    for (int i = 0; i < m_rows->topLevelItemCount() && row < 0; ++i)
        if (m_rows->topLevelItem(i)->isSelected()) row = i;
    if (row < 0) return;
    m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(m_rowEntry[row]));
    Fill();
    // Selects the row that moved up, or the new last one: after deleting row 2 of three, row 1 is
    // selected. Deleting the only row passes -1.
    SelectRow(std::min(row, m_rows->topLevelItemCount() - 1));
}

void CIPFilterDlg::OnClose() {
    m_bFilterOn = m_enable->isChecked() ? 1 : 0;
    m_nMode = m_mode->checkedId() == kDeny ? 1 : 2;
    accept();
}

void CIPFilterDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
