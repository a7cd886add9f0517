#include <gtest/gtest.h>

#include "engine/motion/MotionReference.h"
#include "tests/engine/motion/MotionTestFrames.h"

namespace {
TEST(MotionReference, EachComparisonIsAgainstThePictureSetOrTakenLast) {
    const Frame a = NoiseFrame(50, 20, 5), b = GrayFrame(50, 20, 0), c = NoiseFrame(50, 20, 6),
                d = GrayFrame(50, 20, 200);
    MotionReference reference;
    EXPECT_FALSE(reference.Fits(50, 20));
    EXPECT_EQ(reference.Compare(ViewOf(a)), -1.0);
    reference.Set(ViewOf(a));
    EXPECT_TRUE(reference.Fits(50, 20));
    const int64_t before = MotionReference::Compared();
    EXPECT_EQ(reference.Compare(ViewOf(b)), LevelByDefinition(b, a));
    reference.TakeCompared();  // b
    EXPECT_EQ(reference.Compare(ViewOf(c)), LevelByDefinition(c, b));
    EXPECT_EQ(reference.Compare(ViewOf(d)), LevelByDefinition(d, b));  // c was not taken
    reference.TakeCompared();                                          // d
    reference.TakeCompared();                                          // nothing compared since
    EXPECT_EQ(reference.Compare(ViewOf(a)), LevelByDefinition(a, d));
    reference.Set(ViewOf(c));
    reference.TakeCompared();  // a set picture wins over what was compared before it
    EXPECT_EQ(reference.Compare(ViewOf(c)), 0.0);
    EXPECT_EQ(MotionReference::Compared() - before, 5);
}

TEST(MotionReference, PicturesOfAnotherSizeOrNoneAreRefused) {
    const Frame a = NoiseFrame(50, 20, 5), other = NoiseFrame(20, 50, 5);
    MotionReference reference;
    reference.Set(ViewOf(a));
    EXPECT_FALSE(reference.Fits(20, 50));
    EXPECT_EQ(reference.Compare(ViewOf(other)), -1.0);
    reference.TakeCompared();  // a refused comparison leaves the reference as it was
    EXPECT_EQ(reference.Compare(ViewOf(a)), 0.0);
    Frame shortBuffer = a;
    shortBuffer.data.resize(10);  // a buffer that does not hold its rows reads as no picture
    reference.Set(ViewOf(shortBuffer));
    EXPECT_FALSE(reference.Fits(50, 20));
    EXPECT_EQ(reference.Compare(ViewOf(a)), -1.0);
}
}  // namespace
