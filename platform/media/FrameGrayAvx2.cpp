// The gray row with 256-bit integer vectors, chosen at run time on processors that have them.
#include "platform/media/CpuForms.h"
#include "platform/media/FrameGray.h"

#ifdef KV_CPU_X86
#include "platform/media/GrayLanesAvx2.h"

namespace {
KV_AVX2 void GrayRowAvx2(const uint8_t* bgr, uint8_t* gray, int width) {
    int x = 0;
    // The slack keeps the 100-byte read inside the row: at width 34 the first block is read
    // directly (102 bytes), at width 33 it goes through the padded copy.
    for (; x + kGrayBlock + kGrayReadSlack <= width; x += kGrayBlock)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gray + x), Gray32(bgr + 3 * x));
    // Up to 33 pixels can be left, so this may run twice: 32, then 1. Copying out n bytes keeps
    // the write inside the gray row.
    for (; x < width; x += kGrayBlock) {
        const int n = width - x < kGrayBlock ? width - x : kGrayBlock;
        PaddedBgrBlock in;
        alignas(32) uint8_t out[kGrayBlock];
        _mm256_store_si256(reinterpret_cast<__m256i*>(out), Gray32(in.Fill(bgr + 3 * x, n)));
        std::memcpy(gray + x, out, static_cast<size_t>(n));
    }
}

const GrayRowForm kAvx2{"avx2", GrayRowAvx2};
}  // namespace

const GrayRowForm* Avx2GrayRowForm() {
    return &kAvx2;
}

#else

const GrayRowForm* Avx2GrayRowForm() {
    return nullptr;
}

#endif
