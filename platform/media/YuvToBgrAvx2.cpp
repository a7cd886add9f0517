// The row conversion of YuvToBgr.h with 256-bit integer vectors, chosen at run time on processors
// that have them: 32 pixels a step in 16-bit lanes, the same sums as the plain form. The grays are
// made from each step's channels before they are interleaved, so no pixel is read back.
#include "platform/media/CpuForms.h"
#include "platform/media/FrameGray.h"
#include "platform/media/YuvToBgr.h"

#ifdef KV_CPU_X86

#include "platform/media/GrayLanesAvx2.h"
#include "platform/media/YuvToBgrMath.h"

namespace {
using namespace yuvtobgr;

struct Weights16 {
    __m256i black, luma, half, blueU, greenU, greenV, redV;
};

// Byte shuffles that spread 16 blue, green, red bytes (one 128-bit half of each) over 48 bytes of
// pixels: kSpread[k][c] puts channel c's bytes into the k-th 16 of them, zeros elsewhere.
struct SpreadMasks {
    alignas(32) int8_t bytes[3][3][32];
};
constexpr SpreadMasks MakeSpreadMasks() {
    SpreadMasks m{};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 32; ++i) {
                const int at = 16 * k + i % 16;
                m.bytes[k][c][i] = static_cast<int8_t>(at % 3 == c ? at / 3 : -1);
            }
    return m;
}
constexpr SpreadMasks kSpread = MakeSpreadMasks();

KV_AVX2 inline __m256i SpreadMask(int k, int c) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpread.bytes[k][c]));
}

KV_AVX2 inline __m256i Spread(__m256i b, __m256i g, __m256i r, int k) {
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(b, SpreadMask(k, 0)), _mm256_shuffle_epi8(g, SpreadMask(k, 1))),
        _mm256_shuffle_epi8(r, SpreadMask(k, 2)));
}

// Luma of 16 pixels in 16-bit lanes, weighted, in 2^-6 steps with the rounding half.
KV_AVX2 inline __m256i LumaTerm(__m256i samples, const Weights16& w) {
    const __m256i from = _mm256_slli_epi16(_mm256_sub_epi16(samples, w.black), kLumaShift);
    return _mm256_add_epi16(_mm256_mulhrs_epi16(from, w.luma), w.half);
}

// 16 channel bytes of [pixels 0..7 | 16..23] (`lo`) and [8..15 | 24..31] (`hi`) sums, in pixel order.
KV_AVX2 inline __m256i ChannelBytes(__m256i lumaLo, __m256i lumaHi, __m256i chroma) {
    // chroma holds samples [0..7 | 8..15]; doubled, they line up with the luma halves.
    const __m256i lo = _mm256_adds_epi16(lumaLo, _mm256_unpacklo_epi16(chroma, chroma));
    const __m256i hi = _mm256_adds_epi16(lumaHi, _mm256_unpackhi_epi16(chroma, chroma));
    return _mm256_packus_epi16(_mm256_srai_epi16(lo, kFraction), _mm256_srai_epi16(hi, kFraction));
}

KV_AVX2 inline __m256i Chroma16(const uint8_t* c) {
    const __m256i samples = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
    return _mm256_slli_epi16(_mm256_sub_epi16(samples, _mm256_set1_epi16(128)), kChromaShift);
}

constexpr int kBlock = 32;

