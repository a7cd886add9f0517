#pragma once
#include <QPointer>
#include <string>

#include "camerasettings/CamPage.h"
#include "camerasettings/EventSchDlg.h"

class CSkinImageHandButton;
class QRadioButton;
class QTreeWidget;

// The "eventscheduler" tab (template 404): the camera's dated events, added, edited and deleted
// through the event dialogs and copied to the clipboard. It edits the working copy's event list and
// scheduler flag directly; it is on or off as the alert-period tab's scheduler box is, which it
// follows each time it is shown. UI thread.
class CEventSchedulerPage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 404;
    static constexpr int kSkinId = 578;
    enum ControlIdNumber {
        kDisable = 1280,
        kEnable = 1281,
        kList = 1282,
        kAdd = 1283,
        kEdit = 1284,
        kDelete = 1286,
        kCopyAll = 1285,
    };

    CEventSchedulerPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;

    void EnableScheduler();
    void DisableScheduler();
    void SyncWithAlertPeriodTab();
    void FillEventList();
    void AddEventRow(const std::string& entry);

    // Add and Edit open their dialog over the page and act when it closes with OK.
    void OnAddEvent();
    void OnEditEvent();
    void OnDeleteEvent();
    void OnCopyAll();
    // The open event dialog, if any.
    CEventSchDlg* EventDialog() const { return m_dialog; }
    QTreeWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnAddClosed(int result);
    void OnEditClosed(int row, int result);
    void SelectRow(int row);
    int SelectedRow() const;
    int SchedulerAlerts() const;

    QRadioButton* m_disable = nullptr;
    QRadioButton* m_enable = nullptr;
    QTreeWidget* m_list = nullptr;
    CSkinImageHandButton* m_buttons[4] = {};
    QPointer<CEventSchDlg> m_dialog;
};
