#include <gtest/gtest.h>

#include <array>

#include "engine/motion/FrameCopy.h"
#include "engine/motion/MotionDevice.h"

namespace {
// A 4 x 3 frame whose pixel number n = stored row x 4 + column (stored row 0 is the picture's bottom)
// is blue n, green 100 + n, red 200 + n.
Frame Numbered() {
    Frame f(4, 3);
    for (int n = 0; n < 12; ++n) {
        uint8_t* p = f.StoredRow(n / 4) + 3 * (n % 4);
        p[0] = n, p[1] = 100 + n, p[2] = 200 + n;
    }
    return f;
}

using Layout = std::array<int, 12>;  // pixel numbers of the picture, top row first

// A picture with one byte of padding after each row, which no copy may touch.
struct Picture {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(3 * 13, 0xee);
    BgrView View() { return {bytes.data(), 4, 3, 13}; }
    Layout Numbers() const {
        Layout out{};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint8_t* p = &bytes[y * 13 + 3 * x];
                out[y * 4 + x] = p[1] - 100 == p[0] && p[2] - 200 == p[0] ? p[0] : -1;
            }
        return out;
    }
    bool PaddingUntouched() const { return bytes[12] == 0xee && bytes[25] == 0xee && bytes[38] == 0xee; }
};

const Layout kUpright = {8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3};
const Layout kUpsideDown = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const Layout kMirror = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
const Layout kHalfTurn = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8};

TEST(FrameCopy, EveryViewTypeArrangesThePixels) {
    const struct {
        int viewType;
        Layout layout;
    } cases[] = {
        {0, kUpright},
        {1, kUpsideDown},
        {2, kMirror},
        {6, kHalfTurn},
        // The highlight views draw upright; on a first call none has anything to compare yet.
        {3, kUpright},
        {4, kUpright},
        {5, kUpright},
        // Unknown types draw as the default orientation.
        {7, kUpright},
        {-1, kUpright},
    };
    const Frame frame = Numbered();
    for (const auto& c : cases) {
        CMotionDevice device;
        Picture picture;
        ASSERT_EQ(device.CopyFrameForView(c.viewType, ViewOf(frame), picture.View()), 0) << c.viewType;
        EXPECT_EQ(picture.Numbers(), c.layout) << "view type " << c.viewType;
        EXPECT_TRUE(picture.PaddingUntouched()) << c.viewType;
    }
}

TEST(FrameCopy, RefusesAPictureOfAnotherSizeOrTheFrameItself) {
    Frame frame = Numbered();
    Frame other(3, 4);
    const Frame before = frame;
    CMotionDevice device;
    for (int viewType = 0; viewType <= 6; ++viewType) {
        EXPECT_EQ(device.CopyFrameForView(viewType, ViewOf(frame), ViewOf(other)), -1) << viewType;
        EXPECT_EQ(device.CopyFrameForView(viewType, ViewOf(frame), ViewOf(frame)), -1) << viewType;
    }
    EXPECT_EQ(other.data, Frame(3, 4).data);
    EXPECT_EQ(frame.data, before.data);
    EXPECT_EQ(CopyFrameMirror(ConstBgrView{}, BgrView{}), 0);  // nothing to draw
}
}  // namespace