// 32 pixels: 32 luma, 16 chroma samples of each plane, 96 bytes out, and 32 grays when kGrays.
template <bool kGrays>
KV_AVX2 inline void Block32(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* bgr, uint8_t* gray,
                            const Weights16& w) {
    const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m256i zero = _mm256_setzero_si256();
    // Pixels [0..7 | 16..23] and [8..15 | 24..31], so that packing them back gives pixel order.
    const __m256i lumaLo = LumaTerm(_mm256_unpacklo_epi8(luma, zero), w);
    const __m256i lumaHi = LumaTerm(_mm256_unpackhi_epi8(luma, zero), w);
    const __m256i cu = Chroma16(u), cv = Chroma16(v);
    const __m256i blue = ChannelBytes(lumaLo, lumaHi, _mm256_mulhrs_epi16(cu, w.blueU));
    const __m256i green =
        ChannelBytes(lumaLo, lumaHi,
                     _mm256_add_epi16(_mm256_mulhrs_epi16(cu, w.greenU), _mm256_mulhrs_epi16(cv, w.greenV)));
    const __m256i red = ChannelBytes(lumaLo, lumaHi, _mm256_mulhrs_epi16(cv, w.redV));
    if constexpr (kGrays)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gray), Gray32OfChannels(blue, green, red));
    // Each holds bytes [16k, 16k + 16) of pixels 0..15 in its low half, of pixels 16..31 in its high.
    const __m256i o0 = Spread(blue, green, red, 0), o1 = Spread(blue, green, red, 1),
                  o2 = Spread(blue, green, red, 2);
    auto* out = reinterpret_cast<__m256i*>(bgr);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(o0, o1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(o2, o0, 0x30));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(o1, o2, 0x31));
}

template <bool kGrays>
KV_AVX2 void RowOf(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* bgr, uint8_t* gray,
                   int width, const YuvWeights& weights) {
    const Weights16 w{_mm256_set1_epi16(static_cast<int16_t>(weights.black)),
                      _mm256_set1_epi16(static_cast<int16_t>(weights.luma)),
                      _mm256_set1_epi16(kHalf),
                      _mm256_set1_epi16(static_cast<int16_t>(weights.blueU)),
                      _mm256_set1_epi16(static_cast<int16_t>(weights.greenU)),
                      _mm256_set1_epi16(static_cast<int16_t>(weights.greenV)),
                      _mm256_set1_epi16(static_cast<int16_t>(weights.redV))};
    int x = 0;
    for (; x + kBlock <= width; x += kBlock)
        Block32<kGrays>(y + x, u + x / 2, v + x / 2, bgr + 3 * x, kGrays ? gray + x : nullptr, w);
    YuvToBgrTail(y, u, v, bgr, x, width, weights);
    if constexpr (kGrays)
        if (x < width) FastestGrayRowForm().row(bgr + 3 * x, gray + x, width - x);
}

KV_AVX2 void RowAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* bgr, uint8_t* gray,
                     int width, const YuvWeights& weights) {
    if (gray)
        RowOf<true>(y, u, v, bgr, gray, width, weights);
    else
        RowOf<false>(y, u, v, bgr, nullptr, width, weights);
}

// 32 pixels of Y0 U Y1 V pairs (64 bytes) as 32 luma, 16 u and 16 v samples.
KV_AVX2 void SplitYuyv32(const uint8_t* pairs, uint8_t* y, uint8_t* u, uint8_t* v) {
    // Per 128-bit half (four pairs): the four pairs' Y, then their U, then their V.
    const __m256i gather = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 5, 9, 13, 3, 7, 11, 15,  //
                                            0, 2, 4, 6, 8, 10, 12, 14, 1, 5, 9, 13, 3, 7, 11, 15);
    const __m256i a =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs)), gather);
    const __m256i b =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 32)), gather);
    // Luma of pixels [0..7 16..23 | 8..15 24..31]; chroma as 4-sample lanes [u0 v0 u2 v2 | u1 v1 u3 v3].
    const __m256i luma = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8);
    const __m256i chroma =
        _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(a, b), _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y), luma);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_castsi256_si128(chroma));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm256_extracti128_si256(chroma, 1));
}

KV_AVX2 void SplitYuyvAvx2(const uint8_t* pairs, uint8_t* y, uint8_t* u, uint8_t* v, int width) {
    int x = 0;
    for (; x + kBlock <= width; x += kBlock) SplitYuyv32(pairs + 2 * x, y + x, u + x / 2, v + x / 2);
    SplitYuyvTail(pairs, y, u, v, x, width);
}

const YuvToBgrKernel kAvx2{"avx2", RowAvx2, SplitYuyvAvx2};
}  // namespace

const YuvToBgrKernel* Avx2YuvToBgrKernel() {
    return &kAvx2;
}

#else

const YuvToBgrKernel* Avx2YuvToBgrKernel() {
    return nullptr;
}

#endif
