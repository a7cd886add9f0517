#pragma once
// Gray (GrayOf, FrameGray.h) of blue, green, red pixels in 256-bit integer vectors. Include only where
// KV_CPU_X86 is defined (CpuForms.h), and call from functions marked KV_AVX2 for the motion rows'
// family when its form is CpuForm::Avx2.
//
// Gray exactly as GrayOf, in 32-bit lanes. With E = 721 b + 7154 g + 2125 r (the weights times
// 10000) and D = -58 b + 808 g - 125 r (what the double weights add beyond the decimal ones, times
// 10000 x 2^51), the exact sum is E / 10000 + D x 2^-51 / 10000 with |D| < 2^18, so its integer
// part is floor((E - 1) / 10000) when D < 0 and floor(E / 10000) otherwise. Since 2125 = 17 x 125,
// D < 0 is 17 (808 g - 58 b) < 2125 r, which reuses the red product. E < 2^22 is exact in a float,
// and E x 1e-4f truncates to floor(E / 10000) for every such E (the tests check every pixel value).
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/media/BgrLanesAvx2.h"

// Gray of 8 pixels (24 bytes, 28 read) as eight 32-bit lanes.
KV_AVX2 inline __m256i Gray8(const uint8_t* p) {
    const auto [blueGreen, red] = LoadBgrLanes8(p);
    const __m256i redPart = _mm256_madd_epi16(red, _mm256_set1_epi32(2125));
    __m256i e =
        _mm256_add_epi32(_mm256_madd_epi16(blueGreen, _mm256_set1_epi32((7154 << 16) | 721)), redPart);
    const __m256i d17 = _mm256_madd_epi16(blueGreen, _mm256_set1_epi32((13736 << 16) | uint16_t(-986)));
    e = _mm256_add_epi32(e, _mm256_cmpgt_epi32(redPart, d17));  // -1 where D < 0
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(e), _mm256_set1_ps(1e-4f)));
}

// Gray of 32 pixels (96 bytes, 100 read) as 32 bytes in pixel order.
KV_AVX2 inline __m256i Gray32(const uint8_t* p) {
    return PackBytes32(Gray8(p), Gray8(p + 24), Gray8(p + 48), Gray8(p + 72));
}

// A block of 32 pixels reads 4 bytes past its 96; closer to the row's end the pixels are copied into
// a zeroed block first.
constexpr int kGrayBlock = 32;
constexpr int kGrayReadSlack = 2;  // pixels that cover the 4 extra bytes

struct PaddedBgrBlock {
    alignas(32) uint8_t bytes[kGrayBlock * 3 + 16];
    const uint8_t* Fill(const uint8_t* row, int n) {
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, row, static_cast<size_t>(n) * 3);
        return bytes;
    }
};
