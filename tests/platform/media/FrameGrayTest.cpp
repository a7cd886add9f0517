#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/media/CaptureStream.h"
#include "platform/media/FrameGray.h"
#include "platform/media/YuvToBgr.h"

namespace {
// Gray straight from its definition: the double weights, the sum in extended precision, truncated.
int GrayByDefinition(const uint8_t* bgr) {
    const long double sum = 0.0721 * static_cast<long double>(bgr[0]) +
                            0.7154 * static_cast<long double>(bgr[1]) +
                            0.2125 * static_cast<long double>(bgr[2]);
    return static_cast<int>(sum);
}

// The first pixel, counted from the bottom row, whose kept gray is not the gray of its colour; empty
// when every one is.
std::string FirstWrongGray(const Frame& f) {
    if (!f.HasGrays()) return "no grays kept";
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.GrayRow(y)[x] != GrayByDefinition(f.StoredRow(y) + 3 * x))
                return "stored row " + std::to_string(y) + " pixel " + std::to_string(x);
    return "";
}

TEST(FrameGray, EveryFormKeepsToItsRowAtEveryWidth) {
    std::mt19937 rng(5);
    for (const GrayRowForm& form : AvailableGrayRowForms()) {
        SCOPED_TRACE(form.name);
        for (int w = 1; w <= 100; ++w) {
            std::vector<uint8_t> bgr(3 * static_cast<size_t>(w));
            for (uint8_t& v : bgr) v = static_cast<uint8_t>(rng());
            std::vector<uint8_t> gray(w + 1, 0xA5);
            form.row(bgr.data(), gray.data(), w);
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(gray[x], GrayByDefinition(&bgr[3 * x])) << "width " << w << " pixel " << x;
            ASSERT_EQ(gray[w], 0xA5) << "width " << w << ": written past the row";
        }
    }
}

// A YUV picture of seeded noise, its planes packed.
struct NoisePicture {
    std::vector<uint8_t> planes[3];
    YuvPicture picture;
    NoisePicture(YuvLayout layout, int w, int h, uint32_t seed) {
        std::mt19937 rng(seed);
        const int cw = (w + 1) / 2, ch = layout == YuvLayout::Planar420 ? (h + 1) / 2 : h;
        const int widths[3] = {layout == YuvLayout::Yuyv422 ? 4 * cw : w, cw, cw};
        const uint8_t* data[3] = {};
        for (int i = 0; i < (layout == YuvLayout::Yuyv422 ? 1 : 3); ++i) {
            planes[i].resize(static_cast<size_t>(widths[i]) * (i == 0 ? h : ch));
            for (uint8_t& v : planes[i]) v = static_cast<uint8_t>(rng());
            data[i] = planes[i].data();
        }
        picture = YuvPictureAt(data, widths, w, h, layout, false);
    }
};

// The grays made with each converted row are the grays of that row's colours, in the frame's row
// order, for every conversion form, layout and odd width; nothing is written past a gray row.
TEST(FrameGray, ConvertedRowsKeepTheGraysOfTheirColours) {
    const std::pair<int, int> sizes[] = {{1, 1},  {3, 2},  {31, 5}, {33, 3}, {35, 4},
                                         {63, 3}, {65, 7}, {97, 2}, {131, 3}};
    constexpr int kGuard = 3;
    uint32_t seed = 20;
    for (const YuvToBgrKernel& k : AvailableYuvToBgrKernels())
        for (YuvLayout layout : {YuvLayout::Planar420, YuvLayout::Planar422, YuvLayout::Yuyv422})
            for (auto [w, h] : sizes) {
                SCOPED_TRACE(std::string(k.name) + " layout " + std::to_string(static_cast<int>(layout)) +
                             " " + std::to_string(w) + " x " + std::to_string(h));
                const NoisePicture yuv(layout, w, h, ++seed);
                Frame f(w, h);
                const int grayStep = w + kGuard;
                std::vector<uint8_t> grays(static_cast<size_t>(grayStep) * h, 0xA5);
                // Bottom row first, as frames store their rows.
                YuvToBgr(yuv.picture, {TopDownViewOf(f), GrayView{grays.data(), w, h, grayStep}.Flipped()},
                         &k);
                f.gray.resize(static_cast<size_t>(w) * h);
                for (int y = 0; y < h; ++y) {
                    std::copy_n(&grays[static_cast<size_t>(grayStep) * y], w, f.GrayRow(y));
                    for (int i = w; i < grayStep; ++i)
                        ASSERT_EQ(grays[static_cast<size_t>(grayStep) * y + i], 0xA5)
                            << "past gray row " << y;
                }
                EXPECT_EQ(FirstWrongGray(f), "");
            }
}

// Frames read from a source bring the grays of their rows, whichever way their colours were made
// (our conversion or the library's scaler, at a size of its own or scaled), and each picture read
// into a reused frame brings its own.
TEST(FrameGray, CapturedFramesBringTheGraysOfTheirRows) {
    struct Case {
        int w, h, outW, outH;
        const char* pixelFormat;
    } cases[] = {
        {320, 240, 0, 0, "yuv420p"},     {161, 121, 0, 0, "yuv420p"}, {101, 77, 0, 0, "yuyv422"},
        {99, 75, 0, 0, "yuv422p"},       {160, 120, 0, 0, "rgb24"},   {161, 121, 0, 0, "rgb24"},
        {320, 240, 161, 119, "yuyv422"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.pixelFormat + " out " +
                     std::to_string(c.outW) + "x" + std::to_string(c.outH));
        CaptureSource source;
        source.format = "lavfi";
        source.url = "testsrc2=size=" + std::to_string(c.w) + "x" + std::to_string(c.h) +
                     ":rate=10,format=" + c.pixelFormat;
        CaptureOpenError error;
        auto stream = CaptureStream::Open(source, c.outW, c.outH, &error);
        ASSERT_TRUE(stream) << error.text;
        Frame f;
        for (int picture = 0; picture < 3; ++picture) {
            ASSERT_EQ(stream->ReadFrame(f), CaptureStream::Read::Picture);
            EXPECT_EQ(FirstWrongGray(f), "") << "picture " << picture;
        }
    }
}

TEST(FrameGray, MadeForAnyFrameAndDroppedWithItsRows) {
    Frame f(37, 5);
    std::mt19937 rng(9);
    for (uint8_t& v : f.data) v = static_cast<uint8_t>(rng());
    EXPECT_FALSE(f.HasGrays());
    MakeFrameGrays(f);
    EXPECT_EQ(FirstWrongGray(f), "");
    f.Reset(36, 5);
    EXPECT_FALSE(f.HasGrays()) << "grays of rows no longer there";
    f.data.resize(10);
    MakeFrameGrays(f);
    EXPECT_FALSE(f.HasGrays()) << "a frame that does not hold its rows has no grays";
}
}  // namespace
