#include <QApplication>

#include "platform/app/MessageBoxWidget.h"
#include "platform/app/ProgramDir.h"

int main(int argc, char** argv) {
    SetProgramDirVariable("KELVIEW_PROGRAM_DIR");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("kelview");
    InstallWidgetMessageBoxes();
    return 0;
}
