#include <gtest/gtest.h>

#include "engine/motion/MotionReference.h"
#include "platform/media/FrameGray.h"
#include "tests/engine/motion/MotionTestFrames.h"

namespace {
TEST(MotionReference, EachComparisonIsAgainstThePictureSetOrTakenLast) {
    const Frame a = NoiseFrame(50, 20, 5), b = GrayFrame(50, 20, 0), c = NoiseFrame(50, 20, 6),
                d = GrayFrame(50, 20, 200);
    MotionReference reference;
    EXPECT_FALSE(reference.Fits(50, 20));
    EXPECT_EQ(reference.Compare(a), -1.0);
    reference.Set(a);
    EXPECT_TRUE(reference.Fits(50, 20));
    const int64_t before = MotionReference::Compared();
    EXPECT_EQ(reference.Compare(b), LevelByDefinition(b, a));
    reference.TakeCompared(b);
    EXPECT_EQ(reference.Compare(c), LevelByDefinition(c, b));
    EXPECT_EQ(reference.Compare(d), LevelByDefinition(d, b));  // c was not taken
    reference.TakeCompared(d);
    reference.TakeCompared(a);  // nothing compared since
    EXPECT_EQ(reference.Compare(a), LevelByDefinition(a, d));
    reference.Set(c);
    reference.TakeCompared(a);  // a set picture wins over what was compared before it
    EXPECT_EQ(reference.Compare(c), 0.0);
    EXPECT_EQ(MotionReference::Compared() - before, 5);
}

TEST(MotionReference, PicturesOfAnotherSizeOrNoneAreRefused) {
    const Frame a = NoiseFrame(50, 20, 5), other = NoiseFrame(20, 50, 5);
    MotionReference reference;
    reference.Set(a);
    EXPECT_FALSE(reference.Fits(20, 50));
    EXPECT_EQ(reference.Compare(other), -1.0);
    reference.TakeCompared(other);  // a refused comparison leaves the reference as it was
    EXPECT_EQ(reference.Compare(a), 0.0);
    Frame shortBuffer = a;
    shortBuffer.data.resize(10);  // a buffer that does not hold its rows reads as no picture
    reference.Set(shortBuffer);
    EXPECT_FALSE(reference.Fits(50, 20));
    EXPECT_EQ(reference.Compare(a), -1.0);
}
// A capture's frames bring their grays; other frames do not. Whichever a comparison gets, its level
// and the reference it leaves are those of the pictures.
TEST(MotionReference, PicturesWithOrWithoutTheirGraysGiveTheLevelsOfThePictures) {
    const auto withGrays = [](Frame f) {
        MakeFrameGrays(f);
        return f;
    };
    struct Case {
        int w, h;
        bool setWithGrays, comparedWithGrays, nextWithGrays;
    } cases[] = {
        {320, 240, true, true, true}, {320, 240, false, true, false}, {320, 240, true, false, true},
        {1, 1, true, true, false},    {33, 9, false, false, true},    {67, 13, true, true, true},
        {3, 97, false, true, true},   {131, 7, true, false, false},   {333, 17, true, true, false},
    };
    uint32_t seed = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.w) + " x " + std::to_string(c.h) + (c.setWithGrays ? " set+" : " set-") +
            (c.comparedWithGrays ? " compared+" : " compared-") + (c.nextWithGrays ? " next+" : " next-"));
        const Frame a = NoiseFrame(c.w, c.h, ++seed), b = NoiseFrame(c.w, c.h, ++seed),
                    d = NoiseFrame(c.w, c.h, ++seed);
        MotionReference reference;
        reference.Set(c.setWithGrays ? withGrays(a) : a);
        const Frame compared = c.comparedWithGrays ? withGrays(b) : b;
        EXPECT_EQ(reference.Compare(compared), LevelByDefinition(b, a));
        reference.TakeCompared(compared);
        EXPECT_EQ(reference.Compare(c.nextWithGrays ? withGrays(d) : d), LevelByDefinition(d, b));
        EXPECT_EQ(reference.Compare(c.nextWithGrays ? withGrays(b) : b), 0.0);
    }
}

// A frame that brings its grays is compared by them: its colour rows are not read again.
TEST(MotionReference, AFrameThatBringsItsGraysIsComparedByThem) {
    const Frame a = NoiseFrame(64, 16, 3), b = NoiseFrame(64, 16, 4);
    Frame aWithGrays = a;
    MakeFrameGrays(aWithGrays);
    Frame bWithGraysOfA = b;
    bWithGraysOfA.gray = aWithGrays.gray;
    MotionReference reference;
    reference.Set(a);
    EXPECT_EQ(reference.Compare(bWithGraysOfA), 0.0);
    reference.Set(bWithGraysOfA);
    EXPECT_EQ(reference.Compare(a), 0.0);
    EXPECT_GT(reference.Compare(b), 0.0);
}
}  // namespace
