#pragma once
#include <cstdint>
#include <span>

// The hot loops of the motion level, one row at a time: a portable form and, where the processor
// has them, wider ones. Every form gives the same bytes and bits as GrayOf (FrameGray.h) does.
struct RowKernels {
    const char* name;
    // gray[x] := GrayOf(pixel x) for a row of `width` blue, green, red pixels.
    void (*grayRow)(const uint8_t* bgr, uint8_t* gray, int width);
    // Bit x of `bits` (word x / 64, bit x % 64) := 1 when the grays of pixel x of rows `a` and `b`
    // differ by 15 or more. The bits from `width` to the end of the last word are set to 1, so that
    // outside the picture never stops an erosion. `bits` holds (width + 63) / 64 words.
    void (*changeRow)(const uint8_t* a, const uint8_t* b, uint64_t* bits, int width);
    // changeRow with row `b` given as its grays (`grayB`, `width` bytes): a picture compared many
    // times is converted once. The grays of row `a` go to `grayA`, so that row can take b's place.
    void (*changeRowGray)(const uint8_t* a, const uint8_t* grayB, uint8_t* grayA, uint64_t* bits, int width);
    // changeRow with both rows given as their grays (`width` bytes each), for pictures whose grays
    // were made with their colours: no colour row is read and nothing is written but the bits.
    void (*changeRowOfGrays)(const uint8_t* grayA, const uint8_t* grayB, uint64_t* bits, int width);
};

// Every form this process runs (CpuForms.h), the portable one first. Tests compare each with the
// plain code.
std::span<const RowKernels> AvailableRowKernels();
// The fastest of them (the last).
const RowKernels& FastestRowKernels();
