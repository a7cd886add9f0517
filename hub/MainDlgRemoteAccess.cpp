// The remote security, report and control settings. No menu or button sends their messages; they
// open like the other settings dialogs, modal without a nested event loop.
#include "appsettings/RC1125Dlg.h"
#include "appsettings/RR1125Dlg.h"
#include "appsettings/RS1125Dlg.h"
#include "hub/MainDlg.h"

int64_t CMainDlg::OnRemoteSecuritySetting(uint64_t, int64_t) {
    // Create key and Default change the record at once, so the serving threads take it however the
    // dialog ends.
    return m_windows.OpenSettings(new CRS1125Dlg(m_store, this),
                                  [this](int) { PublishMonitoredCameraCount(); });
}

int64_t CMainDlg::OnRemoteReportSetting(uint64_t, int64_t) {
    return m_windows.OpenSettings(new CRR1125Dlg(m_store, this), [this](int result) {
        if (result == QDialog::Accepted) PrepareWebPages();
    });
}

int64_t CMainDlg::OnRemoteControlSetting(uint64_t, int64_t) {
    return m_windows.OpenSettings(new CRC1125Dlg(m_store, this));
}
