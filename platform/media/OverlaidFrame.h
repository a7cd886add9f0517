#pragma once
#include <cstdint>

struct PictureOverlay;

// A picture handed to a compressor: width x height x 3 bytes, blue-green-red, the bottom row first,
// rows packed, and what is to be laid over it as it is compressed (null: nothing), so one shared
// captured frame serves however many files without a copy of its own. Neither may change until
// the compressor is done with them.
struct OverlaidFrame {
    // Implicit: a plain frame is one with nothing over it.
    OverlaidFrame(const uint8_t* p = nullptr, const PictureOverlay* o = nullptr) : pixels(p), overlay(o) {}
    const uint8_t* pixels;
    const PictureOverlay* overlay;
};
