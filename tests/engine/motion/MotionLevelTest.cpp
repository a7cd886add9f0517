/*
 * Checks the motion level, the percentage of pixels whose gray changed by 15 or more and whose
 * neighbours inside the picture changed too. The level is computed by the fast path, by the plain
 * plane operations and by a per-pixel definition, and the results must be equal to the last bit.
 * Below that, each available row kernel is tested alone: it turns two rows into one change bit per
 * pixel, from colours, from grays or from one of each. The remaining tests cover the variants that
 * take ready grays, rows with padding, and pictures that do not fit together. Random pictures come
 * from fixed seeds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/motion/GrayPlane.h"
#include "engine/motion/ImageOps.h"
#include "engine/motion/MotionLevel.h"
#include "engine/motion/RowKernels.h"
#include "platform/media/CpuForms.h"
#include "tests/engine/motion/MotionTestFrames.h"

namespace {
// Each call brings its own scratch, so nothing left by an earlier comparison can influence the
// result.
double Level(const Frame& latest, const Frame& previous) {
    std::vector<uint64_t> scratch;
    return MotionLevelPercent(ViewOf(latest), ViewOf(previous), scratch);
}

// The same steps through the plain primitives, planes and all.
double LevelThroughPrimitives(const Frame& latest, const Frame& previous) {
    // Two planes are enough because they swap roles: x holds the previous grays, then the
    // differences, then the eroded mask, and y holds the latest grays, then the mask. The erosion
    // has to go from y to x, since it refuses to work in place. Statuses are not looked at, so
    // callers must pass frames of equal size.
    GrayPlane x, y;
    x.Reset(latest.width, latest.height);
    y.Reset(latest.width, latest.height);
    RgbToGray(x.View(), ViewOf(previous));
    RgbToGray(y.View(), ViewOf(latest));
    AbsDiffImage(x.View(), y.View());
    ThresholdImage(y.View(), x.View(), 15);
    ErodeImage(x.View(), y.View());
    return MotionLevelFromCount(CountMotionPixels(x.View()), latest.width, latest.height);
}

// A gray frame of random values in [lo, hi].
Frame RandomGrayFrame(int w, int h, int lo, int hi, uint32_t seed) {
    Frame f(w, h);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(lo, hi);
    // One draw fills all three channels, which makes the pixel's gray equal to the drawn value.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::fill_n(f.StoredRow(y) + 3 * x, 3, static_cast<uint8_t>(v(rng)));
    return f;
}

// Each channel moved by one value in [-14, 14] per pixel: the gray moves by that value exactly.
Frame ShiftedBelowThreshold(const Frame& gray, uint32_t seed) {
    // The input must stay within 14 to 241, or a shift would wrap around the byte and become a
    // huge change. The caller uses 20 to 230, which gives 6 to 244.
    Frame f = gray;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-14, 14);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            std::fill_n(f.StoredRow(y) + 3 * x, 3, static_cast<uint8_t>(f.StoredRow(y)[3 * x] + d(rng)));
    return f;
}

// `base` with rectangles of random colour and size scattered over it.
Frame WithBlobs(const Frame& base, int count, uint32_t seed) {
    Frame f = base;
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        const int w = 1 + rng() % 12, h = 1 + rng() % 12;
        // Positions start at -2, so rectangles may hang over the edges. In a frame one row high
        // each starts at row -2, and only those at least 3 high touch the picture. The order in
        // which the arguments draw from rng is up to the compiler, so tests must compare with the
        // definition and not with fixed numbers.
        FillRect(f, static_cast<int>(rng() % f.width) - 2, static_cast<int>(rng() % f.height) - 2, w, h,
                 rng(), rng(), rng());
    }
    return f;
}

// Takes the frame by value, so a shared base picture stays as it was and calls can be nested.
Frame With(Frame f, int x, int y, int w, int h, uint8_t v) {
    FillRect(f, x, y, w, h, v, v, v);
    return f;
}

struct Case {
    std::string name;
    Frame latest, previous;
    int64_t changed;  // pixels left after the erosion; -1: only the definition knows
};

std::vector<Case> Cases() {
    // 40 x 30 is 1200 pixels, so 12 remaining pixels are exactly one percent.
    const Frame gray40 = GrayFrame(40, 30, 50);
    const Frame noise = NoiseFrame(64, 48, 1);
    const Frame varied = RandomGrayFrame(50, 40, 20, 230, 2);
    const Frame line = GrayFrame(37, 1, 90);
    // The counts follow from the erosion. A line two pixels wide vanishes because each of its
    // pixels touches an unchanged row. The 2 x 2 corner block keeps only pixel (39, 29), whose
    // neighbours inside the picture all changed. In the single row, the unchanged pixel 10 also
    // removes 9 and 11, so 37 becomes 34.
    return {
        {"identical noise", noise, noise, 0},
        // An 8 x 8 square moved 3 to the right leaves two 3 x 8 strips; each keeps its middle column
        // without the end rows.
        {"moved square", With(gray40, 13, 10, 8, 8, 200), With(gray40, 10, 10, 8, 8, 200), 12},
        {"noise below the threshold", ShiftedBelowThreshold(varied, 3), varied, 0},
        {"a change of 14 everywhere", GrayFrame(40, 30, 114), GrayFrame(40, 30, 100), 0},
        {"a change of 15 everywhere", GrayFrame(40, 30, 115), GrayFrame(40, 30, 100), 1200},
        {"full change", GrayFrame(33, 17, 255), GrayFrame(33, 17, 0), 33 * 17},
        {"single pixel", With(gray40, 20, 15, 1, 1, 255), gray40, 0},
        {"vertical line one pixel wide", With(gray40, 20, 0, 1, 30, 255), gray40, 0},
        {"horizontal line one pixel wide", With(gray40, 0, 12, 40, 1, 255), gray40, 0},
        {"line two pixels wide", With(gray40, 0, 12, 40, 2, 255), gray40, 0},
        {"3 x 3 block keeps its centre", With(gray40, 5, 5, 3, 3, 255), gray40, 1},
        {"2 x 2 block in a corner keeps the corner", With(gray40, 38, 28, 2, 2, 255), gray40, 1},
        {"1 x 1 changed", GrayFrame(1, 1, 200), GrayFrame(1, 1, 10), 1},
        {"1 x 1 unchanged", GrayFrame(1, 1, 10), GrayFrame(1, 1, 10), 0},
        {"one row, all changed", With(line, 0, 0, 37, 1, 0), line, 37},
        {"one row, one pixel unchanged", With(With(line, 0, 0, 37, 1, 0), 10, 0, 1, 1, 90), line, 34},
        // Red 85 and blue 255 weigh alike (gray 18); read as blue and red they would give 6 and 54.
        {"colour change of equal gray",
         [] {
             // With blue and red swapped the difference would be 54 - 6 = 48, and all 256 pixels
             // would count; the expected 0 catches that.
             Frame f(16, 16);
             FillRect(f, 0, 0, 16, 16, 0, 0, 85);
             return f;
         }(),
         [] {
             Frame f(16, 16);
             FillRect(f, 0, 0, 16, 16, 255, 0, 0);
             return f;
         }(),
         0},
        {"odd size 67 x 13", WithBlobs(NoiseFrame(67, 13, 4), 12, 5), NoiseFrame(67, 13, 4), -1},
        {"odd size 131 x 7", WithBlobs(NoiseFrame(131, 7, 6), 20, 7), NoiseFrame(131, 7, 6), -1},
        {"odd size 3 x 97", WithBlobs(NoiseFrame(3, 97, 8), 15, 9), NoiseFrame(3, 97, 8), -1},
    };
}

TEST(MotionLevel, FramePairsGiveTheLevelOfTheDefinition) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const double expected = LevelByDefinition(c.latest, c.previous);
        // Where the count is known by hand it checks the definition itself, so that the reference
        // is not trusted blindly; the scattered blobs have no such count.
        if (c.changed >= 0) {
            EXPECT_EQ(ChangedAfterErosionByDefinition(c.latest, c.previous), c.changed);
            EXPECT_EQ(expected, MotionLevelFromCount(c.changed, c.latest.width, c.latest.height));
        }
        EXPECT_EQ(Level(c.latest, c.previous), expected);
    }
}

TEST(MotionLevel, MovedSquareIsOnePercent) {
    const Frame gray40 = GrayFrame(40, 30, 50);
    EXPECT_EQ(Level(With(gray40, 13, 10, 8, 8, 200), With(gray40, 10, 10, 8, 8, 200)), 1.0);
}

TEST(MotionLevel, FastMatchesThePrimitivesOnRandomFrames) {
    // The widths lie closely around 32 and 64, where a row's change bits spill into another 64-bit
    // word or a block of pixels is left incomplete, and some pictures are too small to have an
    // interior.
    const std::pair<int, int> sizes[] = {{640, 480}, {1, 1},  {2, 3},  {31, 5},  {33, 9},  {34, 2},  {63, 4},
                                         {64, 4},    {65, 4}, {66, 3}, {97, 13}, {130, 7}, {333, 17}};
    uint32_t seed = 10;
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Frame previous = NoiseFrame(w, h, ++seed);
        // The number of blobs grows with the area: one for 1 x 1, 3073 for 640 x 480.
        const Frame latest = WithBlobs(previous, 1 + w * h / 100, ++seed);
        // The slow route is compared with both others, so a failure tells whether the fast path or
        // a primitive departs from the definition.
        const double plain = LevelThroughPrimitives(latest, previous);
        EXPECT_EQ(Level(latest, previous), plain);
        EXPECT_EQ(plain, LevelByDefinition(latest, previous));
    }
}

TEST(MotionLevel, EveryRowKernelGivesTheDefinitionsBits) {
    std::mt19937 rng(77);
    for (const RowKernels& k : AvailableRowKernels()) {
        SCOPED_TRACE(k.name);
        // Widths up to 200 take one to four words and leave every possible remainder in the last
        // one.
        for (int w = 1; w <= 200; ++w) {
            const Frame a = NoiseFrame(w, 1, rng()), b = WithBlobs(a, 3, rng());
            // One word for every 64 pixels begun, so 65 pixels need two. The words start with a
            // mixed pattern, so that one the kernel leaves unwritten does not pass for a result.
            std::vector<uint64_t> bits((w + 63) / 64, 0x5a5a5a5a5a5a5a5aull);
            k.changeRow(a.data.data(), b.data.data(), bits.data(), w);
            for (int x = 0; x < static_cast<int>(bits.size()) * 64; ++x) {
                // Bits beyond the last pixel must be 1. The erosion then finds no unchanged
                // neighbour there, in keeping with its rule that the border is no change.
                bool want = true;  // past the row
                if (x < w) {
                    const uint8_t *p = &a.data[3 * x], *q = &b.data[3 * x];
                    want = std::abs(GrayByDefinition(p[0], p[1], p[2]) -
                                    GrayByDefinition(q[0], q[1], q[2])) >= 15;
                }
                // Pixel x is bit x % 64 of word x / 64, counted from the lowest bit: pixel 70 is
                // bit 6 of word 1.
                ASSERT_EQ((bits[x / 64] >> (x % 64)) & 1, want ? 1u : 0u) << "width " << w << " pixel " << x;
            }
            std::vector<uint8_t> gray(w);
            k.grayRow(a.data.data(), gray.data(), w);
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(gray[x], GrayByDefinition(a.data[3 * x], a.data[3 * x + 1], a.data[3 * x + 2]))
                    << "width " << w << " pixel " << x;
        }
    }
}

TEST(MotionLevel, TheLevelRunsTheChosenRowForm) {
    // What is expected depends on the machine: with AVX2 chosen, both kernels must be on offer and
    // the wide one preferred, otherwise the portable one stands alone.
    const bool wide = ChosenCpuForms().motionRows == CpuForm::Avx2;
    EXPECT_EQ(AvailableRowKernels().size(), wide ? 2u : 1u);
    EXPECT_EQ(std::string(FastestRowKernels().name), wide ? "avx2" : "portable");
}

TEST(MotionLevel, EveryRowKernelAgainstGraysGivesTheBitsOfThePictures) {
    std::mt19937 rng(78);
    for (const RowKernels& k : AvailableRowKernels()) {
        SCOPED_TRACE(k.name);
        for (int w = 1; w <= 200; ++w) {
            const Frame a = NoiseFrame(w, 1, rng()), b = WithBlobs(a, 3, rng());
            const size_t words = (w + 63) / 64;
            // The two start from different contents, zeros and a pattern, so a word that neither
            // call writes makes the comparison fail.
            std::vector<uint64_t> want(words), got(words, 0x5a5a5a5a5a5a5a5aull);
            k.changeRow(a.data.data(), b.data.data(), want.data(), w);
            // grayA has one byte more than the row, a guard that shows a kernel storing whole
            // blocks beyond the width.
            std::vector<uint8_t> grayB(w), grayA(w + 1, 0x77);
            k.grayRow(b.data.data(), grayB.data(), w);
            // Compares the colours of a with the ready grays of b, and leaves the grays of a
            // behind in the same pass.
            k.changeRowGray(a.data.data(), grayB.data(), grayA.data(), got.data(), w);
            ASSERT_EQ(got, want) << "width " << w;
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(grayA[x], GrayByDefinition(a.data[3 * x], a.data[3 * x + 1], a.data[3 * x + 2]))
                    << "width " << w << " pixel " << x;
            ASSERT_EQ(grayA[w], 0x77) << "width " << w << ": written past the row";
        }
    }
}

TEST(MotionLevel, EveryRowKernelOfGraysGivesTheBitsOfThePictures) {
    std::mt19937 rng(79);
    for (const RowKernels& k : AvailableRowKernels()) {
        SCOPED_TRACE(k.name);
        for (int w = 1; w <= 200; ++w) {
            const Frame a = NoiseFrame(w, 1, rng()), b = WithBlobs(a, 3, rng());
            const size_t words = (w + 63) / 64;
            std::vector<uint64_t> want(words), got(words, 0x5a5a5a5a5a5a5a5aull);
            k.changeRow(a.data.data(), b.data.data(), want.data(), w);
            std::vector<uint8_t> grayA(w), grayB(w);
            k.grayRow(a.data.data(), grayA.data(), w);
            k.grayRow(b.data.data(), grayB.data(), w);
            // With both sides already gray only the comparison is left, and it must give the same
            // words, including the ones past the row.
            k.changeRowOfGrays(grayA.data(), grayB.data(), got.data(), w);
            ASSERT_EQ(got, want) << "width " << w;
        }
    }
}

TEST(MotionLevel, OfGraysIsTheLevelOfThePictures) {
    const std::pair<int, int> sizes[] = {{640, 480}, {1, 1}, {2, 3}, {33, 9}, {66, 3}, {97, 13}, {333, 17}};
    uint32_t seed = 60;
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Frame previous = NoiseFrame(w, h, ++seed);
        const Frame latest = WithBlobs(previous, 1 + w * h / 100, ++seed);
        GrayPlane previousGray, latestGray;
        // The planes need the frame's size before the conversion, which refuses any other; its
        // status is not checked here.
        for (GrayPlane* p : {&previousGray, &latestGray}) p->Reset(w, h);
        RgbToGray(previousGray.View(), ViewOf(previous));
        RgbToGray(latestGray.View(), ViewOf(latest));
        std::vector<uint64_t> scratch;
        EXPECT_EQ(MotionLevelOfGrays(latestGray.View(), previousGray.View(), scratch),
                  Level(latest, previous));
    }
    GrayPlane right, wrong;
    // 8 x 6 and 6 x 8 hold the same 48 bytes, so only a comparison of width and height can tell
    // them apart.
    right.Reset(8, 6);
    wrong.Reset(6, 8);
    std::vector<uint64_t> scratch;
    EXPECT_EQ(MotionLevelOfGrays(right.View(), wrong.View(), scratch), -1.0);
    EXPECT_EQ(MotionLevelOfGrays(wrong.View(), right.View(), scratch), -1.0);
}

TEST(MotionLevel, AgainstGraysIsTheLevelAgainstThePicture) {
    const std::pair<int, int> sizes[] = {{640, 480}, {1, 1}, {2, 3}, {33, 9}, {66, 3}, {97, 13}, {333, 17}};
    uint32_t seed = 40;
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Frame previous = NoiseFrame(w, h, ++seed);
        const Frame latest = WithBlobs(previous, 1 + w * h / 100, ++seed);
        GrayPlane previousGray, latestGray, want;
        for (GrayPlane* p : {&previousGray, &latestGray, &want}) p->Reset(w, h);
        RgbToGray(previousGray.View(), ViewOf(previous));
        RgbToGray(want.View(), ViewOf(latest));
        std::vector<uint64_t> scratch;
        // This form also fills latestGray, which must match a separate conversion, so that it can
        // serve as the previous grays of a later comparison.
        EXPECT_EQ(MotionLevelPercent(ViewOf(latest), previousGray.View(), latestGray.View(), scratch),
                  Level(latest, previous));
        EXPECT_EQ(latestGray.data, want.data);
    }
}

TEST(MotionLevel, AgainstGraysOfAnotherSizeIsRefused) {
    const Frame latest = NoiseFrame(8, 6, 1);
    GrayPlane right, wrong;
    right.Reset(8, 6);
    wrong.Reset(6, 8);
    std::vector<uint64_t> scratch;
    // First the previous grays have the wrong shape, then the plane that receives the latest ones.
    // That plane must still be all zeros afterwards, so the sizes are checked before anything is
    // written.
    EXPECT_EQ(MotionLevelPercent(ViewOf(latest), wrong.View(), right.View(), scratch), -1.0);
    EXPECT_EQ(MotionLevelPercent(ViewOf(latest), right.View(), wrong.View(), scratch), -1.0);
    EXPECT_EQ(wrong.data, std::vector<uint8_t>(48, 0));
    // An empty view for the new grays is refused too; it does not mean that they are not wanted.
    EXPECT_EQ(MotionLevelPercent(ViewOf(latest), right.View(), GrayView{}, scratch), -1.0);
}

TEST(MotionLevel, RowsWithPaddingGiveTheSameLevel) {
    const Frame previous = NoiseFrame(45, 11, 30);
    const Frame latest = WithBlobs(previous, 8, 31);
    // The same pictures with 7 bytes of junk after every row.
    const auto padded = [](const Frame& f) {
        Frame p;
        // 45 pixels take 135 bytes, so each row starts 142 bytes after the one before. Code that
        // steps by width * 3 would drift into the junk from the second row on.
        p.width = f.width, p.height = f.height, p.stride = f.width * 3 + 7;
        p.data.assign(static_cast<size_t>(p.stride) * p.height, 0xff);
        for (int y = 0; y < f.height; ++y) std::copy_n(f.StoredRow(y), f.width * 3, p.StoredRow(y));
        return p;
    };
    EXPECT_EQ(Level(padded(latest), padded(previous)), Level(latest, previous));
    // Rules out that the two levels above agree only because both are 0 or both were refused with
    // -1.
    EXPECT_GT(Level(latest, previous), 0.0);
}

TEST(MotionLevel, FramesOfDifferentSizesOrNoneAreRefused) {
    EXPECT_EQ(Level(GrayFrame(8, 6, 0), GrayFrame(6, 8, 0)), -1.0);
    EXPECT_EQ(Level(GrayFrame(8, 6, 0), Frame()), -1.0);
    // Two empty frames have equal sizes and give level 0, whereas an empty one against a real one
    // is refused.
    EXPECT_EQ(Level(Frame(), Frame()), 0.0);
    Frame shortBuffer = GrayFrame(8, 6, 0);
    // 8 x 6 pixels need 144 bytes. The frame still states its size, so the buffer's length has to
    // be checked before a row is read.
    shortBuffer.data.resize(10);  // a buffer that does not hold its rows reads as no frame
    EXPECT_EQ(Level(shortBuffer, GrayFrame(8, 6, 0)), -1.0);
}
}  // namespace
