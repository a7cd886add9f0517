#include "viewer/CodecDlg.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "platform/media/FourCC.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "viewer/GeneralData.h"

namespace kelview {

namespace {

const QColor kBrush(245, 243, 243);
constexpr int kRowIndexRole = Qt::UserRole;

QLineEdit* MakeField(QWidget* parent, int id, const QString& label, int x, int y, int width) {
    auto* caption = new QLabel(label, parent);
    caption->setGeometry(x, y, 130, 22);
    auto* edit = new QLineEdit(parent);
    SetControlId(edit, id);
    edit->setReadOnly(true);
    edit->setGeometry(x + 135, y, width, 22);
    return edit;
}

QString PathOf(const CompressorInfo& row) {
    return row.encoder ? QString::fromUtf8(row.encoder) : QString();
}

bool IsRecommended(const QString& name) {
    return name == "Microsoft Windows Media Video 9" || name == "Xvid MPEG-4 Codec";
}

}  // namespace

CVCCodecDlg::CVCCodecDlg(QWidget* parent) : QDialog(parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle("Select Video Compression Codec");
    setFixedSize(562, 380);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBrush);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);

    m_list = new QTreeWidget(this);
    SetControlId(m_list, kListId);
    m_list->setGeometry(10, 10, 542, 170);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"Codec Name", "Path"});
    m_list->setHeaderHidden(true);
    m_list->setColumnWidth(0, 200);
    m_list->setColumnWidth(1, 500);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    const auto rows = Compressors();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_list, {QString::fromUtf8(rows[i].name), PathOf(rows[i])});
        item->setData(0, kRowIndexRole, static_cast<int>(i));
    }

    m_current = MakeField(this, kCurrentId, "Current Selected Codec:", 10, 188, 407);
    auto* group = new QGroupBox("Currect Codec Properties", this);
    group->setGeometry(10, 215, 370, 115);
    m_driver = MakeField(group, kDriverId, "Driver File:", 10, 22, 220);
    m_code = MakeField(group, kCodeId, "FourCC Code:", 10, 52, 220);
    m_note = MakeField(group, kNoteId, "Note:", 10, 82, 220);

    for (auto* button : {MakeDialogButton(this, kSettingsId, "Settings...", QRect(385, 300, 76, 24)),
                         MakeDialogButton(this, kAboutId, "About", QRect(464, 300, 76, 24))}) {
        button->ShowDisabled();
        button->setEnabled(false);
    }
    MakeDialogButton(this, kOkId, "OK", QRect(193, 341, 76, 24));
    MakeDialogButton(this, kCancelId, "Cancel", QRect(295, 341, 76, 24));
    connect(FindControl<QAbstractButton>(this, kOkId), &QAbstractButton::clicked, this, &CVCCodecDlg::OnOk);
    connect(FindControl<QAbstractButton>(this, kCancelId), &QAbstractButton::clicked, this, &QDialog::reject);
    // Mouse and keyboard selection alike show the row's properties.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CVCCodecDlg::OnSelectionChanged);
    m_list->setFocus();
}

void CVCCodecDlg::SetCurrent(const std::string& name) {
    const QSignalBlocker quiet(m_list);  // the property boxes stay empty until a row is clicked
    m_list->clearSelection();
    const CompressorInfo* row = FindCompressorByName(name);
    if (!row) return;
    QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(row - Compressors().data()));
    m_list->setCurrentItem(item);
    m_list->scrollToItem(item);
}

bool CVCCodecDlg::StoreChoice(CGeneralData& data) const {
    if (!m_chosen) return false;
    data.m_strCodecName = m_chosen->name;
    data.m_dwCodecHandler = static_cast<int32_t>(m_chosen->handler);
    data.m_dwStreamType = CGeneralData::kCodeVids;
    return true;
}

QString CVCCodecDlg::CodeText(uint32_t handler) {
    QString text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((handler >> (8 * i)) & 0xFF);
        if (c >= 0x20 && c < 0x7F) text[i] = QChar(c);
    }
    return text;
}

const CompressorInfo* CVCCodecDlg::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return nullptr;
    const int index = selected.front()->data(0, kRowIndexRole).toInt();
    const auto rows = Compressors();
    return index >= 0 && static_cast<size_t>(index) < rows.size() ? &rows[index] : nullptr;
}

void CVCCodecDlg::OnSelectionChanged() {
    const CompressorInfo* row = SelectedRow();
    if (!row) return;
    const QString name = QString::fromUtf8(row->name);
    m_current->setText(name);
    m_driver->setText(PathOf(*row));
    m_code->setText(CodeText(row->handler));
    m_note->setText(IsRecommended(name) ? "Recommanded" : QString());
}

void CVCCodecDlg::OnOk() {
    const CompressorInfo* row = SelectedRow();
    if (!row) return;  // stays open
    m_chosen = row;
    m_chosenPath = PathOf(*row);
    accept();
}

}  // namespace kelview
