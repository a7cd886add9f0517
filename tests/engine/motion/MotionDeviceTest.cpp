#include <gtest/gtest.h>

#include <functional>

#include "engine/motion/FrameCopy.h"
#include "engine/motion/HighlightModes.h"
#include "engine/motion/MotionDevice.h"
#include "tests/engine/motion/MotionTestFrames.h"

namespace {
// A gray scene and the same scene with a 6 x 6 block of light gray at (8, 5).
class HighlightViews : public ::testing::Test {
protected:
    const Frame scene = GrayFrame(24, 16, 50);
    const Frame moved = [this] {
        Frame f = scene;
        FillRect(f, 8, 5, 6, 6, 200, 200, 200);
        return f;
    }();
    CMotionDevice device;

    // What the device draws for `frame` in view type `type`.
    Frame Draw(int type, const Frame& frame) {
        Frame picture(frame.width, frame.height);
        EXPECT_EQ(device.CopyFrameForView(type, ViewOf(frame), ViewOf(picture)), 0);
        return picture;
    }
    // `frame` upright with channel k set to 255 where `where(x, y)` holds.
    static Frame Marked(const Frame& frame, int k, const std::function<bool(int, int)>& where) {
        Frame f = frame;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (where(x, y)) f.StoredRow(y)[3 * x + k] = 255;
        Frame picture(f.width, f.height);
        CopyFrameNormal(ViewOf(f), ViewOf(picture));
        return picture;
    }
    static Frame Plain(const Frame& frame) {
        return Marked(frame, 0, [](int, int) { return false; });
    }
    // The 4 x 4 inside of the block, what the erosion leaves of it.
    static bool Inside(int x, int y) { return x >= 9 && x <= 12 && y >= 6 && y <= 9; }
    // The block's outermost ring of pixels.
    static bool Ring(int x, int y) {
        const bool inBlock = x >= 8 && x <= 13 && y >= 5 && y <= 10;
        return inBlock && !(x >= 9 && x <= 12 && y >= 6 && y <= 9);
    }
};

TEST_F(HighlightViews, GreenMarksTheErodedChangeOnEverySecondFrame) {
    EXPECT_EQ(Draw(kViewGreenHighlight, scene).data, Plain(scene).data);              // nothing to compare
    EXPECT_EQ(Draw(kViewGreenHighlight, moved).data, Marked(moved, 1, Inside).data);  // against the scene
    EXPECT_EQ(Draw(kViewGreenHighlight, moved).data, Plain(moved).data);              // skipped
    EXPECT_EQ(Draw(kViewGreenHighlight, scene).data, Marked(scene, 1, Inside).data);  // against `moved`
    EXPECT_EQ(Draw(kViewGreenHighlight, moved).data, Plain(moved).data);              // skipped
    device.ResetHighlightCounter();
    EXPECT_EQ(Draw(kViewGreenHighlight, scene).data, Plain(scene).data);  // a restart skips first
    EXPECT_EQ(Draw(kViewGreenHighlight, moved).data, Marked(moved, 1, Inside).data);
}

TEST_F(HighlightViews, RedOutlinesWhatLeftTheBackground) {
    EXPECT_EQ(Draw(kViewRedHighlight, scene).data, Plain(scene).data);  // builds the background
    EXPECT_EQ(Draw(kViewRedHighlight, scene).data, Plain(scene).data);
    EXPECT_EQ(Draw(kViewRedHighlight, moved).data, Marked(moved, 2, Ring).data);
}

// A black corner once passed for a background not yet built, so the outline never came.
TEST_F(HighlightViews, RedBackgroundFormsOverABlackCorner) {
    Frame dark = scene, darkMoved = moved;
    FillRect(dark, 0, 0, 2, 1, 0, 0, 0);
    FillRect(darkMoved, 0, 0, 2, 1, 0, 0, 0);
    EXPECT_EQ(Draw(kViewRedHighlight, dark).data, Plain(dark).data);
    EXPECT_EQ(Draw(kViewRedHighlight, darkMoved).data, Marked(darkMoved, 2, Ring).data);
}

TEST_F(HighlightViews, RedStartsOverAfterTheGreenViewDrew) {
    Draw(kViewRedHighlight, scene);
    Draw(kViewGreenHighlight, scene);
    EXPECT_EQ(Draw(kViewRedHighlight, moved).data, Plain(moved).data);  // a new background, no outline
    EXPECT_EQ(Draw(kViewRedHighlight, scene).data, Marked(scene, 2, Ring).data);
}

TEST_F(HighlightViews, ANewFrameSizeStartsTheModelsOver) {
    Draw(kViewRedHighlight, scene);
    const Frame small = GrayFrame(10, 6, 80);
    EXPECT_EQ(Draw(kViewRedHighlight, small).data, Plain(small).data);
    EXPECT_EQ(Draw(kViewGreenHighlight, small).data, Plain(small).data);
    EXPECT_EQ(Draw(kViewRegion, small).data, Plain(small).data);
}

TEST_F(HighlightViews, RegionViewDrawsUnchangedAndFindsTheChangedBlocks) {
    const Frame wide = GrayFrame(48, 32, 50);
    Frame changed = wide;
    FillRect(changed, 0, 0, 8, 8, 200, 200, 200);
    FillRect(changed, 8, 8, 8, 8, 200, 200, 200);  // touches the first block at a corner: one region
    FillRect(changed, 32, 16, 16, 8, 200, 200, 200);
    EXPECT_EQ(Draw(kViewRegion, wide).data, Plain(wide).data);  // builds the background
    EXPECT_TRUE(device.RegionsForTest().empty());
    EXPECT_EQ(Draw(kViewRegion, changed).data, Plain(changed).data);
    EXPECT_EQ(device.RegionsForTest(), (std::vector<RegionBox>{{0, 0, 16, 16}, {32, 16, 16, 8}}));
}

TEST(LabelRegions, KeepsAtMost29AndClipsToThePlane) {
    // Changed blocks at every second block row and column: 7 x 7 regions, the last column 4 wide.
    GrayPlane mask;
    mask.Reset(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if ((x / 8) % 2 == 0 && (y / 8) % 2 == 0) mask.data[y * 100 + x] = 255;
    const std::vector<RegionBox> boxes = LabelRegions(mask.View(), 29);
    ASSERT_EQ(boxes.size(), 29u);
    EXPECT_EQ(boxes[0], (RegionBox{0, 0, 8, 8}));
    EXPECT_EQ(boxes[6], (RegionBox{96, 0, 4, 8}));
    EXPECT_EQ(boxes[28], (RegionBox{0, 64, 8, 8}));
}

}  // namespace
