/*
 * Shows the cameras as table rows and works through m_order, where entry r is the camera index
 * shown in row r. Up and Down change only m_order and the two rows concerned; Close then rebuilds
 * the camera list in that order. Delete changes the camera list at once and renumbers m_order to
 * fit. Add and Edit send a message through m_send, and rows are refilled from the store
 * afterwards. Rows, m_order and the camera list must stay in step, because Edit, Delete and the
 * moves use the selected row as an index into m_order.
 */
#include "camerasettings/SetDlgCamMan.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <numeric>

#include "core/SysDataStore.h"
#include "platform/app/MessageBox.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
// OnAdd and OnEdit return at once on this answer from m_send, skipping the sync or refill that
// would follow.
constexpr int kNoResult = -1;
}

CSetDlgCamMan::CSetDlgCamMan(HubSender send, CSysDataStore& store, SlotTable slotTable, QWidget* parent)
    : QDialog(parent), m_send(std::move(send)), m_store(store), m_slotTable(std::move(slotTable)) {
    setWindowTitle("Camera Manager");
    setPalette(QPalette(Qt::black, Qt::white));
    m_list = new QTreeWidget(this);
    SetControlId(m_list, kList);
    m_list->setGeometry(20, 60, 700, 370);
    InitColumns();
    // Starts in list order, so three cameras give 0, 1, 2. It must be filled before
    // FillCameraList, which makes its rows from these entries.
    m_order.resize(static_cast<size_t>(CameraCount()));
    std::iota(m_order.begin(), m_order.end(), 0);
    FillCameraList();

    struct Placed {
        int id;
        const char* text;
        int x;
        void (CSetDlgCamMan::*handler)();
    };
    static constexpr Placed kButtons[] = {
        {kUp, "Up", 90, &CSetDlgCamMan::OnUp},
        {kDown, "Down", 180, &CSetDlgCamMan::OnDown},
        {kAdd, "Add", 270, &CSetDlgCamMan::OnAdd},
        {kEdit, "Edit", 360, &CSetDlgCamMan::OnEdit},
        {kDelete, "Delete", 450, &CSetDlgCamMan::OnDelete},
        {kClose, "Close", 540, &CSetDlgCamMan::OnClose},
    };
    for (const Placed& p : kButtons) {
        auto* button = MakeDialogButton(this, p.id, p.text, QRect(p.x, 450, 76, 24));
        connect(button, &CSkinButtonBase::Command, this, p.handler);
    }
    SelectRow(0);

    m_skin.LoadFromResource(kSkinId);
    // The fallback size of 740 by 490 still holds the list, which ends at 720 by 430, and the
    // buttons, which end at y 474.
    resize(m_skin.IsEmpty() ? QSize(740, 490) : m_skin.GetSizeInPixels());
    raise();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

int CSetDlgCamMan::CameraCount() const {
    return static_cast<int>(m_store.m_sysData.m_cameras.size());
}

void CSetDlgCamMan::InitColumns() {
    m_list->setColumnCount(7);
    m_list->setHeaderLabels(
        {"No.", "Camera Name", "Type", "Detail Information", "View", "Status", "Created Time"});
    const int widths[] = {30, 100, 60, 220, 70, 80, 120};
    for (int c = 0; c < 7; ++c) m_list->setColumnWidth(c, widths[c]);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    // The selected row stays readable, focused or not: white on a dark blue.
    m_list->setStyleSheet(
        "QTreeView::item { border: 1px solid #d0d0d0; }"
        "QTreeView::item:selected { background: #1F4E8C; color: white; }");
}

// Rows follow the working order, so a refill after Add or Edit keeps the moves made before.
void CSetDlgCamMan::FillCameraList() {
    // Goes out on every refill, so also from the constructor, at a point where the buttons do not
    // exist yet.
    m_send(UWM_CAMERAS_CHANGED, 0, 0);
    m_list->clear();
    for (size_t r = 0; r < m_order.size(); ++r) AddCameraRow(static_cast<int>(r) + 1, m_order[r]);
}

// The texts stand in the column order set by InitColumns. A webcam shows its device description as
// the detail, other types their URL, and View is "Yes" only when the flag is exactly 1.
static QStringList RowTexts(int number, const CCameraData& cam) {
    const bool webcam = cam.m_strType == "webcam";
    return {QString::number(number),
            QString::fromStdString(cam.m_strName),
            QString::fromStdString(cam.m_strType),
            QString::fromStdString(webcam ? cam.m_strDeviceDesc : cam.m_strUrl),
            cam.m_bEnabled == 1 ? "Yes" : "No",
            QString::fromStdString(cam.m_strStatus),
            QString::fromStdString(cam.m_strAddedTime)};
}

void CSetDlgCamMan::AddCameraRow(int number, int cameraIndex) {
    // Row r matches m_order[r] only while every entry is a valid index: a skipped entry would
    // shift the later rows up by one.
    if (cameraIndex < 0 || cameraIndex >= CameraCount()) return;
    new QTreeWidgetItem(m_list,
                        RowTexts(number, m_store.m_sysData.m_cameras[static_cast<size_t>(cameraIndex)]));
}

// Rewrites an existing row in place, so a move needs no refill and sends no message. The number
// comes from the row, not the camera, and so stays put when cameras swap.
void CSetDlgCamMan::SetCameraRow(int row, int cameraIndex) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item || cameraIndex < 0 || cameraIndex >= CameraCount()) return;
    const QStringList texts =
        RowTexts(row + 1, m_store.m_sysData.m_cameras[static_cast<size_t>(cameraIndex)]);
    for (int c = 0; c < texts.size(); ++c) item->setText(c, texts[c]);
}

