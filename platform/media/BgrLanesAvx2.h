#pragma once
// Blue, green, red pixels in 256-bit integer vectors, for the row loops that weigh their channels
// (gray, YUV). Include only where KV_CPU_X86 is defined (CpuForms.h), and call from functions marked
// KV_AVX2 for a family whose form is CpuForm::Avx2.
#include <immintrin.h>

#include <cstdint>

#include "platform/media/CpuForms.h"

// Eight pixels, per 128-bit half four: (blue, green) as 16-bit pairs and red as a 32-bit lane, so
// that one multiply-add of each gives a weighted sum per pixel.
struct BgrLanes8 {
    __m256i blueGreen, red;
};

// The eight pixels at p (24 bytes, 28 read).
KV_AVX2 inline BgrLanes8 LoadBgrLanes8(const uint8_t* p) {
    const __m256i v =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12), reinterpret_cast<const __m128i*>(p));
    const __m256i toBlueGreen = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1,  //
                                                 0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
    const __m256i toRed = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1,  //
                                           2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    return {_mm256_shuffle_epi8(v, toBlueGreen), _mm256_shuffle_epi8(v, toRed)};
}

// (blue, green) pair weights as one 32-bit lane for _mm256_madd_epi16.
inline int PairWeights(int blue, int green) {
    return static_cast<int>((static_cast<uint32_t>(green) << 16) | static_cast<uint16_t>(blue));
}

// Four sets of eight 32-bit lanes in 0..255, each in the pixel order LoadBgrLanes8 gives, as 32
// bytes in pixel order: a's eight, then b's, c's and d's.
KV_AVX2 inline __m256i PackBytes32(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i ab = _mm256_packus_epi32(a, b);
    const __m256i cd = _mm256_packus_epi32(c, d);
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd),
                                       _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}
