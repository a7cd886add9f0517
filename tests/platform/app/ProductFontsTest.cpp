// Every face the programs name is drawn in a face they carry, whatever fonts the machine has: the
// tests under tests/fonts run this with only URW's fonts, only DejaVu, none, or full hinting.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include "platform/app/ProductFonts.h"

namespace {

QGuiApplication* FontApp() {
    static int argc = 1;
    static char name[] = "font_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QGuiApplication(argc, argv);
        InstallProductFonts();
        return made;
    }();
    return app;
}

TEST(ProductFonts, EveryNamedFaceIsDrawnInACarriedFace) {
    FontApp();
    ASSERT_TRUE(InstallProductFonts());
    const struct {
        const char* face;
        bool bold;
        const char* family;  // what the face is drawn in
        const char* style;
    } cases[] = {
        {"Arial", false, "Liberation Sans", "Regular"},
        {"Arial", true, "Liberation Sans", "Bold"},  // its own bold face, not a smeared regular
        {"MS Sans Serif", false, "Liberation Sans", "Regular"},
        {"Tahoma", false, "Liberation Sans", "Regular"},
        {"SimSun", false, "Liberation Sans", "Regular"},
        {"  arial ", false, "Liberation Sans", "Regular"},
        {"No Such Face At All", false, "Liberation Sans", "Regular"},
        {"", false, "Liberation Sans", "Regular"},
        {"Times New Roman", false, "Liberation Serif", "Regular"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.face + "'" + (c.bold ? " bold" : ""));
        QFont font = ProductFont(QString::fromLatin1(c.face));
        font.setPixelSize(14);
        font.setBold(c.bold);
        const QFontInfo drawn(font);
        EXPECT_EQ(drawn.family().toStdString(), c.family);
        EXPECT_EQ(drawn.styleName().toStdString(), c.style);
    }
}

TEST(ProductFonts, WindowsWithoutAFaceOfTheirOwnDrawInTheCarriedSans) {
    FontApp();
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family().toStdString(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(QFont()).family().toStdString(), "Liberation Sans");
}

// A machine that hints fonts fully widens every text it is left to hint: the carried faces keep
// the widths of their design whatever the machine's configuration says.
TEST(ProductFonts, ATextIsAsWideAsItsDesignWhateverTheMachineHints) {
    FontApp();
    const QString text = QStringLiteral("Search new camera and add the new to the camera manager");
    for (const char* face : {"Arial", "Times New Roman"}) {
        SCOPED_TRACE(face);
        QFont font = ProductFont(QString::fromLatin1(face));
        font.setPixelSize(12);
        QFont design = font;
        design.setHintingPreference(QFont::PreferNoHinting);
        EXPECT_EQ(QFontMetricsF(font).horizontalAdvance(text), QFontMetricsF(design).horizontalAdvance(text));
    }
}

}  // namespace
