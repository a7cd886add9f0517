#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <chrono>

#include "ui/toolkit/Theme.h"

// The one QApplication of a widget test program, made on first use (offscreen unless a platform is
// set), with the programs' look.
inline QApplication* UiApp() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        ApplyProductTheme(*made);  // the look the programs have
        return made;
    }();
    return app;
}

// Delivers what is queued (posted notifications, repaints).
inline void Pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
