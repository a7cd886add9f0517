#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "ui/hub/HubSender.h"
#include "ui/toolkit/JpegPicture.h"

class CSysDataStore;
class QTreeWidget;
class QKeyEvent;

// "Camera Manager" (template 386): lists the cameras, deletes them and changes their order.
// Adding and editing go through the hub's messages. Moves stay in the working order until Close;
// deletions change the camera list at once. Nothing here saves the settings file. UI thread.
class CSetDlgCamMan : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 386;
    static constexpr int kList = 1148;
    static constexpr int kAdd = 1231;
    static constexpr int kEdit = 1232;
    static constexpr int kDelete = 1233;
    static constexpr int kClose = 1234;
    static constexpr int kUp = 2249;
    static constexpr int kDown = 2250;
    static constexpr int kSkinId = 1071;
    static constexpr int kSlots = 16;
    using SlotTable = std::function<std::array<int, kSlots>()>;

    // `slotTable` reads the hub's display-slot -> camera-index table as it stands now.
    CSetDlgCamMan(HubSender send, CSysDataStore& store, SlotTable slotTable, QWidget* parent = nullptr);

    // After the add-camera wizard ended with OK: refill and select the new camera's row.
    void RefreshAndSelect();

    QTreeWidget* List() const { return m_list; }
    const std::vector<int>& WorkingOrder() const { return m_order; }
    // The order Close gave the camera list: entry i is the index, before Close, of the camera now
    // at i. Empty until Close reordered the list.
    const std::vector<int>& AppliedOrder() const { return m_appliedOrder; }
    // After the camera settings opened by Edit closed: refill and reselect the edited row.
    void RefreshEdited();

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp() { Move(-1); }
    void OnDown() { Move(+1); }
    void OnClose();

    // Escape and the close box leave the dialog open: only Close ends it.
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitColumns();
    void FillCameraList();
    void AddCameraRow(int number, int cameraIndex);
    void SetCameraRow(int row, int cameraIndex);
    void ApplyOrder();
    void SyncOrder();
    void Move(int step);
    void SelectRow(int row);
    int SelectedRow() const;
    int CameraCount() const;

    HubSender m_send;
    CSysDataStore& m_store;
    SlotTable m_slotTable;
    QTreeWidget* m_list = nullptr;
    std::vector<int> m_order;  // row -> index in the camera list
    std::vector<int> m_appliedOrder;
    int m_rememberedRow = -1;
    int m_editedRow = -1;
    CJpegPicture m_skin;
};
