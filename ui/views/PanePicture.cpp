#include "ui/views/PanePicture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/toolkit/ControlId.h"

namespace {
// Which source pixel each pane pixel shows, as the painter stretches a picture: the pixel under
// the pane pixel's centre, the lower one where the centre falls on a border between two. The
// painter finds a row's exactly but steps along the row in 16.16 fixed point, which the columns
// follow to show the very same pixels.
std::vector<int> NearestColumns(int from, int to) {
    const double step = static_cast<double>(from) / to;
    const auto increment = static_cast<int64_t>(step * 65536);
    int64_t at = static_cast<int64_t>(std::ceil(step * 0.5 * 65536)) - 1;
    std::vector<int> columns(static_cast<size_t>(to));
    for (int& c : columns) {
        c = static_cast<int>(std::clamp<int64_t>(at >> 16, 0, from - 1));
        at += increment;
    }
    return columns;
}

std::vector<int> NearestRows(int from, int to) {
    std::vector<int> rows(static_cast<size_t>(to));
    for (int64_t y = 0; y < to; ++y) {
        const int64_t centre = (2 * y + 1) * from, twice = 2 * static_cast<int64_t>(to);
        rows[static_cast<size_t>(y)] =
            static_cast<int>(std::clamp<int64_t>((centre + twice - 1) / twice - 1, 0, from - 1));
    }
    return rows;
}
}  // namespace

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

QImage CPanePicture::Fit(const QImage& picture, QSize size, QImage reuse) {
    if (picture.isNull() || size.isEmpty()) return {};
    // A new buffer every picture would cost the allocator more than the stretch itself.
    QImage fitted = reuse.size() == size && reuse.format() == QImage::Format_RGB32 && reuse.isDetached()
                        ? std::move(reuse)
                        : QImage(size, QImage::Format_RGB32);
    if (picture.format() != QImage::Format_BGR888) {
        // Not a camera's picture: the painter stretches it.
        fitted.fill(Qt::black);
        QPainter p(&fitted);
        p.drawImage(fitted.rect(), picture);
        return fitted;
    }
    const std::vector<int> columns = NearestColumns(picture.width(), size.width());
    const std::vector<int> rows = NearestRows(picture.height(), size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<uint32_t*>(fitted.scanLine(y));
        const uchar* in = picture.constScanLine(rows[static_cast<size_t>(y)]);
        for (int x = 0; x < size.width(); ++x) {
            const uchar* bgr = in + 3 * columns[static_cast<size_t>(x)];
            out[x] = 0xFF000000u | static_cast<uint32_t>(bgr[2]) << 16 | static_cast<uint32_t>(bgr[1]) << 8 |
                     bgr[0];
        }
    }
    return fitted;
}

void CPanePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_picture.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_stale || m_fitted.size() != pixels) {
        m_fitted = Fit(m_picture, pixels, std::move(m_fitted));
        m_fitted.setDevicePixelRatio(ratio);
        m_stale = false;
    }
    p.drawImage(QPoint(0, 0), m_fitted);
}
