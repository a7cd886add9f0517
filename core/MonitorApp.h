#pragma once
#include <functional>
#include <string>

#include "platform/app/InstanceLock.h"

// kelvane's application object: refuses a second instance (of the user's session or of the program
// folder), then runs the main window modally and ends the program when it ends. The main window
// arrives as a function so this layer stays free of windows.
class CMonitorApp {
public:
    using MainWindowRunner = std::function<void()>;

    explicit CMonitorApp(MainWindowRunner runMainDlg);
    CMonitorApp(const CMonitorApp&) = delete;
    CMonitorApp& operator=(const CMonitorApp&) = delete;

    // Start-up steps, then the modal main window. Always false: there is no loop of our own.
    bool InitInstance();
    // Releases what start-up took. Returns the process exit code: 0 after a run, 1 after a
    // refused start.
    int ExitInstance();
    // InitInstance then ExitInstance.
    int Run();

    const std::string& Title() const { return m_title; }

private:
    MainWindowRunner m_runMainDlg;
    InstanceLock m_instanceLock;  // per runtime folder
    InstanceLock m_folderLock;    // per program folder
    std::string m_title;
    bool m_ranMainWindow = false;
};
