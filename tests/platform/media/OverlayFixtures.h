#pragma once
#include <cstdint>
#include <random>

#include "platform/media/Frame.h"
#include "platform/media/PictureOverlay.h"

// A frame of noise: every byte differs from its neighbours, so a row or column out of place shows.
inline Frame NoiseFrame(int w, int h, unsigned seed = 1) {
    Frame f(w, h);
    std::mt19937 random(seed);
    for (uint8_t& b : f.data) b = static_cast<uint8_t>(random());
    return f;
}

// A caption-like overlay of solid, translucent and clear pixels: the top and bottom rows drawn
// edge to edge, rows drawn on one edge alone, others within, and every third row left clear.
inline PictureOverlay NoiseOverlay(int w, int h, unsigned seed = 2) {
    PictureOverlay overlay;
    overlay.Reset(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        const bool edge = y == 0 || y == h - 1;
        if (!edge && y % 3 == 1) continue;
        int first = 0, end = w;
        if (!edge && y % 3 == 0)
            first = static_cast<int>(random() % static_cast<unsigned>(w));  // to the right edge
        if (!edge && y % 3 == 2)
            end = 1 + static_cast<int>(random() % static_cast<unsigned>(w));  // from the left
        for (int x = first; x < end; ++x) {
            // The first and last drawn pixels are never clear, so the spans reach the edges asked for.
            const uint32_t pick = x == first || x == end - 1 ? 1 + random() % 2 : random() % 3;
            const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : 1 + random() % 254;
            auto channel = [&] { return static_cast<uint32_t>(random() % (alpha + 1)); };  // premultiplied
            overlay.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                alpha << 24 | channel() << 16 | channel() << 8 | channel();
        }
    }
    overlay.FindSpans();
    return overlay;
}

// `frame` with `overlay` drawn on it, as a painter draws a caption on a copy of the picture.
inline Frame DrawnOn(Frame frame, const PictureOverlay& overlay) {
    for (int y = 0; y < overlay.height && y < frame.height; ++y)
        overlay.LayOverRow(y, frame.TopRow(y), 3, frame.width);
    return frame;
}
