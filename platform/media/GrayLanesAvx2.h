#pragma once
// Gray (GrayOf, FrameGray.h) of blue, green, red pixels in 256-bit integer vectors. Include only where
// KV_CPU_X86 is defined (CpuForms.h), and call from functions marked KV_AVX2 for a family whose form
// is CpuForm::Avx2 (the motion rows', or the YUV conversion's where it makes grays with its colours).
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

// Gray of eight pixels as eight 32-bit lanes, in their order.
KV_AVX2 inline __m256i GrayOfLanes(const BgrLanes8& pixels) {
    const __m256i redPart = _mm256_madd_epi16(pixels.red, _mm256_set1_epi32(2125));
    __m256i e =
        _mm256_add_epi32(_mm256_madd_epi16(pixels.blueGreen, _mm256_set1_epi32((7154 << 16) | 721)), redPart);
    const __m256i d17 =
        _mm256_madd_epi16(pixels.blueGreen, _mm256_set1_epi32((13736 << 16) | uint16_t(-986)));
    e = _mm256_add_epi32(e, _mm256_cmpgt_epi32(redPart, d17));  // -1 where D < 0
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(e), _mm256_set1_ps(1e-4f)));
}

// Gray of 8 pixels (24 bytes, 28 read) as eight 32-bit lanes.
KV_AVX2 inline __m256i Gray8(const uint8_t* p) {
    return GrayOfLanes(LoadBgrLanes8(p));
}

// Gray of 32 pixels (96 bytes, 100 read) as 32 bytes in pixel order.
KV_AVX2 inline __m256i Gray32(const uint8_t* p) {
    return PackBytes32(Gray8(p), Gray8(p + 24), Gray8(p + 48), Gray8(p + 72));
}

// Gray of 32 pixels given as their blue, green and red bytes, each channel's 32 in pixel order (as a
// conversion has them before it interleaves them), as 32 bytes in pixel order.
KV_AVX2 inline __m256i Gray32OfChannels(__m256i blue, __m256i green, __m256i red) {
    const __m256i zero = _mm256_setzero_si256();
    // Pixels [0..7 | 16..23] and [8..15 | 24..31]: blue, green byte pairs and red words.
    const __m256i pairsLo = _mm256_unpacklo_epi8(blue, green), pairsHi = _mm256_unpackhi_epi8(blue, green);
    const __m256i redLo = _mm256_unpacklo_epi8(red, zero), redHi = _mm256_unpackhi_epi8(red, zero);
    // Pixels [0..3 | 16..19], [4..7 | 20..23], [8..11 | 24..27] and [12..15 | 28..31].
    const __m256i g0 = GrayOfLanes({_mm256_unpacklo_epi8(pairsLo, zero), _mm256_unpacklo_epi16(redLo, zero)});
    const __m256i g1 = GrayOfLanes({_mm256_unpackhi_epi8(pairsLo, zero), _mm256_unpackhi_epi16(redLo, zero)});
    const __m256i g2 = GrayOfLanes({_mm256_unpacklo_epi8(pairsHi, zero), _mm256_unpacklo_epi16(redHi, zero)});
    const __m256i g3 = GrayOfLanes({_mm256_unpackhi_epi8(pairsHi, zero), _mm256_unpackhi_epi16(redHi, zero)});
    // Packed within each half, they come back in pixel order.
    return _mm256_packus_epi16(_mm256_packus_epi32(g0, g1), _mm256_packus_epi32(g2, g3));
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
