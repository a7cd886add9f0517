#include "ui/views/PanePicture.h"

#include <QPaintEvent>
#include <QPainter>
#include <utility>

#include "ui/toolkit/ControlId.h"

CPanePicture::CPanePicture(int controlId, QWidget* parent) : QWidget(parent) {
    SetControlId(this, controlId);
    // Every pixel is painted: the view and the window beneath need no repaint for a new picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CPanePicture::SetPicture(const QImage& picture, const QImage& fitted) {
    m_picture = picture;
    m_stale = fitted.isNull();
    if (!m_stale) m_fitted = fitted;
    update();
}

void CPanePicture::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (m_picture.isNull()) {
        p.fillRect(event->rect(), Qt::black);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_stale || m_fitted.size() != pixels) {
        m_fitted = Fit(m_picture, pixels, std::move(m_fitted));
        m_fitted.setDevicePixelRatio(ratio);
        m_stale = false;
    }
    // The fitted picture is the pane pixel for pixel: only what the window asks for is copied to it
    // (all of it for a new picture, a corner for a tooltip that went away).
    const QRect asked = event->rect() & rect();
    p.drawImage(asked.topLeft(), m_fitted,
                QRectF(QPointF(asked.topLeft()) * ratio, QSizeF(asked.size()) * ratio));
}
