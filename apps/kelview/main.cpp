#include <QApplication>
#include <cstdio>
#include <cstring>

#include "platform/app/ExitSignals.h"
#include "platform/app/MessageBoxWidget.h"
#include "platform/app/ProgramDir.h"
#include "ui/toolkit/Theme.h"
#include "viewer/MainDlg.h"
#include "viewer/ViewerApp.h"

int main(int argc, char** argv) {
    SetProgramDirVariable("KELVIEW_PROGRAM_DIR");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("kelview");
    ApplyProductTheme(qapp);
    InstallWidgetMessageBoxes();
    // A signal ends the run through the main window's exit, which finishes the recordings and
    // saves the settings without asking: nobody may be there to answer.
    kelview::CMainDlg* mainDlg = nullptr;
    const auto onSignal = [&mainDlg] {
        if (mainDlg) mainDlg->ExitOnSignal();
    };
    if (int error = 0; !InstallExitSignals(onSignal, &error))
        std::fprintf(stderr,
                     "kelview: SIGTERM and SIGINT cannot be handled (%s); they end it without its exit.\n",
                     std::strerror(error));
    kelview::CViewerApp app([&mainDlg](kelview::CMainDlg* dlg) { mainDlg = dlg; });
    return app.Run();
}
