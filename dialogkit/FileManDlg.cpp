/*
 * Frames the file list page with a skin picture and a Close button, and sizes itself to that
 * picture. The page is a child of the dialog and is destroyed with it.
 */
#include "dialogkit/FileManDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "dialogkit/FileListDlg.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

CFileManDlg::CFileManDlg(const std::string& videoFolder, const std::string& snapshotFolder, int skinId,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("File Manager");
    auto* close = MakeDialogButton(this, kClose, "Close", QRect(341, 481, 75, 25));
    connect(close, &CSkinButtonBase::Command, this, &QDialog::accept);
    m_page = new CFileListDlg(videoFolder, snapshotFolder, this);
    m_page->CreateAsChild(this);
    m_page->setGeometry(20, 60, 720, 410);
    m_page->show();
    m_skin.LoadFromResource(skinId);
    // Without a skin, 760 x 520 still holds the page, which ends at 20 + 720 = 740, and the
    // button, which ends at 481 + 25 = 506.
    resize(m_skin.IsEmpty() ? QSize(760, 520) : m_skin.GetSizeInPixels());
    // Must follow the resize, since centring uses the final width and height.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void CFileManDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_skin.Render(painter, rect(), CJpegPicture::kFitted)) painter.fillRect(rect(), Qt::white);
}
