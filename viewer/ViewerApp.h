#pragma once
#include <functional>

namespace kelview {

class CMainDlg;

// The viewer's application: no second-instance test, no command line; it runs the main window
// until it ends. Build it after the QApplication, on its thread.
class CViewerApp {
public:
    // `onMainWindow` hears of the main window while it exists (nullptr once it ended), so a signal
    // handler can ask it to exit.
    explicit CViewerApp(std::function<void(CMainDlg*)> onMainWindow = {});
    // Runs the main window; the process's exit code.
    int Run();

private:
    std::function<void(CMainDlg*)> m_onMainWindow;
};

}  // namespace kelview
