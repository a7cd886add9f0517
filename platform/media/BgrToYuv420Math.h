#pragma once
#include <cstdint>

// The fixed-point sums of BgrToYuv420.h, shared by its plain and wide forms: BT.601 weights times
// 219 / 255 (luma) and 224 / 255 (chroma), times 2^15, each row's weights adding up to 0 for chroma.
namespace yuv420 {
constexpr int kShift = 15;
constexpr int kBy = 3208, kGy = 16519, kRy = 8414;
constexpr int kBu = 14392, kGu = -9535, kRu = -4857;
constexpr int kBv = -2340, kGv = -12052, kRv = 14392;
constexpr int kLumaRound = (16 << kShift) + (1 << (kShift - 1));
// Chroma of four pixels' sum: shifted two more, and centred on 128.
constexpr int kChromaRound = (128 << (kShift + 2)) + (1 << (kShift + 1));

inline uint8_t Luma(const uint8_t* p) {
    return static_cast<uint8_t>((kBy * p[0] + kGy * p[1] + kRy * p[2] + kLumaRound) >> kShift);
}
inline uint8_t Chroma(int sum) {
    const int c = sum >> (kShift + 2);
    return static_cast<uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c);
}
}  // namespace yuv420

// The plain conversion of pixels [x, width) of a row pair (x even), as Yuv420Kernel::rowPair.
inline void Yuv420Tail(const uint8_t* bgr0, const uint8_t* bgr1, uint8_t* y0, uint8_t* y1, uint8_t* u,
                       uint8_t* v, int x, int width) {
    using namespace yuv420;
    for (; x < width; x += 2) {
        const int right = x + 1 < width ? x + 1 : x;
        const uint8_t* p[4] = {bgr0 + 3 * x, bgr0 + 3 * right, bgr1 + 3 * x, bgr1 + 3 * right};
        y0[x] = Luma(p[0]);
        if (right != x) y0[right] = Luma(p[1]);
        y1[x] = Luma(p[2]);
        if (right != x) y1[right] = Luma(p[3]);
        int b = 0, g = 0, r = 0;
        for (const uint8_t* q : p) b += q[0], g += q[1], r += q[2];
        u[x / 2] = Chroma(kBu * b + kGu * g + kRu * r + kChromaRound);
        v[x / 2] = Chroma(kBv * b + kGv * g + kRv * r + kChromaRound);
    }
}
