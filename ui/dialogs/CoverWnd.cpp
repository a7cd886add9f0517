/*
 * Loads the cover picture once, gives the frameless window its size and draws it over black at
 * each paint.
 */
#include "ui/dialogs/CoverWnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/app/FixedWindowSize.h"

CCoverWnd::CCoverWnd() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("cover");
    m_picture.LoadFromResource(kPictureId);
    const QSize picture = m_picture.GetSizeInPixels();
    // An empty size means that there is no picture, and the window then falls back to 480 by 270.
    SetFixedWindowSize(*this, picture.isEmpty() ? QSize(480, 270) : picture);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void CCoverWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    m_picture.Render(painter, rect(), CJpegPicture::kFitted);
}
