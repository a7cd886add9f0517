#include "engine/motion/MotionLevel.h"

#include <bit>

#include "engine/motion/RowKernels.h"
#include "platform/media/CpuForms.h"

namespace {
// Pixels of a row whose 3 x 3 neighbourhood changed everywhere: the bits of the rows above, at and
// below (out-of-picture rows all ones) ANDed, then each bit with its left and right neighbours.
// Inlined into each form, so that its bit count becomes the instruction where the form has one.
[[gnu::always_inline]] inline int64_t ErodedCountOf(const uint64_t* up, const uint64_t* mid,
                                                    const uint64_t* down, int width) {
    const int words = (width + 63) / 64;
    int64_t n = 0;
    uint64_t before = ~uint64_t{0};  // left of the picture
    uint64_t cur = up[0] & mid[0] & down[0];
    for (int i = 0; i < words; ++i) {
        const uint64_t next = i + 1 < words ? up[i + 1] & mid[i + 1] & down[i + 1] : ~uint64_t{0};
        const uint64_t left = (cur << 1) | (before >> 63);
        const uint64_t right = (cur >> 1) | (next << 63);
        uint64_t kept = cur & left & right;
        if (i == words - 1 && width % 64 != 0) kept &= ~(~uint64_t{0} << (width % 64));
        n += std::popcount(kept);
        before = cur;
        cur = next;
    }
    return n;
}

using ErodedCount = int64_t (*)(const uint64_t* up, const uint64_t* mid, const uint64_t* down, int width);

// The portable form calls a library routine for each word's bits.
int64_t ErodedCountPortable(const uint64_t* up, const uint64_t* mid, const uint64_t* down, int width) {
    return ErodedCountOf(up, mid, down, width);
}

#ifdef KV_CPU_X86
KV_POPCNT int64_t ErodedCountPopcnt(const uint64_t* up, const uint64_t* mid, const uint64_t* down,
                                    int width) {
    return ErodedCountOf(up, mid, down, width);
}
#endif

ErodedCount ChosenErodedCount() {
#ifdef KV_CPU_X86
    if (ChosenCpuForms().bitCount == CpuForm::Popcnt) return ErodedCountPopcnt;
#endif
    return ErodedCountPortable;
}

// The changed pixels of a w x h picture pair that stay after the erosion; changeRow(y, bits) sets
// row y's bits as RowKernels::changeRow does.
template <typename ChangeRow>
int64_t ErodedChangeCount(int w, int h, std::vector<uint64_t>& scratch, const ChangeRow& changeRow) {
    const size_t words = static_cast<size_t>((w + 63) / 64);
    if (scratch.size() < 4 * words) scratch.resize(4 * words);
    uint64_t* ring[3] = {scratch.data(), scratch.data() + words, scratch.data() + 2 * words};
    uint64_t* outside = scratch.data() + 3 * words;
    for (size_t i = 0; i < words; ++i) outside[i] = ~uint64_t{0};

    const ErodedCount erodedCount = ChosenErodedCount();
    changeRow(0, ring[0]);
    if (h > 1) changeRow(1, ring[1]);
    int64_t n = 0;
    for (int y = 0; y < h; ++y) {
        const uint64_t* up = y > 0 ? ring[(y - 1) % 3] : outside;
        const uint64_t* down = y + 1 < h ? ring[(y + 1) % 3] : outside;
        n += erodedCount(up, ring[y % 3], down, w);
        if (y + 2 < h) changeRow(y + 2, ring[(y + 2) % 3]);
    }
    return n;
}
}  // namespace

double MotionLevelFromCount(int64_t changed, int width, int height) {
    if (changed <= 0 || width <= 0 || height <= 0) return 0.0;
    const long double pixels = static_cast<long double>(width) * height;
    return static_cast<double>(static_cast<long double>(changed) * 100.0f / pixels);
}

double MotionLevelPercent(ConstBgrView latest, ConstBgrView previous, std::vector<uint64_t>& scratch) {
    if (!SameSize(latest, previous)) return -1.0;
    if (latest.Empty()) return 0.0;
    const int w = latest.width, h = latest.height;
    const RowKernels& k = FastestRowKernels();
    const int64_t n = ErodedChangeCount(
        w, h, scratch, [&](int y, uint64_t* bits) { k.changeRow(latest.Row(y), previous.Row(y), bits, w); });
    return MotionLevelFromCount(n, w, h);
}

double MotionLevelPercent(ConstBgrView latest, ConstGrayView previousGray, GrayView latestGray,
                          std::vector<uint64_t>& scratch) {
    if (!SameSize(latest, previousGray) || !SameSize(latest, latestGray)) return -1.0;
    if (latest.Empty()) return 0.0;
    const int w = latest.width, h = latest.height;
    const RowKernels& k = FastestRowKernels();
    const int64_t n = ErodedChangeCount(w, h, scratch, [&](int y, uint64_t* bits) {
        k.changeRowGray(latest.Row(y), previousGray.Row(y), latestGray.Row(y), bits, w);
    });
    return MotionLevelFromCount(n, w, h);
}

double MotionLevelOfGrays(ConstGrayView latestGray, ConstGrayView previousGray,
                          std::vector<uint64_t>& scratch) {
    if (!SameSize(latestGray, previousGray)) return -1.0;
    if (latestGray.Empty()) return 0.0;
    const int w = latestGray.width, h = latestGray.height;
    const RowKernels& k = FastestRowKernels();
    const int64_t n = ErodedChangeCount(w, h, scratch, [&](int y, uint64_t* bits) {
        k.changeRowOfGrays(latestGray.Row(y), previousGray.Row(y), bits, w);
    });
    return MotionLevelFromCount(n, w, h);
}
