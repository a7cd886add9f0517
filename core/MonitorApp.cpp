#include "core/MonitorApp.h"

#include "platform/app/MessageBox.h"
#include "platform/app/StringTable.h"

CMonitorApp::CMonitorApp(MainWindowRunner runMainDlg) : m_runMainDlg(std::move(runMainDlg)) {}

bool CMonitorApp::InitInstance() {
    m_title = LoadStringResource(IDS_PRODUCT_TITLE);
    if (!m_instanceLock.Acquire(m_title)) {
        MessageBox("kelvane", "Another " + m_title + " is running.", MsgIcon::Information);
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
