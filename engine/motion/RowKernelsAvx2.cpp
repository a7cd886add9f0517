// The row kernels with 256-bit integer vectors, chosen at run time on processors that have them. The
// grays are those of GrayLanesAvx2.h.
#include "engine/motion/RowKernels.h"
#include "platform/media/CpuForms.h"

#ifdef KV_CPU_X86
#include <cstring>

#include "platform/media/GrayLanesAvx2.h"

namespace {
// Bit i := |ga_i - gb_i| >= 15 for 32 grays.
KV_AVX2 inline uint32_t ChangeBits32(__m256i ga, __m256i gb) {
    // Saturating subtraction gives zero where it would go negative, so one of the two differences
    // is zero and the OR is the absolute difference. For grays 20 and 50 it is 0 | 30 = 30.
    const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(ga, gb), _mm256_subs_epu8(gb, ga));
    // AVX2 has no unsigned byte comparison for "at least", so a lane counts as changed when the
    // larger of it and 15 is itself: 15 gives 15 and matches, 14 gives 15 and does not.
    const __m256i changed = _mm256_cmpeq_epi8(_mm256_max_epu8(diff, _mm256_set1_epi8(15)), diff);
    // Lane 31 lands in the sign bit of the int result. The cast keeps it from spreading into the
    // upper half when callers widen the value to 64 bits.
    return static_cast<uint32_t>(_mm256_movemask_epi8(changed));
}

KV_AVX2 void ChangeRowAvx2(const uint8_t* a, const uint8_t* b, uint64_t* bits, int width) {
    const int words = (width + 63) / 64;
    // Blocks are ORed into their words below, so the words must start at zero.
    std::memset(bits, 0, static_cast<size_t>(words) * sizeof(uint64_t));
    int x = 0;
    // Stops while kGrayReadSlack pixels of the row still lie beyond the block; the rest goes
    // through padded copies. As x moves in steps of 32, the shift is 0 or 32 and no block
    // straddles two words.
    for (; x + kGrayBlock + kGrayReadSlack <= width; x += kGrayBlock)
        bits[x / 64] |= uint64_t{ChangeBits32(Gray32(a + 3 * x), Gray32(b + 3 * x))} << (x % 64);
    // Because of the slack, a full block may be left over here, and n is then kGrayBlock.
    for (; x < width; x += kGrayBlock) {
        const int n = width - x < kGrayBlock ? width - x : kGrayBlock;
        PaddedBgrBlock pa, pb;  // zero pixels on both sides: no change past n
        bits[x / 64] |= uint64_t{ChangeBits32(Gray32(pa.Fill(a + 3 * x, n)), Gray32(pb.Fill(b + 3 * x, n)))}
                        << (x % 64);
    }
    // For width 70 this sets bits 6 to 63 of word 1. The test matters: at a multiple of 64 the
    // shift would be 0 and wipe out real results, and at width 0 there is no last word.
    if (width % 64 != 0) bits[words - 1] |= ~uint64_t{0} << (width % 64);
}

KV_AVX2 void ChangeRowGrayAvx2(const uint8_t* a, const uint8_t* grayB, uint8_t* grayA, uint64_t* bits,
                               int width) {
    const int words = (width + 63) / 64;
    std::memset(bits, 0, static_cast<size_t>(words) * sizeof(uint64_t));
    int x = 0;
    for (; x + kGrayBlock + kGrayReadSlack <= width; x += kGrayBlock) {
        const __m256i ga = Gray32(a + 3 * x);
        // Stored before grayB is loaded, so the two gray buffers must not overlap: with one buffer
        // for both, the row would be compared with itself.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(grayA + x), ga);
        const __m256i gb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grayB + x));
        bits[x / 64] |= uint64_t{ChangeBits32(ga, gb)} << (x % 64);
    }
    for (; x < width; x += kGrayBlock) {
        const int n = width - x < kGrayBlock ? width - x : kGrayBlock;
        PaddedBgrBlock pa;
        alignas(32) uint8_t ga[kGrayBlock] = {}, gb[kGrayBlock] = {};  // zero on both sides: no change past n
        std::memcpy(gb, grayB + x, static_cast<size_t>(n));
        const __m256i g = Gray32(pa.Fill(a + 3 * x, n));
        _mm256_store_si256(reinterpret_cast<__m256i*>(ga), g);
        // The vector store always writes 32 bytes, so it goes to a local block first and just n of
        // them reach grayA, which ends at `width`.
        std::memcpy(grayA + x, ga, static_cast<size_t>(n));
        bits[x / 64] |= uint64_t{ChangeBits32(g, _mm256_load_si256(reinterpret_cast<const __m256i*>(gb)))}
                        << (x % 64);
    }
    if (width % 64 != 0) bits[words - 1] |= ~uint64_t{0} << (width % 64);
}

KV_AVX2 void ChangeRowOfGraysAvx2(const uint8_t* grayA, const uint8_t* grayB, uint64_t* bits, int width) {
    const int words = (width + 63) / 64;
    std::memset(bits, 0, static_cast<size_t>(words) * sizeof(uint64_t));
    int x = 0;
    // Gray loads read exactly 32 bytes, so no slack is needed and one partial block at most
    // remains. Width 100 takes blocks at 0, 32 and 64, then n = 4 at 96.
    for (; x + kGrayBlock <= width; x += kGrayBlock) {
        const __m256i ga = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grayA + x));
        const __m256i gb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grayB + x));
        bits[x / 64] |= uint64_t{ChangeBits32(ga, gb)} << (x % 64);
    }
    if (x < width) {
        const int n = width - x;
        alignas(32) uint8_t ga[kGrayBlock] = {}, gb[kGrayBlock] = {};  // zero on both sides: no change past n
        std::memcpy(ga, grayA + x, static_cast<size_t>(n));
        std::memcpy(gb, grayB + x, static_cast<size_t>(n));
        bits[x / 64] |= uint64_t{ChangeBits32(_mm256_load_si256(reinterpret_cast<const __m256i*>(ga)),
                                              _mm256_load_si256(reinterpret_cast<const __m256i*>(gb)))}
                        << (x % 64);
    }
    if (width % 64 != 0) bits[words - 1] |= ~uint64_t{0} << (width % 64);
}

// The null is grayRow: this set has no form of it, so the pointer must be replaced or checked
// before a call.
const RowKernels kAvx2{"avx2", nullptr, ChangeRowAvx2, ChangeRowGrayAvx2, ChangeRowOfGraysAvx2};
}  // namespace

// Does not test the processor: the caller must know that it runs AVX2 before it calls a kernel
// from the table.
const RowKernels* Avx2RowKernels() {
    return &kAvx2;
}

#else

// Keeps the symbol defined on other processors; null tells the caller that there is no such form.
const RowKernels* Avx2RowKernels() {
    return nullptr;
}

#endif
