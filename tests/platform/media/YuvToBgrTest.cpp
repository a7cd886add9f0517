#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/media/YuvToBgr.h"

namespace {
// Bytes behind every plane and row: the library's scaler reads and writes past rows.
constexpr int kSlack = 64;

// A picture of random samples in one of the layouts, its rows a few bytes longer than they need be.
struct Samples {
    YuvLayout layout;
    int width, height;
    std::vector<uint8_t> planes[3];
    int stride[3] = {};

    Samples(YuvLayout l, int w, int h, uint32_t seed, bool extremes = false)
        : layout(l), width(w), height(h) {
        std::mt19937 rng(seed);
        // Half of them from the edges of the ranges, where sums clamp or saturate.
        const uint8_t edges[] = {0, 1, 15, 16, 17, 127, 128, 129, 234, 235, 236, 239, 240, 241, 254, 255};
        auto sample = [&] {
            return static_cast<uint8_t>(extremes && rng() % 2 ? edges[rng() % std::size(edges)] : rng());
        };
        const int chromaWidth = (w + 1) / 2;
        const int chromaHeight = l == YuvLayout::Planar420 ? (h + 1) / 2 : h;
        const int pad = 3;
        const int count = l == YuvLayout::Yuyv422 ? 1 : 3;
        for (int p = 0; p < count; ++p) {
            const int rowBytes = l == YuvLayout::Yuyv422 ? 4 * chromaWidth : p == 0 ? w : chromaWidth;
            const int rows = p == 0 ? h : chromaHeight;
            stride[p] = rowBytes + pad;
            planes[p].resize(static_cast<size_t>(stride[p]) * rows + kSlack);
            for (auto& s : planes[p]) s = sample();
        }
    }
    std::array<const uint8_t*, 3> Data() const {
        std::array<const uint8_t*, 3> data{};
        for (int i = 0; i < 3; ++i) data[i] = planes[i].empty() ? nullptr : planes[i].data();
        return data;
    }
    YuvPicture Picture(bool fullRange) const {
        return YuvPictureAt(Data().data(), stride, width, height, layout, fullRange);
    }
    // The samples of pixel (x, y): luma, u, v.
    void Pixel(int x, int y, int yuv[3]) const {
        if (layout == YuvLayout::Yuyv422) {
            const uint8_t* pair = &planes[0][static_cast<size_t>(y) * stride[0] + 4 * (x / 2)];
            yuv[0] = pair[2 * (x % 2)], yuv[1] = pair[1], yuv[2] = pair[3];
            return;
        }
        const int cy = layout == YuvLayout::Planar420 ? y / 2 : y;
        yuv[0] = planes[0][static_cast<size_t>(y) * stride[0] + x];
        yuv[1] = planes[1][static_cast<size_t>(cy) * stride[1] + x / 2];
        yuv[2] = planes[2][static_cast<size_t>(cy) * stride[2] + x / 2];
    }
};

// Converted pixels, stored bottom row first as frames are, with guard bytes between and behind the rows.
struct Converted {
    static constexpr int kGuard = 5;
    int width, height, step;
    std::vector<uint8_t> bytes;
    Converted(int w, int h)
        : width(w), height(h), step(3 * w + kGuard), bytes(static_cast<size_t>(step) * h, 0xA5) {}
    BgrOutRows Out() { return {BgrView{bytes.data(), width, height, step}.Flipped(), {}}; }
    const uint8_t* Pixel(int x, int y) const {
        return &bytes[static_cast<size_t>(step) * (height - 1 - y) + 3 * x];
    }
    bool GuardsKept() const {
        for (int row = 0; row < height; ++row)
            for (int i = 3 * width; i < step; ++i)
                if (bytes[static_cast<size_t>(step) * row + i] != 0xA5) return false;
        return true;
    }
};

// Blue, green, red by the definition in floating point (BT.601), clamped but not rounded.
void BgrByDefinition(const int yuv[3], bool fullRange, double bgr[3]) {
    const double luma = fullRange ? yuv[0] : (yuv[0] - 16) * 255.0 / 219;
    const double scale = fullRange ? 1.0 : 255.0 / 224;
    const double u = (yuv[1] - 128) * scale, v = (yuv[2] - 128) * scale;
    const double exact[3] = {luma + 1.772 * u, luma - 0.344136 * u - 0.714136 * v, luma + 1.402 * v};
    for (int c = 0; c < 3; ++c) bgr[c] = std::clamp(exact[c], 0.0, 255.0);
}

std::string Name(YuvLayout layout) {
    return layout == YuvLayout::Planar420 ? "4:2:0" : layout == YuvLayout::Planar422 ? "4:2:2" : "yuyv";
}

TEST(YuvToBgr, EveryKernelRoundsTheDefinitionToNearest) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {3, 5}, {7, 3}, {34, 3}, {65, 9}, {96, 4}};
    uint32_t seed = 1;
    for (YuvLayout layout : {YuvLayout::Planar420, YuvLayout::Planar422, YuvLayout::Yuyv422})
        for (bool fullRange : {false, true})
            for (auto [w, h] : sizes) {
                const Samples samples(layout, w, h, ++seed);
                for (const YuvToBgrKernel& k : AvailableYuvToBgrKernels()) {
                    SCOPED_TRACE(std::string(k.name) + " " + Name(layout) +
                                 (fullRange ? " full " : " studio ") + std::to_string(w) + " x " +
                                 std::to_string(h));
                    Converted got(w, h);
                    YuvToBgr(samples.Picture(fullRange), got.Out(), &k);
                    double worst = 0;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            int yuv[3];
                            double want[3];
                            samples.Pixel(x, y, yuv);
                            BgrByDefinition(yuv, fullRange, want);
                            for (int c = 0; c < 3; ++c)
                                worst = std::max(worst, std::abs(got.Pixel(x, y)[c] - want[c]));
                        }
                    // Rounded to nearest from sums a few hundredths off.
                    EXPECT_LE(worst, 0.55);
                    EXPECT_TRUE(got.GuardsKept()) << "written past a row";
                }
            }
}

