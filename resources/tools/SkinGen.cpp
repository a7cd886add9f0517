// skingen <table> <output folder>: renders every picture of the skin table into the output folder
// (jpeg/<id>.jpg, bitmap/<id>.png, cursor/<id>.png, icon/<id>.png) and writes skins.qrc listing them.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <fstream>

#include "platform/app/ProductFonts.h"
#include "resources/tools/SkinPainter.h"
#include "resources/tools/SkinTable.h"

namespace {
// Picks the format by kind, not by the file's ending. PNG keeps the transparency of cursors and
// icons and the hotspot text PaintSkin attaches; jpeg has no transparency.
bool Save(const QImage& image, const SkinEntry& e, const QString& path, std::string& error) {
    QImageWriter writer(path, e.kind == "jpeg" ? "jpg" : "png");
    if (e.kind == "jpeg") writer.setQuality(95);
    if (!writer.write(image)) {
        error = path.toStdString() + ": " + writer.errorString().toStdString();
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: skingen <table> <output folder> [<resource prefix>]\n");
        // The exit code is 2 for a wrong call and 1 for a failure while running.
        return 2;
    }
    // Must exist before any font or text work, and so before InstallProductFonts().
    QGuiApplication app(argc, argv);  // fonts for the labels
    InstallProductFonts();
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "skingen: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<SkinEntry> table;
    std::string error;
    if (!ReadSkinTable(in, table, error)) {
        std::fprintf(stderr, "skingen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    // An optional third argument puts the pictures under a prefix of their own (a program's overlay).
    const QString prefix = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/");
    QString qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"" + prefix + "\">\n";
    for (const SkinEntry& e : table) {
        QImage image = PaintSkin(e, error);
        const QString path = QString::fromStdString(SkinResourcePath(e.kind, e.id));
        // Stops at the first failure. The order matters: a null image reaches neither mkpath() nor
        // Save(), and `error` still holds PaintSkin's text. Pictures already written stay in the
        // folder.
        if (image.isNull() || !out.mkpath(QFileInfo(out.filePath(path)).path()) ||
            !Save(image, e, out.filePath(path), error)) {
            std::fprintf(stderr, "skingen: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        // Relative paths work because skins.qrc is written into the same output folder and rcc
        // resolves them from there.
        qrc += "<file>" + path + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    // Written last, so a run that fails on a picture leaves the list as it was.
    QFile file(out.filePath("skins.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(qrc.toUtf8()) < 0) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    return 0;
}
