/*
 * Holds the BGR to YUV 4:2:0 conversion to three references: every offered kernel against the
 * first in the list, byte for byte; that first kernel against the floating-point definition; and
 * the converter's default against libswscale. Converted owns the output planes, prefilled with
 * 0xEE, and lends them to the converter through Out(). Since the other kernels are measured
 * against the first, a mistake in the first shows in the definition test, not in the comparison of
 * kernels. The random pictures come from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/media/BgrToYuv420.h"

namespace {
// A picture and its planes, each plane with a guard byte past every row.
struct Converted {
    int width, height;
    std::vector<uint8_t> planes[3];
    int stride[3];
    Converted(int w, int h) : width(w), height(h) {
        // Rounded up, so an odd last column or row still gets its chroma sample: 5 x 3 pixels give
        // 3 x 2.
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        // One byte more than the picture needs, so the last byte of each row belongs to no pixel:
        // w = 5 gives strides of 6, 4 and 4.
        stride[0] = w + 1;
        stride[1] = stride[2] = cw + 1;
        planes[0].assign(static_cast<size_t>(stride[0]) * h, 0xEE);
        planes[1].assign(static_cast<size_t>(stride[1]) * ch, 0xEE);
        planes[2].assign(static_cast<size_t>(stride[2]) * ch, 0xEE);
    }
    // The result points into the vectors held here, so it is good only while this object lives and
    // its planes are not resized.
    Yuv420Planes Out() {
        uint8_t* const data[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
        return Yuv420PlanesAt(data, stride, width, height);
    }
};

// The definition in floating point: BT.601 studio range, chroma of the 2 x 2 block's mean.
int LumaByDefinition(const uint8_t* p) {
    // p holds blue, green, red. The weights add up to 1, so black gives 16 and white 16 + 219 =
    // 235; adding 0.5 before floor rounds to the nearest step.
    return static_cast<int>(std::floor(16 + (0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]) * 219 / 255 + 0.5));
}

std::vector<uint8_t> Noise(int w, int h, uint32_t seed) {
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    // The standard fixes this generator's sequence, so a seed gives the same bytes with any
    // library.
    std::mt19937 rng(seed);
    for (auto& b : bgr) b = static_cast<uint8_t>(rng());
    return bgr;
}

TEST(BgrToYuv420, EveryKernelGivesThePlainPlanes) {
    if (AvailableYuv420Kernels().size() < 2)
        GTEST_SKIP() << "no wide form runs here: nothing to hold to the plain one";
    // Widths on and just beside multiples of 32 leave a kernel that works in blocks with
    // remainders of different lengths; the tiny and odd sizes reach the edge cases of the 2 x 2
    // chroma blocks.
    const std::pair<int, int> sizes[] = {{1, 1},  {2, 2},  {3, 5},  {33, 3}, {34, 2},  {35, 4},   {63, 7},
                                         {64, 2}, {66, 4}, {67, 3}, {97, 5}, {130, 6}, {320, 240}};
    uint32_t seed = 1;
    for (auto [w, h] : sizes) {
        const std::vector<uint8_t> bgr = Noise(w, h, ++seed);
        // Stored bottom row first, as frames are, and read top row first.
        const BgrRows rows = ConstBgrView{bgr.data(), w, h, w * 3}.Flipped();
        Converted plain(w, h);
        BgrToYuv420(rows, plain.Out(), &AvailableYuv420Kernels().front());
        for (const Yuv420Kernel& k : AvailableYuv420Kernels()) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(w) + " x " + std::to_string(h));
            Converted got(w, h);
            BgrToYuv420(rows, got.Out(), &k);
            // Whole vectors are compared, guard bytes included, so a kernel that writes past a row
            // where the plain one does not fails here too.
            for (int p = 0; p < 3; ++p) EXPECT_EQ(got.planes[p], plain.planes[p]) << "plane " << p;
        }
    }
}

TEST(BgrToYuv420, PlainPlanesAreTheDefinition) {
    const int w = 5, h = 3;  // odd both ways: the last blocks repeat their column and row
    const std::vector<uint8_t> bgr = Noise(w, h, 7);
    Converted got(w, h);
    // Passed without flipping, so the rows are read in the order they are stored and pixel (x, y)
    // lies at (y * w + x) * 3 below.
    BgrToYuv420(ConstBgrView{bgr.data(), w, h, w * 3}, got.Out(), &AvailableYuv420Kernels().front());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(got.planes[0][y * got.stride[0] + x], LumaByDefinition(&bgr[(y * w + x) * 3]), 1)
                << x << ", " << y;
    for (int cy = 0; cy < (h + 1) / 2; ++cy)
        for (int cx = 0; cx < (w + 1) / 2; ++cx) {
            double b = 0, g = 0, r = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp repeats the last column and row: with w = 5, cx = 2 asks for
                    // columns 4 and 5 and gets 4 twice. In the corner block all four samples are
                    // the one last pixel.
                    const uint8_t* p =
                        &bgr[((std::min(2 * cy + dy, h - 1)) * w + std::min(2 * cx + dx, w - 1)) * 3];
                    b += p[0] / 4.0, g += p[1] / 4.0, r += p[2] / 4.0;
                }
            // The three weights add up to zero, so any grey gives exactly 128, and the factor 224
            // / 255 keeps the result within 16 to 240.
            const double u = 128 + (0.5 * b - 0.331264 * g - 0.168736 * r) * 224 / 255;
            const double v = 128 + (0.5 * r - 0.418688 * g - 0.081312 * b) * 224 / 255;
            EXPECT_NEAR(got.planes[1][cy * got.stride[1] + cx], u, 1) << cx << ", " << cy;
            EXPECT_NEAR(got.planes[2][cy * got.stride[2] + cx], v, 1) << cx << ", " << cy;
        }
    // Three picture rows make two chroma rows, hence the 2. The byte checked is the last of each
    // stride, which no pixel uses.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? 2 : h); ++y)
            EXPECT_EQ(got.planes[p][y * got.stride[p] + got.stride[p] - 1], 0xEE)
                << "written past plane " << p;
}

// Recordings keep their look: a smooth picture (coloured gradients, as a camera sees) comes out as
// the library's scaler made it, luma to within a unit, chroma to within the scaler's vertical filter.
TEST(BgrToYuv420, SmoothPicturesLookAsTheLibraryScalerMadeThem) {
    const int w = 160, h = 120;
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgr[(y * w + x) * 3];
            // Divided by w - 1 so that the ramp reaches 255 in the last column; green does the
            // same down the rows.
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            // Stays between 28 and 228, so the cast cannot wrap round and put a hard edge into the
            // smooth picture.
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.05 + y * 0.03));
        }
    Converted ours(w, h), theirs(w, h);
    BgrToYuv420(ConstBgrView{bgr.data(), w, h, w * 3}, ours.Out());
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                     nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    const uint8_t* src[4] = {bgr.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {w * 3, 0, 0, 0};
    const Yuv420Planes out = theirs.Out();
    uint8_t* dst[4] = {out.y.data, out.u.data, out.v.data, nullptr};
    const int dstStride[4] = {theirs.stride[0], theirs.stride[1], theirs.stride[2], 0};
    sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(sws);
    for (int p = 0; p < 3; ++p) {
        int worst = 0;
        // Both sizes are even, so halving them is exact: 80 x 60 for chroma. The guard column
        // stays out of the comparison.
        const int pw = p ? w / 2 : w, ph = p ? h / 2 : h;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                worst = std::max(worst, std::abs(ours.planes[p][y * ours.stride[p] + x] -
                                                 theirs.planes[p][y * theirs.stride[p] + x]));
        EXPECT_LE(worst, p ? 2 : 1) << "plane " << p;
    }
}
}  // namespace
