#include "platform/app/ProductFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace {
const char* const kFaceFiles[] = {
    ":/fonts/LiberationSans-Regular.ttf",
    ":/fonts/LiberationSans-Bold.ttf",
    ":/fonts/LiberationSerif-Regular.ttf",
};
const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
// The size of the application's font: the one the windows are laid out for.
constexpr int kPointSize = 9;

// Faces named by the windows, the skins and the settings, and the generic names a machine's
// configuration maps to its own fonts.
const char* const kSansFaces[] = {"Arial",          "Helvetica",  "MS Sans Serif", "MS Shell Dlg",
                                  "MS Shell Dlg 2", "Tahoma",     "Verdana",       "SimSun",
                                  "Sans Serif",     "sans-serif", "Sans",          "DejaVu Sans"};
const char* const kSerifFaces[] = {"Times New Roman", "Times", "Serif", "serif"};

bool IsSerif(const QString& face) {
    for (const char* serif : kSerifFaces)
        if (face.compare(QLatin1String(serif), Qt::CaseInsensitive) == 0) return true;
    return false;
}
}  // namespace

QFont ProductFont(const QString& face, int pointSize) {
    QFont font(IsSerif(face.trimmed()) ? kSerif : kSans, pointSize);
    // Unset, the machine's configuration picks the hinting, and full hinting widens every text.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

bool InstallProductFonts() {
    static const bool installed = [] {
        Q_INIT_RESOURCE(fonts);
        bool all = true;
        for (const char* file : kFaceFiles) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
                std::fprintf(stderr, "fonts: cannot load %s; the machine's fonts draw instead\n", file);
                all = false;
            }
        }
        // A face that is not on the machine resolves through these before the machine's own
        // configuration is asked; faces named in code go through ProductFont as well.
        for (const char* face : kSansFaces) QFont::insertSubstitution(QLatin1String(face), kSans);
        for (const char* face : kSerifFaces) QFont::insertSubstitution(QLatin1String(face), kSerif);
        QGuiApplication::setFont(ProductFont(kSans, kPointSize));
        return all;
    }();
    return installed;
}
