#pragma once
#include <algorithm>
#include <cstdint>

// The fixed-point sums of YuvToBgr.h, shared by its plain and wide forms so that both give the same
// bytes: each product is a 16-bit sample times a 16-bit weight, rounded as a vector multiply-high with
// rounding does ((a x b + 2^14) >> 15), and the sums are in 1/64 steps of the output.
namespace yuvtobgr {
constexpr int kLumaShift = 7;    // (Y - black) << 7 fits 16 bits; the luma weight is in 2^-14 steps
constexpr int kChromaShift = 8;  // (C - 128) << 8 fits 16 bits; chroma weights are in 2^-13 steps
constexpr int kFraction = 6;     // so every product comes out in 2^-6 steps
constexpr int kHalf = 1 << (kFraction - 1);

// Weights of one range: blue = luma + blueU u, green = luma + greenU u + greenV v, red = luma + redV v.
struct YuvWeights {
    int black, luma, blueU, greenU, greenV, redV;
};
constexpr int Fixed(double v, int bits) {
    return static_cast<int>(v * (1 << bits) + (v < 0 ? -0.5 : 0.5));
}
// BT.601 (Kr 0.299, Kb 0.114); studio range stretches luma 16..235 and chroma 16..240 to full scale.
constexpr YuvWeights Bt601(bool fullRange) {
    const double y = fullRange ? 1.0 : 255.0 / 219, c = fullRange ? 1.0 : 255.0 / 224;
    return {fullRange ? 0 : 16,       Fixed(y, 14),        Fixed(1.772 * c, 13), Fixed(-0.344136 * c, 13),
            Fixed(-0.714136 * c, 13), Fixed(1.402 * c, 13)};
}
constexpr YuvWeights kStudio = Bt601(false), kFull = Bt601(true);

inline int MulRound(int a, int b) {
    return (a * b + (1 << 14)) >> 15;
}
// A sum in 2^-6 steps (the rounding half already in) as a byte, clamped.
inline uint8_t ToByte(int sum) {
    const int v = sum >> kFraction;
    return static_cast<uint8_t>(std::min(std::max(v, 0), 255));
}
}  // namespace yuvtobgr

// The plain conversion of pixels [x, width) of a row (x even), as YuvToBgrKernel::row.
inline void YuvToBgrTail(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* bgr, int x, int width,
                         const yuvtobgr::YuvWeights& weights) {
    using namespace yuvtobgr;
    const YuvWeights w = weights;  // a copy the stores cannot alias
    for (; x < width; x += 2) {
        const int cu = (u[x / 2] - 128) << kChromaShift, cv = (v[x / 2] - 128) << kChromaShift;
        const int blue = MulRound(cu, w.blueU), green = MulRound(cu, w.greenU) + MulRound(cv, w.greenV),
                  red = MulRound(cv, w.redV);
        const int pixels = width - x < 2 ? 1 : 2;
        for (int i = 0; i < pixels; ++i) {
            const int luma = MulRound((y[x + i] - w.black) << kLumaShift, w.luma) + kHalf;
            uint8_t* p = bgr + 3 * (x + i);
            p[0] = ToByte(luma + blue);
            p[1] = ToByte(luma + green);
            p[2] = ToByte(luma + red);
        }
    }
}

// Pixels [x, width) (x even) of a row of Y0 U Y1 V pixel pairs as rows of their samples.
inline void SplitYuyvTail(const uint8_t* pairs, uint8_t* y, uint8_t* u, uint8_t* v, int x, int width) {
    for (; x + 1 < width; x += 2) {
        const uint8_t* pair = pairs + 2 * x;
        y[x] = pair[0];
        u[x / 2] = pair[1];
        y[x + 1] = pair[2];
        v[x / 2] = pair[3];
    }
    if (x < width) {
        y[x] = pairs[2 * x];
        u[x / 2] = pairs[2 * x + 1];
        v[x / 2] = pairs[2 * x + 3];
    }
}
