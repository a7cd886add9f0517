/*
 * Runs the main window as a local of Run() and withdraws its published pointer before the window
 * is destroyed.
 */
#include "viewer/ViewerApp.h"

#include "viewer/MainDlg.h"

namespace kelview {

CViewerApp::CViewerApp(std::function<void(CMainDlg*)> onMainWindow)
    : m_onMainWindow(std::move(onMainWindow)) {}

int CViewerApp::Run() {
    CMainDlg dlg;
    if (m_onMainWindow) m_onMainWindow(&dlg);
    dlg.Run();
    if (m_onMainWindow) m_onMainWindow(nullptr);
    return 0;
}

}  // namespace kelview
