#include <QApplication>

#include "core/MonitorApp.h"
#include "engine/hub/MainDlg.h"
#include "platform/app/ExitSignals.h"
#include "platform/app/MessageBoxWidget.h"
#include "platform/app/ProgramDir.h"

int main(int argc, char** argv) {
    SetProgramDirVariable("KELVANE_PROGRAM_DIR");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("kelvane");
    InstallWidgetMessageBoxes();
    CMonitorApp app([] {
        CMainDlg dlg;
        InstallExitSignals([&dlg] { dlg.ExitApp(); });
        dlg.exec();
    });
    return app.Run();
}
