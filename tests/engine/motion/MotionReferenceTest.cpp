#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/motion/MotionReference.h"
#include "platform/media/FrameGray.h"
#include "tests/engine/motion/MotionTestFrames.h"
#include "tests/kit/CapturingThread.h"
#include "tests/kit/WaitUntil.h"

namespace {
// The frame as a capture thread hands it out, with its grays.
Frame WithGrays(Frame f) {
    MakeFrameGrays(f);
    return f;
}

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
        reference.Set(c.setWithGrays ? WithGrays(a) : a);
        const Frame compared = c.comparedWithGrays ? WithGrays(b) : b;
        EXPECT_EQ(reference.Compare(compared), LevelByDefinition(b, a));
        reference.TakeCompared(compared);
        EXPECT_EQ(reference.Compare(c.nextWithGrays ? WithGrays(d) : d), LevelByDefinition(d, b));
        EXPECT_EQ(reference.Compare(c.nextWithGrays ? WithGrays(b) : b), 0.0);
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

// A capture thread measures its pictures against the reference of the moment; a comparison takes
// such a level only when it was measured against the reference it compares with now.
TEST(MotionReference, ALevelMeasuredOnTheCaptureThreadIsTakenOnlyAgainstItsOwnReference) {
    const Frame a = WithGrays(NoiseFrame(64, 24, 11)), b = WithGrays(NoiseFrame(64, 24, 12)),
                c = WithGrays(NoiseFrame(64, 24, 13)), d = WithGrays(NoiseFrame(64, 24, 14));
    MotionReference reference(std::chrono::hours(1));
    std::function<void(Frame&)> capture = reference.CaptureWork();
    reference.Set(a);
    Frame p = b;
    capture(p);
    EXPECT_EQ(p.levelAgainst, 0u) << "measured before any comparison asked for it";
    EXPECT_EQ(reference.Compare(b), LevelByDefinition(b, a));

    capture(p);
    ASSERT_NE(p.levelAgainst, 0u);
    EXPECT_EQ(p.level, LevelByDefinition(b, a));
    p.level = 77.0;  // a level it takes as it is
    EXPECT_EQ(reference.Compare(p), 77.0);

    Frame q = c;
    capture(q);  // against a
    reference.TakeCompared(p);
    EXPECT_EQ(reference.Compare(q), LevelByDefinition(c, b)) << "a level against the replaced reference";
    reference.Set(d);
    EXPECT_EQ(reference.Compare(q), LevelByDefinition(c, d)) << "a level against the replaced reference";

    // Another camera's reference of the same picture takes none of this one's levels.
    MotionReference other;
    other.Set(d);
    capture(q);
    q.level = 77.0;
    EXPECT_EQ(other.Compare(q), LevelByDefinition(c, d));

    // Pictures of another size, or without their grays, are not measured.
    Frame small = WithGrays(NoiseFrame(32, 24, 15)), noGrays = NoiseFrame(64, 24, 13);
    capture(small);
    capture(noGrays);
    EXPECT_EQ(small.levelAgainst, 0u);
    EXPECT_EQ(noGrays.levelAgainst, 0u);
}

TEST(MotionReference, ItsCaptureThreadStopsMeasuringOnceComparisonsStop) {
    const Frame a = WithGrays(NoiseFrame(64, 24, 11));
    MotionReference reference(std::chrono::milliseconds(20));
    std::function<void(Frame&)> capture = reference.CaptureWork();
    reference.Set(a);
    Frame r = a;
    EXPECT_TRUE(WaitUntil([&] {
        reference.Compare(r);
        capture(r);
        return r.levelAgainst != 0;
    }));
    EXPECT_TRUE(WaitUntil([&] {
        capture(r);
        return r.levelAgainst == 0;
    }));
}

// The motion tick compares, takes and sets references while a capture thread measures every
// picture it reads: each level is the one of the pictures compared.
TEST(MotionReference, ACaptureThreadMeasuringWhileTheReferenceChangesGivesTheLevelsOfThePictures) {
    constexpr int kPictures = 4;
    std::vector<Frame> pictures;
    for (int i = 0; i < kPictures; ++i) pictures.push_back(WithGrays(NoiseFrame(48, 16, 40 + i)));
    double expected[kPictures][kPictures];
    for (int i = 0; i < kPictures; ++i)
        for (int j = 0; j < kPictures; ++j) expected[i][j] = LevelByDefinition(pictures[i], pictures[j]);

    MotionReference reference(std::chrono::hours(1));
    CapturingThread capturing(pictures, reference.CaptureWork());

    int ref = 0, measured = 0;
    reference.Set(pictures[0]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int tick = 0; (tick < 3000 || measured < 100) && std::chrono::steady_clock::now() < deadline;
         ++tick) {
        const std::shared_ptr<const CapturingThread::Captured> latest = capturing.Latest();
        if (!latest) continue;
        measured += latest->frame.levelAgainst != 0;
        const double level = reference.Compare(latest->frame);
        if (level != expected[latest->index][ref]) {
            ADD_FAILURE() << "tick " << tick << ": " << level << " where the pictures give "
                          << expected[latest->index][ref];
            break;
        }
        if (tick % 3 == 0) {
            reference.TakeCompared(latest->frame);
            ref = latest->index;
        } else if (tick % 7 == 0) {
            ref = (tick / 7) % kPictures;
            reference.Set(pictures[static_cast<size_t>(ref)]);
        }
    }
    EXPECT_GE(measured, 100) << "the capture thread measured too little to tell";
}
}  // namespace
