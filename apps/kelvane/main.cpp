#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/MonitorApp.h"
#include "hub/HubExit.h"
#include "hub/MainDlg.h"
#include "platform/app/ExitSignals.h"
#include "platform/app/MessageBoxWidget.h"
#include "platform/app/ProgramDir.h"
#include "platform/net/DescriptorLimit.h"
#include "ui/toolkit/Theme.h"

int main(int argc, char** argv) {
    SetProgramDirVariable("KELVANE_PROGRAM_DIR");
    RaiseDescriptorLimit();  // before any thread: the web server sizes itself by it
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("kelvane");
    ApplyProductTheme(qapp);
    InstallWidgetMessageBoxes();
    // Installed first, so a signal at any moment ends the run through the main window's exit.
    CMainDlg* mainDlg = nullptr;
    const auto onSignal = [&mainDlg] {
        if (mainDlg) HubExit::OnSignal(*mainDlg);
    };
    if (int error = 0; !InstallExitSignals(onSignal, &error))
        std::fprintf(stderr,
                     "kelvane: SIGTERM and SIGINT cannot be handled (%s); they end it without its exit.\n",
                     std::strerror(error));
    CMonitorApp app([&mainDlg] {
        CMainDlg dlg;
        // Every way out ends the process within 15 s, whatever a disk, a share or an encoder does;
        // a bound that cannot be set up is said on standard error and in the log.
        dlg.SetExitBounds(std::chrono::seconds(10), std::chrono::seconds(14));
        mainDlg = &dlg;
        dlg.Run();
        mainDlg = nullptr;
    });
    return app.Run();
}
