#pragma once
#include <QCoreApplication>

// The process's one core application, made on first use, for tests that post to an event loop
// without windows.
inline QCoreApplication* CoreApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}
