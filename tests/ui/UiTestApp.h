#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <chrono>

// The one QApplication of a widget test program, made on first use (offscreen unless a platform is set).
inline QApplication* UiApp() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return app;
}

// Delivers what is queued (posted notifications, repaints).
inline void Pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
