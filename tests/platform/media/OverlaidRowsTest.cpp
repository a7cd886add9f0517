#include <gtest/gtest.h>

#include <cstring>

#include "platform/media/OverlaidRows.h"
#include "tests/platform/media/OverlayFixtures.h"

namespace {

BgrRows TopFirst(const Frame& f) {
    return TopDownViewOf(f);
}

// The rows come out as the picture with the overlay drawn on a copy of it, whatever the size and
// wherever the spans lie, edges included; the rows the overlay leaves alone are the picture's own
// (nothing copied), and the picture itself is never written.
TEST(OverlaidRows, ReadAsThePictureWithTheOverlayDrawnOnACopy) {
    const struct { int w, h; } sizes[] = {{1, 1}, {2, 3}, {7, 5}, {33, 17}, {64, 48}, {321, 241}};
    OverlaidRows overlaid;  // reused, as an encoder reuses it from picture to picture
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        const Frame frame = NoiseFrame(s.w, s.h, static_cast<unsigned>(s.w));
        const Frame before = frame;
        const PictureOverlay overlay = NoiseOverlay(s.w, s.h, static_cast<unsigned>(s.h));
        const Frame expected = DrawnOn(frame, overlay);
        const BgrRows rows = overlaid.Lay(TopFirst(frame), &overlay);
        for (int y = 0; y < s.h; ++y) {
            ASSERT_EQ(std::memcmp(rows.Row(y), expected.TopRow(y), static_cast<size_t>(s.w) * 3), 0)
                << "row " << y;
            const auto [first, end] = overlay.spans[static_cast<size_t>(y)];
            if (first == end) {
                EXPECT_EQ(rows.Row(y), frame.TopRow(y)) << "row " << y << " was copied";
            }
        }
        EXPECT_EQ(frame.data, before.data);
    }
}

// An overlay of another size is laid by the top-left corner, clipped to the picture.
TEST(OverlaidRows, AnOverlayOfAnotherSizeIsClippedToThePicture) {
    const Frame frame = NoiseFrame(20, 10);
    const struct { int w, h; } overlays[] = {{31, 15}, {9, 4}, {20, 15}, {31, 10}};
    OverlaidRows overlaid;
    for (const auto& o : overlays) {
        SCOPED_TRACE(testing::Message() << o.w << "x" << o.h);
        const PictureOverlay overlay = NoiseOverlay(o.w, o.h);
        Frame expected = frame;
        for (int y = 0; y < std::min(o.h, frame.height); ++y)
            for (int x = 0; x < std::min(o.w, frame.width); ++x)
                BlendOver(expected.TopRow(y) + 3 * x, overlay.Row(y)[x]);
        const BgrRows rows = overlaid.Lay(TopFirst(frame), &overlay);
        for (int y = 0; y < frame.height; ++y)
            ASSERT_EQ(std::memcmp(rows.Row(y), expected.TopRow(y), 60), 0) << "row " << y;
    }
}

TEST(OverlaidRows, NoOverlayOrAClearOneLeavesThePictureAsItIs) {
    const Frame frame = NoiseFrame(16, 8);
    PictureOverlay clear;
    clear.Reset(16, 8);
    clear.FindSpans();
    OverlaidRows overlaid;
    for (const PictureOverlay* overlay : std::initializer_list<const PictureOverlay*>{nullptr, &clear}) {
        const BgrRows rows = overlaid.Lay(TopFirst(frame), overlay);
        EXPECT_EQ(rows.rows, nullptr);
        EXPECT_EQ(rows.plane.data, frame.TopRow(0));
    }
}

}  // namespace
