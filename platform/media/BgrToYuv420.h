#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/media/BgrRows.h"

// Pictures of blue, green, red pixels as 8-bit YUV 4:2:0 planes, the form MPEG-4 encoders take, in
// one pass: studio-range BT.601 luma of each pixel and chroma of each 2 x 2 block's mean (a block
// cut by an odd width or height repeats its last column or row), in 15-bit fixed point rounded to
// nearest. The same picture the library's scaler makes, but for the scaler's gentler vertical chroma
// filter. Any thread.

// Where the planes go: Y of the picture's width x height, U and V of (width + 1) / 2 x (height + 1) / 2.
struct Yuv420Planes {
    GrayView y, u, v;
};
// The planes of a width x height picture laid out as three blocks, plane i at data[i] with rows
// stride[i] bytes apart (the library's frames).
inline Yuv420Planes Yuv420PlanesAt(uint8_t* const data[3], const int stride[3], int width, int height) {
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    return {{data[0], width, height, stride[0]}, {data[1], cw, ch, stride[1]}, {data[2], cw, ch, stride[2]}};
}

// The conversion of two rows: `y0` and `y1` take the luma of `bgr0` and `bgr1`, `u` and `v` the
// chroma of their (width + 1) / 2 blocks. For a last odd row, bgr1 is bgr0 and y1 is y0.
struct Yuv420Kernel {
    const char* name;
    void (*rowPair)(const uint8_t* bgr0, const uint8_t* bgr1, uint8_t* y0, uint8_t* y1, uint8_t* u,
                    uint8_t* v, int width);
};
// Every form this process runs (CpuForms.h), the portable one first; the fastest last.
std::span<const Yuv420Kernel> AvailableYuv420Kernels();

// Converts `picture` into `out` with `kernel` (by default the fastest). Nothing for an empty picture.
void BgrToYuv420(const BgrRows& picture, const Yuv420Planes& out, const Yuv420Kernel* kernel = nullptr);
