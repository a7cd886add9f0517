#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/capture/NoSignalMark.h"
#include "platform/media/Frame.h"
#include "tests/engine/GuiTestApp.h"

namespace {

// A frame whose rows all differ, so a picture drawn upside down shows.
Frame Ramp(int w, int h) {
    Frame f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = f.StoredRow(y) + 3 * x;
            px[0] = uint8_t(x);
            px[1] = uint8_t(2 * y);
            px[2] = 0x90;
        }
    return f;
}

class NoSignalMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        GuiApp();
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(NoSignalMarkTest, TheTextGivesTheLocalTimeOfTheLastPicture) {
    const struct {
        int64_t since;
        const char* text;
    } cases[] = {
        {0, "No signal since 00:00:00"},
        {1709622490, "No signal since 07:08:10"},
        {1709622490 + 16 * 3600 + 51 * 60 + 49, "No signal since 23:59:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(NoSignalText(c.since), c.text) << c.since;
}

// The picture is dimmed throughout and the text is written across its middle, upright in a frame
// (stored bottom row first) as in a picture.
TEST_F(NoSignalMarkTest, AMarkedFrameIsDimmedWithTheTextUpright) {
    const Frame original = Ramp(320, 240);
    Frame marked = original;
    MarkNoSignal(marked, 1709622490);

    QImage upright(original.width, original.height, QImage::Format_BGR888);
    for (int y = 0; y < original.height; ++y)
        std::copy_n(original.TopRow(y), original.width * 3, upright.scanLine(y));
    MarkNoSignal(upright, 1709622490);
    for (int y = 0; y < original.height; ++y)
        ASSERT_TRUE(
            std::equal(marked.TopRow(y), marked.TopRow(y) + marked.width * 3, upright.constScanLine(y)))
            << "row " << y << " from the top differs from the upright picture's";

    // Away from the text every byte is darker; the middle row holds the white of the text.
    for (int x : {0, 100, 319}) {
        const uint8_t* corner = marked.TopRow(0) + 3 * x;
        EXPECT_LT(corner[2], 0x90 / 2) << x;
        EXPECT_GT(corner[2], 0) << "dimmed, not blacked out";
    }
    int white = 0;
    const uint8_t* middle = marked.TopRow(marked.height / 2);
    for (int x = 0; x < marked.width; ++x)
        white += middle[3 * x] > 0xE0 && middle[3 * x + 1] > 0xE0 && middle[3 * x + 2] > 0xE0;
    EXPECT_GT(white, 10) << "no text across the middle";
}

TEST_F(NoSignalMarkTest, EmptyPicturesAreLeftAlone) {
    Frame empty;
    MarkNoSignal(empty, 0);
    EXPECT_TRUE(empty.Empty());
    QImage none;
    MarkNoSignal(none, 0);
    EXPECT_TRUE(none.isNull());
}

// However small the picture, the text is drawn within it.
TEST_F(NoSignalMarkTest, ATinyPictureIsMarkedWithoutWritingOutsideIt) {
    for (int w : {1, 8, 40}) {
        Frame f = Ramp(w, w);
        MarkNoSignal(f, 0);
        EXPECT_EQ(f.data.size(), size_t(w) * w * 3);
    }
}

}  // namespace
