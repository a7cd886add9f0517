#pragma once
#include <QGuiApplication>

// The one QGuiApplication of a test program that draws text (fonts need it), made on first use,
// offscreen unless a platform is set.
inline QGuiApplication* GuiApp() {
    static int argc = 1;
    static char name[] = "engine_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return app;
}
