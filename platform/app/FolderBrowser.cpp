/*
 * Wraps Qt's folder dialog and reduces its answer to a local path.
 */
#include "platform/app/FolderBrowser.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QUrl>

#include "platform/app/MessageBox.h"

std::string BrowseForFolder(QWidget* owner, const std::string& title) {
    QUrl url = QFileDialog::getExistingDirectoryUrl(owner, QString::fromStdString(title));
    if (url.isEmpty()) return {};
    QString path = url.toLocalFile();
    // The dialog works in URLs, so a pick such as a network location may have no local path.
    if (path.isEmpty()) {
        MessageBox(QCoreApplication::applicationName().toStdString(), "Failed to get directory",
                   MsgIcon::Error);
        return {};
    }
    return path.toStdString();
}
