/*
 * One row-copy routine serves all four orientations; the public functions differ only in the two
 * flags they pass.
 */
#include "engine/motion/FrameCopy.h"

#include <cstring>

namespace {
int Copy(ConstBgrView frame, BgrView picture, bool upright, bool mirror) {
    // A shared buffer is refused because rows would be overwritten before they are read. Empty
    // views are exempt, as both may hold the same null pointer.
    if (!SameSize(frame, picture) || (!frame.Empty() && frame.data == picture.data)) return -1;
    const int w = frame.width;
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* src = frame.Row(upright ? frame.height - 1 - y : y);
        uint8_t* dst = picture.Row(y);
        if (!mirror) {
            std::memcpy(dst, src, static_cast<size_t>(w) * 3);
            continue;
        }
        // Whole pixels move, so the byte order within each survives: at width 4, x = 0 takes pixel
        // 3.
        for (int x = 0; x < w; ++x) std::memcpy(dst + 3 * x, src + 3 * (w - 1 - x), 3);
    }
    return 0;
}
}  // namespace

int CopyFrameNormal(ConstBgrView frame, BgrView picture) {
    return Copy(frame, picture, true, false);
}
int CopyFrameTopDown(ConstBgrView frame, BgrView picture) {
    return Copy(frame, picture, false, false);
}
int CopyFrameMirror(ConstBgrView frame, BgrView picture) {
    return Copy(frame, picture, true, true);
}
int CopyFrameTopDownMirror(ConstBgrView frame, BgrView picture) {
    return Copy(frame, picture, false, true);
}
