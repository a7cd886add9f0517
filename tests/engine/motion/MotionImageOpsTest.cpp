/*
 * Checks the per-plane picture operations on inputs small enough to work out by hand, and the gray
 * conversion over all 256 x 256 x 256 colours. Small helpers build a plane, an operation writes
 * through its View(), and the bytes are read back as ints. Output planes must get their size
 * first, because an operation writes into the memory a view points at and answers -1 when sizes
 * disagree. The operations that write a picture return 0 when done, while the pixel count returns
 * the count itself.
 */
#include <gtest/gtest.h>

#include "engine/motion/GrayPlane.h"
#include "engine/motion/ImageOps.h"
#include "engine/motion/RowKernels.h"
#include "tests/engine/motion/MotionTestFrames.h"

namespace {
// Values go in row by row, left to right, each narrowed to a byte. The list must hold no more than
// w * h values, since the copy runs to the list's end and does not check the plane's size.
GrayPlane PlaneOf(int w, int h, std::initializer_list<int> values) {
    GrayPlane p;
    p.Reset(w, h);
    std::copy(values.begin(), values.end(), p.data.begin());
    return p;
}

GrayPlane Filled(int w, int h, uint8_t v) {
    GrayPlane p;
    p.Reset(w, h);
    std::fill(p.data.begin(), p.data.end(), v);
    return p;
}

// Widens the bytes to int, so that they compare with plain integer lists and a failure prints
// numbers instead of characters.
std::vector<int> Values(const GrayPlane& p) {
    return {p.data.begin(), p.data.end()};
}

// Every blue, green, red combination, 256 pixels a row, through every row kernel, GrayOf and RgbToGray.
TEST(MotionImageOps, GrayOfEveryPixelValueIsTheDefinitions) {
    Frame row(256, 1);
    std::vector<uint8_t> gray(256);
    GrayPlane plane;
    plane.Reset(256, 1);
    for (int b = 0; b < 256; ++b)
        for (int g = 0; g < 256; ++g) {
            // Red runs along the row, so one row covers all its values for a fixed blue and green,
            // and the 65536 rows together cover each colour once.
            for (int r = 0; r < 256; ++r) {
                row.data[3 * r] = static_cast<uint8_t>(b);
                row.data[3 * r + 1] = static_cast<uint8_t>(g);
                row.data[3 * r + 2] = static_cast<uint8_t>(r);
            }
            // The definition is worked out once per row, then every implementation is held against
            // the same 256 numbers.
            int expected[256];
            for (int r = 0; r < 256; ++r) expected[r] = GrayByDefinition(b, g, r);
            for (const RowKernels& k : AvailableRowKernels()) {
                k.grayRow(row.data.data(), gray.data(), 256);
                for (int r = 0; r < 256; ++r)
                    ASSERT_EQ(gray[r], expected[r]) << k.name << " at " << b << ", " << g << ", " << r;
            }
            ASSERT_EQ(RgbToGray(plane.View(), ViewOf(row)), 0);
            for (int r = 0; r < 256; ++r) {
                ASSERT_EQ(GrayOf(b, g, r), expected[r]) << b << ", " << g << ", " << r;
                ASSERT_EQ(plane.data[r], expected[r]) << b << ", " << g << ", " << r;
            }
        }
    // A pixel with three equal channels keeps its value as its gray. Test frames built from equal
    // channels rely on this to have exactly known grays.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(GrayOf(v, v, v), v);
}

TEST(MotionImageOps, ThresholdCountsFromItsLevel) {
    const GrayPlane in = PlaneOf(5, 1, {0, 14, 15, 16, 255});
    // The 7 is neither 0 nor 255, so a byte the operation failed to write would show.
    GrayPlane out = Filled(5, 1, 7);
    ASSERT_EQ(ThresholdImage(out.View(), in.View(), 15), 0);
    EXPECT_EQ(Values(out), (std::vector<int>{0, 0, 255, 255, 255}));
    // 128 is the highest level accepted: 16, which passed at 15, now gives 0, and 129 below is
    // refused.
    ASSERT_EQ(ThresholdImage(out.View(), in.View(), 128), 0);
    EXPECT_EQ(Values(out), (std::vector<int>{0, 0, 0, 0, 255}));
    out = Filled(5, 1, 7);
    EXPECT_EQ(ThresholdImage(out.View(), in.View(), 129), -1);
    EXPECT_EQ(Values(out), std::vector<int>(5, 7));  // untouched
}

TEST(MotionImageOps, CountTakesBytesOf128AndMore) {
    EXPECT_EQ(CountMotionPixels(PlaneOf(6, 1, {0, 1, 127, 128, 200, 255}).View()), 3);
    // A plane without pixels counts as 0, unlike a null pointer with a size, which gives -1.
    EXPECT_EQ(CountMotionPixels(GrayPlane().View()), 0);
}

TEST(MotionImageOps, AbsDiffAndStepTowardsGoBothWays) {
    GrayPlane a = PlaneOf(3, 1, {10, 200, 50});
    const GrayPlane b = PlaneOf(3, 1, {200, 10, 50});
    // The first operand is also the destination. 10 - 200 must come out as 190; plain byte
    // arithmetic would wrap to 66.
    ASSERT_EQ(AbsDiffImage(a.View(), b.View()), 0);
    EXPECT_EQ(Values(a), (std::vector<int>{190, 190, 0}));
    GrayPlane step = PlaneOf(5, 1, {0, 255, 100, 100, 100});
    // Each byte moves by at most one towards its target: 0 becomes 1 on the way to 255, 255
    // becomes 254 on the way to 0, and an equal byte stays.
    ASSERT_EQ(StepTowards(step.View(), PlaneOf(5, 1, {255, 0, 100, 101, 99}).View()), 0);
    EXPECT_EQ(Values(step), (std::vector<int>{1, 254, 100, 101, 99}));
}

// Erosion and dilation look only at the neighbours inside the plane: a border is no change.
TEST(MotionImageOps, ErodeAndDilateStopAtTheBorder) {
    GrayPlane out;
    out.Reset(4, 3);
    // Each result is the smallest value of the 3 x 3 neighbourhood. The 0 in the top left corner
    // reaches the four cells around it, as does the 200 in the opposite corner, while the bottom
    // left corner stays 255 because nothing outside counts as 0.
    ASSERT_EQ(ErodeImage(out.View(), PlaneOf(4, 3,
                                             {0, 255, 255, 255,    //
                                              255, 255, 255, 255,  //
                                              255, 255, 255, 200})
                                         .View()),
              0);
    EXPECT_EQ(Values(out), (std::vector<int>{0, 0, 255, 255,  //
                                             0, 0, 200, 200,  //
                                             255, 255, 200, 200}));
    // The mirror image with the largest value: the single 9 spreads to its three neighbours inside
    // the plane.
    ASSERT_EQ(DilateImage(out.View(), PlaneOf(4, 3,
                                              {0, 0, 0, 0,  //
                                               0, 0, 0, 0,  //
                                               0, 0, 0, 9})
                                          .View()),
              0);
    EXPECT_EQ(Values(out), (std::vector<int>{0, 0, 0, 0,  //
                                             0, 0, 9, 9,  //
                                             0, 0, 9, 9}));
}

TEST(MotionImageOps, ChannelsAreBlueGreenRedAndOnlyThose) {
    Frame f(2, 1);
    FillRect(f, 0, 0, 2, 1, 1, 2, 3);
    GrayPlane p = Filled(2, 1, 9);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(ExtractChannel(p.View(), ViewOf(f), k), 0);
        // The fill was blue 1, green 2, red 3, so channel k must read k + 1.
        EXPECT_EQ(Values(p), std::vector<int>(2, k + 1));
    }
    ASSERT_EQ(InsertChannel(ViewOf(f), Filled(2, 1, 77).View(), 1), 0);
    EXPECT_EQ(std::vector<int>(f.data.begin(), f.data.end()), (std::vector<int>{1, 77, 3, 1, 77, 3}));
    // The nearest indexes on either side of the valid 0 to 2.
    for (int k : {-1, 3}) {
        EXPECT_EQ(ExtractChannel(p.View(), ViewOf(f), k), -1);
        EXPECT_EQ(InsertChannel(ViewOf(f), p.View(), k), -1);
    }
    EXPECT_EQ(std::vector<int>(f.data.begin(), f.data.end()), (std::vector<int>{1, 77, 3, 1, 77, 3}));
}

