/*
 * Copies pixels row by row between a frame and a picture, both addressed by a row number counted
 * from the top, so the flip lies in TopRow. A buffer shorter than stride times height counts as an
 * empty frame, which keeps the copy inside the data.
 */
#include "engine/snapshot/FramePicture.h"

#include <cstring>

QImage PictureOfFrame(const Frame& frame) {
    if (frame.Empty() ||
        frame.data.size() < static_cast<size_t>(frame.stride) * static_cast<size_t>(frame.height))
        return {};
    QImage picture(frame.width, frame.height, QImage::Format_BGR888);
    if (picture.isNull()) return {};
    // Pixels alone are copied, without the padding at a row's end: 5 pixels are 15 bytes, while a
    // QImage row takes 16.
    const size_t rowBytes = static_cast<size_t>(frame.width) * 3;
    for (int y = 0; y < frame.height; ++y) std::memcpy(picture.scanLine(y), frame.TopRow(y), rowBytes);
    return picture;
}

Frame FrameOfPicture(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage bgr =
        picture.format() == QImage::Format_BGR888 ? picture : picture.convertToFormat(QImage::Format_BGR888);
    Frame frame(bgr.width(), bgr.height());
    const size_t rowBytes = static_cast<size_t>(bgr.width()) * 3;
    for (int y = 0; y < bgr.height(); ++y) std::memcpy(frame.TopRow(y), bgr.constScanLine(y), rowBytes);
    return frame;
}
