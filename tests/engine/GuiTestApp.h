#pragma once
#include <QGuiApplication>

#include "platform/app/ProductFonts.h"

// The one QGuiApplication of a test program that draws text (fonts need it), made on first use,
// offscreen unless a platform is set, with the faces the programs carry.
inline QGuiApplication* GuiApp() {
    static int argc = 1;
    static char name[] = "engine_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QGuiApplication(argc, argv);
        InstallProductFonts();  // the faces the programs draw in
        return made;
    }();
    return app;
}