TEST(MotionImageOps, MaxMergeTakesTheLarger) {
    GrayPlane a = PlaneOf(3, 1, {5, 200, 0});
    // Merging in place is allowed: the destination is the first input too.
    ASSERT_EQ(MaxMergeImage(a.View(), a.View(), PlaneOf(3, 1, {9, 100, 0}).View()), 0);
    EXPECT_EQ(Values(a), (std::vector<int>{9, 200, 0}));
}

// A block's sum is divided by 64 even where the plane's edge makes the block smaller.
TEST(MotionImageOps, PixellateDividesEveryBlockBy64) {
    GrayPlane out;
    out.Reset(10, 9);
    ASSERT_EQ(PixellatePlane(out.View(), Filled(10, 9, 64).View()), 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) {
            // With every pixel at 64, the sum over 64 equals the number of pixels in the block: 64
            // for a full one, 16 for the 2 x 8 blocks at the right, 8 along the bottom row and 2
            // in the corner.
            const int rows = y < 8 ? 8 : 1, cols = x < 8 ? 8 : 2;
            EXPECT_EQ(out.data[y * 10 + x], rows * cols) << x << ", " << y;
        }
}

TEST(MotionImageOps, FilterMaskDrawsTheOutline) {
    // A 3 x 3 square in a 5 x 5 plane: its centre and the outside give 0, its border is raised.
    GrayPlane square = Filled(5, 5, 0), out;
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) square.data[y * 5 + x] = 255;
    out.Reset(5, 5);
    ASSERT_EQ(FilterMask(out.View(), square.View()), 0);
    EXPECT_EQ(Values(out), (std::vector<int>{0, 0,   0,   0,   0,  //
                                             0, 255, 255, 255, 0,  //
                                             0, 255, 0,   255, 0,  //
                                             0, 255, 255, 255, 0,  //
                                             0, 0,   0,   0,   0}));
    // A full mask: the weights used at the border add up to 1 or 2, and the outline is the border.
    ASSERT_EQ(FilterMask(out.View(), Filled(5, 5, 255).View()), 0);
    EXPECT_EQ(Values(out), (std::vector<int>{255, 255, 255, 255, 255,  //
                                             255, 0,   0,   0,   255,  //
                                             255, 0,   0,   0,   255,  //
                                             255, 0,   0,   0,   255,  //
                                             255, 255, 255, 255, 255}));
}

TEST(MotionImageOps, MismatchedOrSharedPlanesAreRefused) {
    // Both planes hold 12 bytes, so a check of the byte count alone would let them through; width
    // and height have to match separately.
    GrayPlane a = Filled(4, 3, 1), b = Filled(3, 4, 2);
    EXPECT_EQ(AbsDiffImage(a.View(), b.View()), -1);
    EXPECT_EQ(ErodeImage(a.View(), b.View()), -1);
    // Source and destination may not be the same plane here: neighbours would be read after they
    // had been overwritten.
    EXPECT_EQ(ErodeImage(a.View(), a.View()), -1);
    EXPECT_EQ(PixellatePlane(a.View(), a.View()), -1);
    EXPECT_EQ(RgbToGray(a.View(), ViewOf(Frame(3, 4))), -1);
    EXPECT_EQ(CountMotionPixels(GrayView{nullptr, 4, 3, 4}), -1);
    EXPECT_EQ(Values(a), std::vector<int>(12, 1));
}
}  // namespace
