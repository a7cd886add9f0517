#include "core/MonitorApp.h"

#include "platform/app/MessageBox.h"
#include "platform/app/StringTable.h"

CMonitorApp::CMonitorApp(MainWindowRunner runMainDlg) : m_runMainDlg(std::move(runMainDlg)) {}

bool CMonitorApp::InitInstance() {
    m_title = LoadStringResource(IDS_PRODUCT_TITLE);
    if (!m_instanceLock.Acquire(m_title)) {
        // Only a lock another process holds means another instance; anything else is told as it is.
        MessageBox("kelvane",
                   m_instanceLock.Error().empty()
                       ? "Another " + m_title + " is running."
                       : "The lock file that keeps " + m_title + " to one instance cannot be used: " +
                             m_instanceLock.Error(),
                   MsgIcon::Information);
        return false;
    }
    m_ranMainWindow = true;
    m_runMainDlg();
    return false;
}

int CMonitorApp::ExitInstance() {
    m_instanceLock.Release();
    return m_ranMainWindow ? 0 : 1;
}

int CMonitorApp::Run() {
    InitInstance();
    return ExitInstance();
}
