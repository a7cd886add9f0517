// The row kernels with 256-bit integer vectors, chosen at run time on processors that have them.
//
// Gray exactly as GrayOf, in 32-bit lanes. With E = 721 b + 7154 g + 2125 r (the weights times
// 10000) and D = -58 b + 808 g - 125 r (what the double weights add beyond the decimal ones, times
// 10000 x 2^51), the exact sum is E / 10000 + D x 2^-51 / 10000 with |D| < 2^18, so its integer
// part is floor((E - 1) / 10000) when D < 0 and floor(E / 10000) otherwise. Since 2125 = 17 x 125,
// D < 0 is 17 (808 g - 58 b) < 2125 r, which reuses the red product. E < 2^22 is exact in a float,
// and E x 1e-4f truncates to floor(E / 10000) for every such E (the tests check every pixel value).
#include "engine/motion/RowKernels.h"
#include "platform/media/CpuForms.h"

#ifdef KV_CPU_X86
#include <cstring>

#include "platform/media/BgrLanesAvx2.h"

namespace {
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
constexpr int kBlock = 32;
constexpr int kReadSlack = 2;  // pixels that cover the 4 extra bytes

struct PaddedBlock {
    alignas(32) uint8_t bytes[kBlock * 3 + 16];
    const uint8_t* Fill(const uint8_t* row, int n) {
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, row, static_cast<size_t>(n) * 3);
        return bytes;
    }
};

KV_AVX2 void GrayRowAvx2(const uint8_t* bgr, uint8_t* gray, int width) {
    int x = 0;
    for (; x + kBlock + kReadSlack <= width; x += kBlock)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gray + x), Gray32(bgr + 3 * x));
    for (; x < width; x += kBlock) {
        const int n = width - x < kBlock ? width - x : kBlock;
        PaddedBlock in;
        alignas(32) uint8_t out[kBlock];
        _mm256_store_si256(reinterpret_cast<__m256i*>(out), Gray32(in.Fill(bgr + 3 * x, n)));
        std::memcpy(gray + x, out, static_cast<size_t>(n));
    }
}

// Bit i := |ga_i - gb_i| >= 15 for 32 grays.
KV_AVX2 inline uint32_t ChangeBits32(__m256i ga, __m256i gb) {
    const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(ga, gb), _mm256_subs_epu8(gb, ga));
    const __m256i changed = _mm256_cmpeq_epi8(_mm256_max_epu8(diff, _mm256_set1_epi8(15)), diff);
    return static_cast<uint32_t>(_mm256_movemask_epi8(changed));
}

KV_AVX2 void ChangeRowAvx2(const uint8_t* a, const uint8_t* b, uint64_t* bits, int width) {
    const int words = (width + 63) / 64;
    std::memset(bits, 0, static_cast<size_t>(words) * sizeof(uint64_t));
    int x = 0;
    for (; x + kBlock + kReadSlack <= width; x += kBlock)
        bits[x / 64] |= uint64_t{ChangeBits32(Gray32(a + 3 * x), Gray32(b + 3 * x))} << (x % 64);
    for (; x < width; x += kBlock) {
        const int n = width - x < kBlock ? width - x : kBlock;
        PaddedBlock pa, pb;  // zero pixels on both sides: no change past n
        bits[x / 64] |= uint64_t{ChangeBits32(Gray32(pa.Fill(a + 3 * x, n)), Gray32(pb.Fill(b + 3 * x, n)))}
                        << (x % 64);
    }
    if (width % 64 != 0) bits[words - 1] |= ~uint64_t{0} << (width % 64);
}

KV_AVX2 void ChangeRowGrayAvx2(const uint8_t* a, const uint8_t* grayB, uint8_t* grayA, uint64_t* bits,
                               int width) {
    const int words = (width + 63) / 64;
    std::memset(bits, 0, static_cast<size_t>(words) * sizeof(uint64_t));
    int x = 0;
    for (; x + kBlock + kReadSlack <= width; x += kBlock) {
        const __m256i ga = Gray32(a + 3 * x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(grayA + x), ga);
        const __m256i gb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grayB + x));
        bits[x / 64] |= uint64_t{ChangeBits32(ga, gb)} << (x % 64);
    }
    for (; x < width; x += kBlock) {
        const int n = width - x < kBlock ? width - x : kBlock;
        PaddedBlock pa;
        alignas(32) uint8_t ga[kBlock] = {}, gb[kBlock] = {};  // zero on both sides: no change past n
        std::memcpy(gb, grayB + x, static_cast<size_t>(n));
        const __m256i g = Gray32(pa.Fill(a + 3 * x, n));
        _mm256_store_si256(reinterpret_cast<__m256i*>(ga), g);
        std::memcpy(grayA + x, ga, static_cast<size_t>(n));
        bits[x / 64] |= uint64_t{ChangeBits32(g, _mm256_load_si256(reinterpret_cast<const __m256i*>(gb)))}
                        << (x % 64);
    }
    if (width % 64 != 0) bits[words - 1] |= ~uint64_t{0} << (width % 64);
}

const RowKernels kAvx2{"avx2", GrayRowAvx2, ChangeRowAvx2, ChangeRowGrayAvx2};
}  // namespace

const RowKernels* Avx2RowKernels() {
    return &kAvx2;
}

#else

const RowKernels* Avx2RowKernels() {
    return nullptr;
}

#endif
