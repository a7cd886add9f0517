/*
 * Decodes a picture, works out its target rectangle and draws it there. The loaders put the result
 * in m_image, and m_id decides where scaled copies come from: the registry for a resource,
 * m_scaled for other pictures. Render chains TargetRect and Scaled, so repeated drawing at one
 * size does not scale again.
 */
#include "ui/toolkit/JpegPicture.h"

#include "ui/toolkit/ResourceRegistry.h"

void CJpegPicture::Clear() {
    m_image = QImage();
    // Scaled() compares sizes only, so a copy left from the previous picture would be drawn for
    // the new one.
    m_scaled = QImage();
    m_id = -1;
}

int CJpegPicture::LoadFromResource(int id, std::string_view type) {
    Clear();
    if (type != "JPEG") return 0;
    m_image = CResourceRegistry::Instance().Picture(id);
    if (m_image.isNull()) return 0;
    m_id = id;
    return 1;
}

int CJpegPicture::LoadFromFile(QIODevice& file) {
    Clear();
    if (!file.isOpen() || file.size() > kMaxFileBytes || !file.seek(0)) return 0;
    // Asking for one byte over the limit reveals a file that has grown, without reading the rest
    // of it.
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) return 0;  // grew after the size check
    return LoadFromMemory(bytes);
}

int CJpegPicture::LoadFromMemory(const QByteArray& bytes) {
    Clear();
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) return 0;
    m_image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                      : image.convertToFormat(QImage::Format_RGB32);
    return 1;
}

QSize CJpegPicture::GetSizeInPixels() const {
    return m_image.isNull() ? QSize(0, 0) : m_image.size();
}

QRect CJpegPicture::TargetRect(QSize picture, int left, int top, int right, int bottom, int mode) {
    const int pw = picture.width(), ph = picture.height();
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        right = pw;
        bottom = ph;
    }
    if (mode == kNaturalCentred) {
        // A picture 100 wide in a rectangle 50 wide gives dx -25, so it runs from -25 to 75. An
        // odd difference is truncated: in a width of 101, dx is 0 and the picture is stretched by
        // one pixel.
        const int dx = (right - pw - left) / 2, dy = (bottom - ph - top) / 2;
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    } else if (mode == kFitted && pw > 0 && ph > 0) {
        const int w = right - left, h = bottom - top;
        // 640x480 into 400x400 gives a height of 300, so top and bottom move in by 50. The 64-bit
        // product keeps large sizes from overflowing before the division.
        const int heightAtFullWidth = static_cast<int>(int64_t(w) * ph / pw);
        if (heightAtFullWidth > h) {
            const int width = static_cast<int>(int64_t(h) * pw / ph);
            left += (w - width) / 2;
            right -= (w - width) / 2;
        } else {
            top += (h - heightAtFullWidth) / 2;
            bottom -= (h - heightAtFullWidth) / 2;
        }
    }
    return QRect(left, top, right - left, bottom - top);
}

QImage CJpegPicture::Scaled(QSize size) const {
    if (size == m_image.size()) return m_image;
    if (m_id >= 0) return CResourceRegistry::Instance().ScaledPicture(m_id, size);
    if (m_scaled.size() != size)
        m_scaled = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_scaled;
}

int CJpegPicture::Render(QPainter& painter, int left, int top, int right, int bottom, int mode) const {
    // A zero width or height would leave nothing to scale.
    if (m_image.isNull() || m_image.width() == 0 || m_image.height() == 0) return 0;
    const QRect target = TargetRect(m_image.size(), left, top, right, bottom, mode);
    if (target.width() <= 0 || target.height() <= 0) return 0;
    painter.drawImage(target.topLeft(), Scaled(target.size()));
    return 1;
}

int CJpegPicture::Render(QPainter& painter, const QRect& area, int mode) const {
    // QRect::right() and bottom() lie one pixel inside the edge, so the exclusive edges are
    // computed from the size.
    return Render(painter, area.x(), area.y(), area.x() + area.width(), area.y() + area.height(), mode);
}

int CJpegPicture::RenderPart(QPainter& painter, const QRect& target, const QRect& source) const {
    if (m_image.isNull()) return 0;
    // The painter does the scaling here, and no scaled copy is kept.
    painter.drawImage(target, m_image, source);
    return 1;
}
