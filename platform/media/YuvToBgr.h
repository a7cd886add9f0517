#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/media/PlaneView.h"

// Camera pictures in 8-bit BT.601 YUV as 24-bit blue, green, red pixels of the same size, in one
// pass: each pixel takes the chroma sample of its column pair (and, in 4:2:0, of its row pair)
// unfiltered, as the library's scaler does at the same size, and each channel is rounded to nearest
// and clamped. Studio range (luma 16..235, chroma 16..240) or full range. Any thread.

enum class YuvLayout {
    Planar420,  // Y plane, U and V planes of (width + 1) / 2 x (height + 1) / 2
    Planar422,  // Y plane, U and V planes of (width + 1) / 2 x height
    Yuyv422,    // one plane of Y0 U Y1 V per pixel pair
};

// A picture of width x height pixels, row 0 its top row, as planes of 8-bit samples: Y, U and V, or
// for Yuyv422 one plane of pixel pairs (4 samples a pair) and two empty ones.
struct YuvPicture {
    ConstGrayView plane[3];
    int width = 0, height = 0;
    YuvLayout layout = YuvLayout::Planar420;
    bool fullRange = false;
};
// The picture laid out as the library's frames are: plane i at data[i], rows stride[i] bytes apart.
inline YuvPicture YuvPictureAt(const uint8_t* const data[3], const int stride[3], int width, int height,
                               YuvLayout layout, bool fullRange) {
    YuvPicture p;
    const int cw = (width + 1) / 2;
    if (layout == YuvLayout::Yuyv422) {
        p.plane[0] = {data[0], 4 * cw, height, stride[0]};
    } else {
        const int ch = layout == YuvLayout::Planar420 ? (height + 1) / 2 : height;
        p.plane[0] = {data[0], width, height, stride[0]};
        p.plane[1] = {data[1], cw, ch, stride[1]};
        p.plane[2] = {data[2], cw, ch, stride[2]};
    }
    p.width = width;
    p.height = height;
    p.layout = layout;
    p.fullRange = fullRange;
    return p;
}

// Where the pixels go: `bgr`, row 0 the picture's top row (its stride negative for a picture stored
// bottom row first). Nothing is written past a row's width x 3 bytes. When `gray` has rows, each
// row's grays (GrayOf, FrameGray.h) go there too, made right after the row while it is in the cache;
// nothing is written past a gray row's width bytes.
struct BgrOutRows {
    BgrView bgr;
    GrayView gray;
};

namespace yuvtobgr {
struct YuvWeights;
}

// The conversion of one row: pixel x from y[x] and the chroma u[x / 2], v[x / 2], and its gray into
// gray[x] unless gray is null; and the split of a row of Y0 U Y1 V pixel pairs into those three rows
// (the Y1 of a last odd pixel is no pixel).
struct YuvToBgrKernel {
    const char* name;
    void (*row)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* bgr, uint8_t* gray, int width,
                const yuvtobgr::YuvWeights& weights);
    void (*splitYuyv)(const uint8_t* pairs, uint8_t* y, uint8_t* u, uint8_t* v, int width);
};
// Every form this process runs (CpuForms.h), the portable one first; the fastest last.
std::span<const YuvToBgrKernel> AvailableYuvToBgrKernels();
// Whether a wide form runs here. The portable one alone is many times slower than the library's
// scaler, which has wide forms of its own for more processors.
bool YuvToBgrIsWide();

// Converts `picture` into `out` with `kernel` (by default the fastest). Nothing for an empty picture.
void YuvToBgr(const YuvPicture& picture, const BgrOutRows& out, const YuvToBgrKernel* kernel = nullptr);
