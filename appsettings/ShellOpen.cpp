/*
 * Sends each path to one shared, replaceable function, or to Qt when that is empty.
 */
#include "appsettings/ShellOpen.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace {
ShellOpener& Opener() {
    static ShellOpener opener;
    return opener;
}
}  // namespace

bool ShellOpen(const std::string& path, bool maximised) {
    if (Opener()) return Opener()(path, maximised);
    // fromLocalFile keeps characters such as # and ? part of the path, not URL syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void SetShellOpenerForTest(ShellOpener opener) {
    Opener() = std::move(opener);
}
