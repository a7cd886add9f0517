// The hub tests share one QApplication, as the program does.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/toolkit/Theme.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyProductTheme(app);
    return RUN_ALL_TESTS();
}