// The working order covers the camera list again after something outside the dialog (the wizard)
// changed it: new cameras join at the end; anything else starts over in list order.
void CSetDlgCamMan::SyncOrder() {
    // Only the counts are compared. With 3 entries and 5 cameras, indexes 3 and 4 are appended and
    // earlier moves survive; with fewer cameras, old entries could point past the end, so the
    // order restarts. Equal counts change nothing, which makes a repeated call harmless.
    const int count = CameraCount();
    const int known = static_cast<int>(m_order.size());
    if (count > known) {
        for (int i = known; i < count; ++i) m_order.push_back(i);
    } else if (count < known) {
        m_order.resize(static_cast<size_t>(count));
        std::iota(m_order.begin(), m_order.end(), 0);
    }
}

int CSetDlgCamMan::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Gives -1 when nothing is selected; callers test for it before indexing m_order.
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void CSetDlgCamMan::SelectRow(int row) {
    // topLevelItem gives null for a row out of range, so on an empty table only the focus moves.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
    m_list->setFocus();
}

void CSetDlgCamMan::OnAdd() {
    const int selected = SelectedRow();
    // Set before the message goes out, since RefreshAndSelect reads it. With four rows and none
    // selected it is 4, the zero-based row that a fifth camera gets.
    m_rememberedRow = selected >= 0 ? selected : m_list->topLevelItemCount();
    if (m_send(UWM_ADD_CAMERA, 0, 0) == kNoResult) return;
    SyncOrder();
}

// The wizard appended the new camera: the row selected before Add is selected again (with none
// selected, the remembered row is the new camera's, the last).
void CSetDlgCamMan::RefreshAndSelect() {
    SyncOrder();
    FillCameraList();
    SelectRow(m_rememberedRow);
}

void CSetDlgCamMan::OnEdit() {
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_order.size())) return;
    m_editedRow = row;  // the hub has the list refreshed when the edit ends
    // wParam 1: lParam is the row's camera index, not a display slot.
    if (m_send(UWM_CAMERA_BASIC_SETTING, 1, m_order[static_cast<size_t>(row)]) == kNoResult) return;
    FillCameraList();
    SelectRow(row);
}

