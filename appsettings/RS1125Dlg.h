#pragma once
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "appsettings/AddRMSelCamDlg.h"
#include "appsettings/SecurityKeyFile.h"

class CRemoteCtrlData;
class CRemoteMonitorData;
class CSysDataStore;
class QTreeWidget;

// The remote security dialog (template 538): the monitoring log-in, the control and report log-ins
// (shown, never editable), the cameras published to remote monitoring, the tools allowed, and the
// security key. Apply and OK take the controls into copies of the two records and refuse
// authorisation without user name and password; only then are the records changed, and OK writes
// SysData.dat. Default and Create key change the records at once, whatever ends the dialog.
// UI thread.
class CRS1125Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 538;
    enum ControlIdNumber {
        kMonitorAuth = 1567,
        kMonitorUser = 1900,
        kMonitorPassword = 1901,
        kControlAuth = 1568,
        kControlUser = 1320,
        kControlPassword = 1084,
        kReportAuth = 1569,
        kReportUser = 1321,
        kReportPassword = 1085,
        kAllCameras = 1905,
        kListedCameras = 1906,
        kCameraList = 1907,
        kAdd = 1898,
        kDelete = 1899,
        kWebBrowser = 1902,
        kRemoteClient = 1903,
        kUseKey = 1904,
        kCreateKey = 1326,
        kKeyStatus = 1840,
        kDefault = 1896,
        kApply = 1897,
        kOk = 1,
        kCancel = 2,
    };

    explicit CRS1125Dlg(CSysDataStore& store, QWidget* parent = nullptr);

    // The published cameras as edited here: "name|kind|device".
    const std::vector<std::string>& WorkingList() const { return m_list; }
    CAddRMSelCamDlg* AddDialog() const { return m_add; }

    void OnCreateKey();
    void OnAddCamera();
    void OnDeleteCamera();
    void OnDefault();
    // True when the controls were taken into the records.
    bool OnApply();
    void OnOK();

private:
    void LoadSettings();
    void SaveSettings(CRemoteMonitorData& rm, CRemoteCtrlData& ctrl) const;
    void FillList();
    bool Checked(int id) const;
    std::string Text(int id) const;

    CSysDataStore& m_store;
    QTreeWidget* m_rows = nullptr;
    std::vector<std::string> m_list;
    uint8_t m_key[kSecurityKeyBytes] = {};
    QPointer<CAddRMSelCamDlg> m_add;
};
