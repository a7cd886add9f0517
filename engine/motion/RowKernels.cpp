/*
 * Turns pairs of pixel rows into bit rows that mark the changed pixels, and picks the
 * implementation to use. The three portable functions apply the same test and differ in whether
 * they convert both rows, one row or none to gray. Detect lists the portable set first and adds
 * the wide one when it is built in and chosen, so the last entry is the preferred one.
 */
#include "engine/motion/RowKernels.h"

#include <cstring>
#include <vector>

#include "engine/motion/ImageOps.h"
#include "platform/media/CpuForms.h"
#include "platform/media/FrameGray.h"

// The wide form where the build's processor family has one, else null; it runs where
// ChosenCpuForms() says so.
const RowKernels* Avx2RowKernels();

namespace {

void ChangeRowPortable(const uint8_t* a, const uint8_t* b, uint64_t* bits, int width) {
    const int words = (width + 63) / 64;
    std::memset(bits, 0, static_cast<size_t>(words) * sizeof(uint64_t));
    for (int x = 0; x < width; ++x) {
        const int ga = GrayOf(a[3 * x], a[3 * x + 1], a[3 * x + 2]);
        const int gb = GrayOf(b[3 * x], b[3 * x + 1], b[3 * x + 2]);
        // Pixel 70 sets bit 6 of word 1. A gray difference of 14 leaves the bit clear, 15 sets it.
        if (ga - gb >= 15 || gb - ga >= 15) bits[x / 64] |= uint64_t{1} << (x % 64);
    }
    // Bits past the row's end count as changed, so an erosion does not drop the last pixel for
    // lack of a right neighbour. A width of 70 sets bits 6 to 63 of word 1; a multiple of 64 has
    // no spare bits, and is skipped.
    if (width % 64 != 0) bits[words - 1] |= ~uint64_t{0} << (width % 64);
}

void ChangeRowGrayPortable(const uint8_t* a, const uint8_t* grayB, uint8_t* grayA, uint64_t* bits,
                           int width) {
    const int words = (width + 63) / 64;
    std::memset(bits, 0, static_cast<size_t>(words) * sizeof(uint64_t));
    for (int x = 0; x < width; ++x) {
        // Stored before grayB is read, so one buffer passed for both would show no change.
        const int ga = grayA[x] = GrayOf(a[3 * x], a[3 * x + 1], a[3 * x + 2]);
        const int gb = grayB[x];
        if (ga - gb >= 15 || gb - ga >= 15) bits[x / 64] |= uint64_t{1} << (x % 64);
    }
    if (width % 64 != 0) bits[words - 1] |= ~uint64_t{0} << (width % 64);
}

void ChangeRowOfGraysPortable(const uint8_t* grayA, const uint8_t* grayB, uint64_t* bits, int width) {
    const int words = (width + 63) / 64;
    std::memset(bits, 0, static_cast<size_t>(words) * sizeof(uint64_t));
    for (int x = 0; x < width; ++x) {
        const int ga = grayA[x];
        const int gb = grayB[x];
        if (ga - gb >= 15 || gb - ga >= 15) bits[x / 64] |= uint64_t{1} << (x % 64);
    }
    if (width % 64 != 0) bits[words - 1] |= ~uint64_t{0} << (width % 64);
}

std::vector<RowKernels> Detect() {
    std::vector<RowKernels> forms{{"portable", AvailableGrayRowForms().front().row, ChangeRowPortable,
                                   ChangeRowGrayPortable, ChangeRowOfGraysPortable}};
    const RowKernels* avx2 = Avx2RowKernels();
    // Being built in is not enough: the processor choice must also name this form.
    if (avx2 && ChosenCpuForms().motionRows == CpuForm::Avx2) {
        forms.push_back(*avx2);
        forms.back().grayRow = AvailableGrayRowForms().back().row;  // the same choice, made there
    }
    return forms;
}
}  // namespace

std::span<const RowKernels> AvailableRowKernels() {
    // Built once, on the first call, and kept, so the spans and references handed out stay valid.
    static const std::vector<RowKernels> forms = Detect();
    return forms;
}

const RowKernels& FastestRowKernels() {
    static const RowKernels& fastest = AvailableRowKernels().back();
    return fastest;
}