TEST(YuvToBgr, EveryKernelGivesThePlainBytes) {
    if (!YuvToBgrIsWide()) GTEST_SKIP() << "no wide form runs here: nothing to hold to the plain one";
    const int widths[] = {1, 2, 31, 32, 33, 63, 64, 65, 66, 97, 320};
    const std::vector<YuvToBgrKernel> kernels(AvailableYuvToBgrKernels().begin(),
                                              AvailableYuvToBgrKernels().end());
    uint32_t seed = 100;
    for (YuvLayout layout : {YuvLayout::Planar420, YuvLayout::Planar422, YuvLayout::Yuyv422})
        for (bool fullRange : {false, true})
            for (int w : widths) {
                const Samples samples(layout, w, 5, ++seed, true);
                Converted plain(w, 5);
                YuvToBgr(samples.Picture(fullRange), plain.Out(), &kernels.front());
                for (const YuvToBgrKernel& k : kernels) {
                    Converted got(w, 5);
                    YuvToBgr(samples.Picture(fullRange), got.Out(), &k);
                    EXPECT_EQ(got.bytes, plain.bytes)
                        << k.name << " " << Name(layout) << (fullRange ? " full " : " studio ") << w;
                }
            }
}

// Pictures look as the library's scaler made them, as it was set up for same-size camera pictures.
// The scaler sums in lower precision and truncates: it is itself up to 3 steps from the definition in
// studio range and 2 in full range, on average half a step to a step low. Its same-size path gives
// every pixel its pair's chroma only where the height is even, and for pixel pairs only where the
// width is even or the picture planar; elsewhere it filters chroma, which these sizes leave out.
TEST(YuvToBgr, EveryKernelIsWithinTheLibraryScalersSteps) {
    struct Format {
        YuvLayout layout;
        bool fullRange;
        AVPixelFormat format;
        int worst;
    } formats[] = {
        {YuvLayout::Planar420, false, AV_PIX_FMT_YUV420P, 3},
        {YuvLayout::Planar420, true, AV_PIX_FMT_YUV420P, 2},
        {YuvLayout::Planar422, false, AV_PIX_FMT_YUV422P, 3},
        {YuvLayout::Planar422, true, AV_PIX_FMT_YUV422P, 2},
        {YuvLayout::Yuyv422, false, AV_PIX_FMT_YUYV422, 3},
        {YuvLayout::Yuyv422, true, AV_PIX_FMT_YUYV422, 2},
    };
    const std::pair<int, int> sizes[] = {{2, 2}, {33, 8}, {66, 2}, {95, 6}, {320, 240}};
    uint32_t seed = 200;
    for (const Format& f : formats)
        for (auto [w, h] : sizes) {
            if (f.layout == YuvLayout::Yuyv422 && w % 2 != 0) continue;
            const Samples samples(f.layout, w, h, ++seed);
            const YuvPicture picture = samples.Picture(f.fullRange);
            SwsContext* sws = sws_getContext(w, h, f.format, w, h, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                             nullptr, nullptr);
            ASSERT_NE(sws, nullptr);
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            sws_setColorspaceDetails(sws, coefficients, f.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                     1 << 16);
            const int rowBytes = 3 * w + kSlack;
            std::vector<uint8_t> theirs(static_cast<size_t>(rowBytes) * h + kSlack);
            uint8_t* dst[4] = {theirs.data(), nullptr, nullptr, nullptr};
            const int dstStride[4] = {rowBytes, 0, 0, 0};
            ASSERT_EQ(sws_scale(sws, samples.Data().data(), samples.stride, 0, h, dst, dstStride), h);
            sws_freeContext(sws);
            for (const YuvToBgrKernel& k : AvailableYuvToBgrKernels()) {
                Converted ours(w, h);
                YuvToBgr(picture, ours.Out(), &k);
                int worst = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int c = 0; c < 3; ++c)
                            worst = std::max(
                                worst, std::abs(ours.Pixel(x, y)[c] - theirs[y * rowBytes + 3 * x + c]));
                EXPECT_LE(worst, f.worst) << k.name << " " << Name(f.layout)
                                          << (f.fullRange ? " full " : " studio ") << w << " x " << h;
            }
        }
}
}  // namespace
