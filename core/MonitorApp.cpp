#include "core/MonitorApp.h"

#include "platform/app/MessageBox.h"
#include "platform/app/ProgramDir.h"
#include "platform/app/StringTable.h"

CMonitorApp::CMonitorApp(MainWindowRunner runMainDlg) : m_runMainDlg(std::move(runMainDlg)) {}

bool CMonitorApp::InitInstance() {
    m_title = LoadStringResource(IDS_PRODUCT_TITLE);
    // Only a lock another process holds means another instance; anything else is told as it is.
    // The program folder is locked too: two instances started with different runtime folders would
    // otherwise record into the same files.
    std::string refusal;
    if (!m_instanceLock.Acquire(m_title))
        refusal = m_instanceLock.Error().empty()
                      ? "Another " + m_title + " is running."
                      : "The lock file that keeps " + m_title +
                            " to one instance cannot be used: " + m_instanceLock.Error();
    else if (!m_folderLock.AcquireFolder(ProgramDir()))
        refusal = m_folderLock.Error().empty() ? "Another " + m_title + " is running."
                                               : "The program folder cannot be used: " + m_folderLock.Error();
    if (!refusal.empty()) {
        MessageBox("kelvane", refusal, MsgIcon::Information);
        return false;
    }
    m_ranMainWindow = true;
    m_runMainDlg();
    return false;
}

int CMonitorApp::ExitInstance() {
    m_folderLock.Release();
    m_instanceLock.Release();
    return m_ranMainWindow ? 0 : 1;
}

int CMonitorApp::Run() {
    InitInstance();
    return ExitInstance();
}
