// The row-pair conversion of BgrToYuv420.h with 256-bit integer vectors, chosen at run time on
// processors that have them: 32 pixels of each row a step, the same sums as the plain form.
#include "platform/media/BgrToYuv420.h"
#include "platform/media/CpuForms.h"

#ifdef KV_CPU_X86
#include <cstring>

#include "platform/media/BgrLanesAvx2.h"
#include "platform/media/BgrToYuv420Math.h"

namespace {
using namespace yuv420;
using Pixels8 = BgrLanes8;

// blue x b + green x g + red x r per pixel, 32-bit.
KV_AVX2 inline __m256i Weighted(const Pixels8& p, int b, int g, int r) {
    return _mm256_add_epi32(_mm256_madd_epi16(p.blueGreen, _mm256_set1_epi32(PairWeights(b, g))),
                            _mm256_madd_epi16(p.red, _mm256_set1_epi32(PairWeights(r, 0))));
}

KV_AVX2 inline __m256i Luma8(const Pixels8& p) {
    return _mm256_srai_epi32(_mm256_add_epi32(Weighted(p, kBy, kGy, kRy), _mm256_set1_epi32(kLumaRound)),
                             kShift);
}

// Chroma of eight blocks from both rows' pixels added, 16 pixels in x and y: adjacent pixels added
// too, then weighted once a block, as 32-bit lanes in the order [c0 c1 c4 c5 | c2 c3 c6 c7]. (Blue,
// green) pairs add as 32-bit lanes, as no sum passes 16 bits.
KV_AVX2 inline __m256i Chroma8(const Pixels8& x, const Pixels8& y, int b, int g, int r) {
    const Pixels8 pairs{_mm256_hadd_epi32(x.blueGreen, y.blueGreen), _mm256_hadd_epi32(x.red, y.red)};
    return _mm256_srai_epi32(_mm256_add_epi32(Weighted(pairs, b, g, r), _mm256_set1_epi32(kChromaRound)),
                             kShift + 2);
}

// Chroma of 16 blocks from both rows' pixels added (sums[0..3], eight pixels each), as 16 bytes.
KV_AVX2 inline __m128i Chroma16(const Pixels8 sums[4], int b, int g, int r) {
    const __m256i lo = Chroma8(sums[0], sums[1], b, g, r);
    const __m256i hi = Chroma8(sums[2], sums[3], b, g, r);
    const __m256i words = _mm256_packs_epi32(lo, hi);  // [c0 c1 c4 c5 c8 c9 c12 c13 | c2 c3 c6 c7 c10 ..]
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m128i mixed =
        _mm_unpacklo_epi64(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    return _mm_shuffle_epi8(mixed, _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
}

constexpr int kBlock = 32;
constexpr int kReadSlack = 2;  // pixels that cover the 4 bytes read past a block

// 32 pixels of each row: their luma to y0 and y1, the 16 blocks' chroma to u and v.
KV_AVX2 inline void Block32(const uint8_t* bgr0, const uint8_t* bgr1, uint8_t* y0, uint8_t* y1, uint8_t* u,
                            uint8_t* v) {
    __m256i luma0[4], luma1[4];
    Pixels8 sums[4];
    for (int i = 0; i < 4; ++i) {
        const Pixels8 a = LoadBgrLanes8(bgr0 + 24 * i);
        const Pixels8 b = LoadBgrLanes8(bgr1 + 24 * i);
        luma0[i] = Luma8(a);
        luma1[i] = Luma8(b);
        sums[i] = {_mm256_add_epi16(a.blueGreen, b.blueGreen), _mm256_add_epi32(a.red, b.red)};
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y0), PackBytes32(luma0[0], luma0[1], luma0[2], luma0[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y1), PackBytes32(luma1[0], luma1[1], luma1[2], luma1[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u), Chroma16(sums, kBu, kGu, kRu));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v), Chroma16(sums, kBv, kGv, kRv));
}

// The last n (< kBlock + kReadSlack) pixels of a row, copied where the block may read past them; an
// odd last pixel is repeated, as its block takes it twice.
struct PaddedRow {
    alignas(32) uint8_t bytes[3 * (2 * kBlock) + 16] = {};
    const uint8_t* Fill(const uint8_t* row, int n) {
        std::memcpy(bytes, row, static_cast<size_t>(n) * 3);
        if (n % 2 != 0) std::memcpy(bytes + 3 * n, row + 3 * (n - 1), 3);
        return bytes;
    }
};

KV_AVX2 void RowPairAvx2(const uint8_t* bgr0, const uint8_t* bgr1, uint8_t* y0, uint8_t* y1, uint8_t* u,
                         uint8_t* v, int width) {
    int x = 0;
    for (; x + kBlock + kReadSlack <= width; x += kBlock)
        Block32(bgr0 + 3 * x, bgr1 + 3 * x, y0 + x, y1 + x, u + x / 2, v + x / 2);
    for (; x < width; x += kBlock) {
        const int n = width - x < kBlock ? width - x : kBlock;
        PaddedRow a, b;
        alignas(32) uint8_t l0[kBlock], l1[kBlock], cu[kBlock / 2], cv[kBlock / 2];
        Block32(a.Fill(bgr0 + 3 * x, n), b.Fill(bgr1 + 3 * x, n), l0, l1, cu, cv);
        std::memcpy(y0 + x, l0, static_cast<size_t>(n));
        if (y1 != y0) std::memcpy(y1 + x, l1, static_cast<size_t>(n));
        std::memcpy(u + x / 2, cu, static_cast<size_t>(n + 1) / 2);
        std::memcpy(v + x / 2, cv, static_cast<size_t>(n + 1) / 2);
    }
}

const Yuv420Kernel kAvx2{"avx2", RowPairAvx2};
}  // namespace

const Yuv420Kernel* Avx2Yuv420Kernel() {
    return &kAvx2;
}

#else

const Yuv420Kernel* Avx2Yuv420Kernel() {
    return nullptr;
}

#endif
