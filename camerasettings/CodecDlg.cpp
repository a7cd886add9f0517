#include "camerasettings/CodecDlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "core/CameraData.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {

const QColor kBrush(245, 243, 243);

// Each row keeps its table index, so OK takes name and codes from the row itself.
constexpr int kRowIndexRole = Qt::UserRole;

}  // namespace

CVCCodecDlg::CVCCodecDlg(QWidget* parent) : QDialog(parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle("Select Video Compression Codec");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(562, 265);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBrush);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);

    m_list = new QTreeWidget(this);
    SetControlId(m_list, kListId);
    m_list->setGeometry(10, 10, 542, 170);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({"Codec Name"});
    m_list->setColumnWidth(0, 400);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    const auto rows = Compressors();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_list, {QString::fromUtf8(rows[i].name)});
        item->setData(0, kRowIndexRole, static_cast<int>(i));
    }

    auto* label = new QLabel("Current Selected Codec:", this);
    label->setGeometry(10, 192, 150, 22);
    m_current = new QLineEdit(this);
    SetControlId(m_current, kCurrentId);
    m_current->setReadOnly(true);
    m_current->setGeometry(165, 192, 387, 22);

    MakeDialogButton(this, kOkId, "OK", QRect(193, 231, 76, 24));
    MakeDialogButton(this, kCancelId, "Cancel", QRect(295, 231, 76, 24));
    connect(FindControl<QAbstractButton>(this, kOkId), &QAbstractButton::clicked, this, &CVCCodecDlg::OnOk);
    connect(FindControl<QAbstractButton>(this, kCancelId), &QAbstractButton::clicked, this, &QDialog::reject);
    // Mouse and keyboard selection alike show the row; a double-click does not close.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CVCCodecDlg::OnSelectionChanged);
    m_list->setFocus();
}

void CVCCodecDlg::SetCurrent(const std::string& name, uint32_t handler, bool isDmo) {
    m_current->setText(QString::fromStdString(name));
    const CompressorInfo* row = FindCompressorByName(name);
    if (!row && !isDmo) row = FindCompressorByCode(handler);
    m_list->clearSelection();
    if (!row) return;
    QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(row - Compressors().data()));
    m_list->setCurrentItem(item);
    m_list->scrollToItem(item);
}

void CVCCodecDlg::SetCurrent(const CCameraData& camera) {
    SetCurrent(camera.m_strCodecName, static_cast<uint32_t>(camera.m_fccHandler), camera.m_bDmoCodec != 0);
}

bool CVCCodecDlg::StoreChoice(CCameraData& camera) const {
    if (!m_chosen) return false;
    camera.m_strCodecName = m_chosen->name;
    camera.m_fccHandler = static_cast<int32_t>(m_chosen->handler);
    camera.m_fccType = CCameraData::FourCC("vids");
    camera.m_bDmoCodec = 0;
    camera.m_clsidEncoder = {};
    return true;
}

void CVCCodecDlg::OnSelectionChanged() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return;
    m_current->setText(selected.front()->text(0));
}

void CVCCodecDlg::OnOk() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return;  // stays open
    const int index = selected.front()->data(0, kRowIndexRole).toInt();
    const auto rows = Compressors();
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return;
    m_chosen = &rows[index];
    accept();
}
