#pragma once
// Frames for the motion tests: plain colours, rectangles, seeded noise, and the motion level worked
// out the long way, one step after the other as the algorithm is stated.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/media/Frame.h"

inline void FillRect(Frame& f, int x0, int y0, int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    for (int y = std::max(0, y0); y < std::min(f.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(f.width, x0 + w); ++x) {
            uint8_t* p = f.StoredRow(y) + 3 * x;
            p[0] = b, p[1] = g, p[2] = r;
        }
}

inline Frame GrayFrame(int w, int h, uint8_t v) {
    Frame f(w, h);
    FillRect(f, 0, 0, w, h, v, v, v);
    return f;
}

inline Frame NoiseFrame(int w, int h, uint32_t seed) {
    Frame f(w, h);
    std::mt19937 rng(seed);
    for (auto& byte : f.data) byte = static_cast<uint8_t>(rng());
    return f;
}

// Gray straight from its definition: the double weights, the sum in extended precision, truncated.
inline int GrayByDefinition(int b, int g, int r) {
    const long double sum = 0.0721 * static_cast<long double>(b) + 0.7154 * static_cast<long double>(g) +
                            0.2125 * static_cast<long double>(r);
    return static_cast<int>(sum);
}

// Number of pixels that changed by more than 14 in gray and keep every neighbour inside the picture
// changed too.
inline int64_t ChangedAfterErosionByDefinition(const Frame& latest, const Frame& previous) {
    const int w = latest.width, h = latest.height;
    std::vector<int> changed(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* f = latest.StoredRow(y) + 3 * x;
            const uint8_t* p = previous.StoredRow(y) + 3 * x;
            const int d = GrayByDefinition(f[0], f[1], f[2]) - GrayByDefinition(p[0], p[1], p[2]);
            changed[static_cast<size_t>(y) * w + x] = (d < 0 ? -d : d) >= 15 ? 255 : 0;
        }
    int64_t n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int lowest = 255;
            for (int j = y - 1; j <= y + 1; ++j)
                for (int i = x - 1; i <= x + 1; ++i)
                    if (i >= 0 && j >= 0 && i < w && j < h)
                        lowest = std::min(lowest, changed[static_cast<size_t>(j) * w + i]);
            n += lowest >> 7;
        }
    return n;
}

inline double LevelByDefinition(const Frame& latest, const Frame& previous) {
    const int64_t n = ChangedAfterErosionByDefinition(latest, previous);
    if (n == 0) return 0.0;
    return static_cast<double>(static_cast<long double>(n) * 100.0f /
                               (static_cast<long double>(latest.width) * latest.height));
}
