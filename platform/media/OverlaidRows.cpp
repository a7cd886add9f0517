/*
 * Lays an overlay over a picture without changing it: rows the overlay covers are copied to
 * scratch and drawn there, while the others are pointed to in place.
 */
#include "platform/media/OverlaidRows.h"

#include <algorithm>
#include <cstring>

BgrRows OverlaidRows::Lay(const BgrRows& picture, const PictureOverlay* overlay) {
    const int width = picture.Width();
    if (!overlay || width <= 0 || picture.Height() <= 0) return picture;
    const int height = std::min(picture.Height(), overlay->height);
    int drawn = 0;
    for (int y = 0; y < height; ++y) {
        const auto [first, end] = overlay->SpanWithin(y, width);
        if (first < end) ++drawn;
    }
    if (drawn == 0) return picture;

    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // Sized once from the first pass's count, since growing it later would move copies m_rows
    // already points to.
    m_scratch.resize(rowBytes * static_cast<size_t>(drawn));
    m_rows.resize(static_cast<size_t>(picture.Height()));
    uint8_t* scratch = m_scratch.data();
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.Row(y);
        m_rows[static_cast<size_t>(y)] = row;
        if (y >= height) continue;
        const auto [first, end] = overlay->SpanWithin(y, width);
        if (first >= end) continue;
        std::memcpy(scratch, row, rowBytes);
        overlay->LayOverRow(y, scratch, 3, width);
        m_rows[static_cast<size_t>(y)] = scratch;
        scratch += rowBytes;
    }
    // Borrows both member buffers and the picture's pixels, so a later call that draws overwrites
    // this result.
    BgrRows laid = picture;
    laid.rows = m_rows.data();
    return laid;
}
