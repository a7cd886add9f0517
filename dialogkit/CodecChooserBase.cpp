/*
 * Builds the codec list with its current-codec box and turns the selected row back into a
 * compressor table entry. Each row stores its table index, which SelectedRow uses to fetch the
 * entry for both ShowRow and OnOk. A selection change, by the user or by SelectRow, reaches the
 * virtual ShowRow unless it was made quietly. Pointers handed in and out refer to entries of the
 * table itself, not to copies.
 */
#include "dialogkit/CodecChooserBase.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "platform/app/FixedWindowSize.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {

// Each row keeps its table index, so OK takes name and codes from the row itself.
constexpr int kRowIndexRole = Qt::UserRole;

// The dialog's own colours over the programs' dark theme: every box and text black on the dialog's
// brush, and the list light with its grid.
const char* const kChooserStyle = R"(
QDialog { background: rgb(245, 243, 243); }
QLabel, QGroupBox { color: black; background: transparent; }
QLineEdit { color: black; background: rgb(245, 243, 243); border: 1px solid rgb(160, 160, 160); }
QTreeView { color: black; background: white; border: 1px solid rgb(160, 160, 160);
            selection-background-color: rgb(44, 82, 121); selection-color: white; }
QTreeView::item { border-right: 1px solid rgb(200, 200, 200); border-bottom: 1px solid rgb(200, 200, 200); }
QTreeView::item:selected { background: rgb(44, 82, 121); color: white; }
QHeaderView::section { color: black; background: rgb(232, 230, 230); border: 0;
                       border-right: 1px solid rgb(200, 200, 200); border-bottom: 1px solid rgb(200, 200, 200); }
)";

}  // namespace

CCodecChooserBase::CCodecChooserBase(const Look& look, QWidget* parent) : QDialog(parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle("Select Video Compression Codec");
    SetFixedWindowSize(*this, look.size);
    setStyleSheet(kChooserStyle);

    m_list = new QTreeWidget(this);
    SetControlId(m_list, kListId);
    m_list->setGeometry(10, 10, look.size.width() - 20, 170);
    m_list->setColumnCount(static_cast<int>(look.columns.size()));
    QStringList titles;
    for (const Column& c : look.columns) titles << c.title;
    m_list->setHeaderLabels(titles);
    m_list->setHeaderHidden(!look.headerShown);
    for (size_t i = 0; i < look.columns.size(); ++i)
        m_list->setColumnWidth(static_cast<int>(i), look.columns[i].width);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    const auto rows = Compressors();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_list, look.rowTexts(rows[i]));
        item->setData(0, kRowIndexRole, static_cast<int>(i));
    }

    // Made with width 0 because the box's left edge depends on the measured label; the resize then
    // stretches it to end at currentRight.
    m_current = MakeField(this, kCurrentId, "Current Selected Codec:", 10, look.currentY, 0);
    m_current->resize(look.currentRight - m_current->x(), m_current->height());

    MakeDialogButton(this, kOkId, "OK", QRect(193, look.buttonsY, 76, 24));
    MakeDialogButton(this, kCancelId, "Cancel", QRect(295, look.buttonsY, 76, 24));
    connect(FindControl<QAbstractButton>(this, kOkId), &QAbstractButton::clicked, this,
            &CCodecChooserBase::OnOk);
    connect(FindControl<QAbstractButton>(this, kCancelId), &QAbstractButton::clicked, this, &QDialog::reject);
    // Connected after the rows are in, so filling the list shows nothing. ShowRow runs later from
    // the event, when a derived class is complete and its override is reached. A cleared selection
    // has no row and leaves the box as it was.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (const CompressorInfo* row = SelectedRow()) ShowRow(*row);
    });
    m_list->setFocus();
}

QLineEdit* CCodecChooserBase::MakeField(QWidget* parent, int id, const QString& label, int x, int y,
                                        int width) {
    auto* caption = new QLabel(label, parent);
    // Applies the style before measuring, so the size hint belongs to the look the label is shown
    // with.
    caption->ensurePolished();
    // At least 80 wide: a label of 60 at x = 10 still takes 80, and its box starts at 10 + 80 + 5
    // = 95.
    const int labelWidth = std::max(caption->sizeHint().width(), 80);
    caption->setGeometry(x, y, labelWidth, 22);
    auto* edit = new QLineEdit(parent);
    SetControlId(edit, id);
    edit->setReadOnly(true);
    edit->setGeometry(x + labelWidth + 5, y, width, 22);
    return edit;
}

void CCodecChooserBase::SelectRow(const CompressorInfo* row, bool quiet) {
    // A blocker over nullptr blocks nothing. In the quiet case only the list's own signals are
    // held back; the selection still changes on screen.
    const QSignalBlocker blocker(quiet ? m_list : nullptr);
    // Clearing first makes choosing the row that is already selected count as a change too, so
    // ShowRow runs again when not quiet.
    m_list->clearSelection();
    if (!row) return;
    // The pointer difference is the row number, so `row` must point into the table that
    // Compressors() returns; the address of a copy would give a meaningless index. It also relies
    // on the rows standing in table order, as the constructor adds them.
    QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(row - Compressors().data()));
    m_list->setCurrentItem(item);
    m_list->scrollToItem(item);
}

const CompressorInfo* CCodecChooserBase::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return nullptr;
    const int index = selected.front()->data(0, kRowIndexRole).toInt();
    const auto rows = Compressors();
    return index >= 0 && static_cast<size_t>(index) < rows.size() ? &rows[index] : nullptr;
}

void CCodecChooserBase::ShowRow(const CompressorInfo& row) {
    m_current->setText(QString::fromUtf8(row.name));
}

void CCodecChooserBase::OnOk() {
    const CompressorInfo* row = SelectedRow();
    if (!row) return;  // stays open
    // Set before accept(), because a slot on the dialog's finished signal may read Chosen() at
    // once.
    m_chosen = row;
    accept();
}
