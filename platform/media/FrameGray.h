#pragma once
#include <cstdint>
#include <span>

#include "platform/media/Frame.h"

// Gray of one pixel: 0.0721 x blue + 0.7154 x green + 0.2125 x red, each weight the double nearest to
// it, summed without rounding and truncated. The integers are those doubles times 2^56 (each is a whole
// number), and their sum times 255 stays below 2^64, so the shift truncates the exact sum: the value a
// sum in extended precision gives, where a plain double sum loses a unit at some pixels (233, 233, 233
// would come out 232). Gray v, v, v gives v.
inline uint8_t GrayOf(uint8_t blue, uint8_t green, uint8_t red) {
    constexpr uint64_t kBlue = 5195352530134604ull;    // 0.0721 x 2^56
    constexpr uint64_t kGreen = 51550002774733648ull;  // 0.7154 x 2^56
    constexpr uint64_t kRed = 15312238733059686ull;    // 0.2125 x 2^56
    return static_cast<uint8_t>((kBlue * blue + kGreen * green + kRed * red) >> 56);
}

// gray[x] := GrayOf(pixel x) for a row of `width` blue, green, red pixels: a portable form and, where
// the processor has it, a wide one (the motion rows' choice, CpuForms.h). Every form gives the same
// bytes.
struct GrayRowForm {
    const char* name;
    void (*row)(const uint8_t* bgr, uint8_t* gray, int width);
};
// Every form this process runs, the portable one first; the fastest last.
std::span<const GrayRowForm> AvailableGrayRowForms();
const GrayRowForm& FastestGrayRowForm();

// frame.gray := the grays of its rows (Frame::gray), made with the fastest form; none for a frame that
// does not hold its rows. For a frame that did not get them where its rows were made.
void MakeFrameGrays(Frame& frame);
