#pragma once
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "appsettings/PeriodDlg.h"
#include "core/RemoteCtrlData.h"

class CSysDataStore;
class QTreeWidget;

// What the remote report and remote control dialogs share: an on switch with three permissions, at
// any time or only within a list of weekly periods "d|HH:MM|HH:MM" edited on a working copy. OK
// writes the record in memory (no file); Cancel changes nothing. Rows show the entries that have
// both separators, each row keeping the position of its entry. UI thread.
class CRemotePeriodsDlg : public QDialog {
    Q_OBJECT
public:
    struct Layout {
        const char* title;
        int enableId;
        const char* enableText;
        int32_t CRemoteCtrlData::*on;
        struct Permission {
            int id;
            const char* text;
            int32_t CRemoteCtrlData::*flag;
        } permissions[3];
        int anyTimeId, inPeriodsId;
        const char* anyTimeText;
        const char* inPeriodsText;
        int32_t CRemoteCtrlData::*inPeriods;
        std::vector<std::string> CRemoteCtrlData::*periods;
        int listId, addId, editId, copyId, deleteId, deleteAllId;
    };

    const std::vector<std::string>& WorkingList() const { return m_list; }
    QTreeWidget* List() const { return m_rows; }
    CPeriodDlg* PeriodDialog() const { return m_period; }

    void OnAddPeriod();
    void OnEditPeriod();
    void OnCopyPeriods();
    void OnDeletePeriod();
    void OnOK();

protected:
    CRemotePeriodsDlg(const Layout& layout, CSysDataStore& store, QWidget* parent);

private:
    void LoadSettings();
    void SaveSettings();
    void FillPeriodList();
    // One row for an entry with both separators; false (no row) for any other.
    bool AddPeriodRow(const std::string& entry, size_t position);
    void SelectRow(int row);
    int SelectedRow() const;
    void EnableDependents(bool on);

    const Layout m_layout;
    CSysDataStore& m_store;
    std::vector<std::string> m_list;
    std::vector<size_t> m_rowEntry;  // row -> position in m_list
    QTreeWidget* m_rows = nullptr;
    QPointer<CPeriodDlg> m_period;
};