// Relies on m_order still covering the camera list, as it does not call SyncOrder.
void CSetDlgCamMan::RefreshEdited() {
    FillCameraList();
    SelectRow(m_editedRow);
}

void CSetDlgCamMan::OnDelete() {
    if (MessageBox("kelvane", "Do you want to delete this camera?", MsgIcon::Question,
                   MsgButtons::OkCancel) != MsgAnswer::Ok)
        return;
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_order.size())) return;
    // takeTopLevelItem hands ownership to the caller, so the item has to be deleted here.
    delete m_list->takeTopLevelItem(row);
    const int camera = m_order[static_cast<size_t>(row)];
    auto& cams = m_store.m_sysData.m_cameras;
    if (camera >= 0 && camera < CameraCount()) {
        // The hub's table as it stands now: earlier deletions have moved its cameras.
        if (m_slotTable) {
            const std::array<int, kSlots> table = m_slotTable();
            // This has to run before the erase, while the slot table and the list still use the
            // same indexes. The first slot that shows the camera is reported; a camera in no slot
            // sends nothing.
            for (int s = 0; s < kSlots; ++s) {
                if (table[static_cast<size_t>(s)] != camera) continue;
                m_send(UWM_CAMERA_REMOVED, 0, s);
                break;
            }
        }
        cams.erase(cams.begin() + camera);
        m_order.erase(m_order.begin() + row);
        // Cameras after the erased one moved down by one, so their entries follow. Deleting row 0
        // of 2, 0, 3, 1 removes camera 2 and leaves 0, 3, 1, which becomes 0, 2, 1.
        for (int& entry : m_order)
            if (entry > camera) --entry;
        // The hub's slots still name camera indexes of the old list.
        m_send(UWM_CAMERAS_CHANGED, 0, 0);
    }
    // Selects the row above the deleted one, or the new first row when the top one went.
    SelectRow(row > 0 ? row - 1 : 0);
}

void CSetDlgCamMan::Move(int step) {
    const int row = SelectedRow();
    const int count = static_cast<int>(m_order.size());
    if (row < 0 || row >= count) return;
    // Wraps at both ends: with three rows, Up from row 0 gives (0 - 1 + 3) % 3 = 2 and Down from
    // row 2 gives 0. Adding count keeps the dividend from going negative, where % would yield -1.
    // The two end rows then trade places and the rows between stay.
    const int target = (row + step + count) % count;
    std::swap(m_order[static_cast<size_t>(row)], m_order[static_cast<size_t>(target)]);
    SetCameraRow(target, m_order[static_cast<size_t>(target)]);
    SetCameraRow(row, m_order[static_cast<size_t>(row)]);
    SelectRow(target);
}

// Copies the cameras out in row order: for A, B, C an order of 2, 0, 1 gives C, A, B. m_order is
// not reset, so a second call would reorder the list again; OnClose calls this once, just before
// the dialog ends.
void CSetDlgCamMan::ApplyOrder() {
    auto& cams = m_store.m_sysData.m_cameras;
    std::vector<CCameraData> ordered;
    ordered.reserve(cams.size());
    for (int index : m_order)
        if (index >= 0 && index < CameraCount()) ordered.push_back(cams[static_cast<size_t>(index)]);
    // An order that lost track of the list must not drop cameras.
    if (ordered.size() != cams.size()) return;
    cams = std::move(ordered);
    m_appliedOrder = m_order;
}

void CSetDlgCamMan::OnClose() {
    // Must come before accept(), so that the list and AppliedOrder() are final when the dialog
    // reports its end.
    ApplyOrder();
    accept();
}

void CSetDlgCamMan::keyPressEvent(QKeyEvent* event) {
    // Enter does not end the dialog either.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // Escape passes through here to QDialog, which calls the empty reject() and so leaves the
    // dialog open.
    QDialog::keyPressEvent(event);
}

void CSetDlgCamMan::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_skin.Render(painter, rect(), CJpegPicture::kFitted)) painter.fillRect(rect(), Qt::white);
}
