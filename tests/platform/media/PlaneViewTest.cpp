#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/media/PlaneView.h"

namespace {

// A view may be walked either way through its buffer; what it covers must hold its rows.
TEST(PlaneView, ValidWhenItsRowsFitWhicheverWayItWalks) {
    uint8_t pixels[64] = {};
    const struct {
        const char* what;
        BgrView view;
        bool valid;
    } cases[] = {
        {"rows packed", {pixels, 4, 3, 12}, true},
        {"rows apart", {pixels, 4, 3, 16}, true},
        {"rows packed, walked back", {pixels + 24, 4, 3, -12}, true},
        {"rows overlapping", {pixels, 4, 3, 11}, false},
        {"rows overlapping, walked back", {pixels + 22, 4, 3, -11}, false},
        {"no pixels", {nullptr, 0, 0, 0}, true},
        {"pixels without a buffer", {nullptr, 4, 3, 12}, false},
        {"negative width", {pixels, -1, 3, 12}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.view.Valid(), c.valid) << c.what;
}

// A frame seen from its top reads the rows a viewer sees, top to bottom, and turned back reads them
// as stored; a frame that does not hold its rows gives no view either way.
TEST(PlaneView, AFrameSeenFromItsTopReadsItsRowsTopFirst) {
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {5, 7}}) {
        Frame f(w, h);
        const ConstBgrView top = TopDownViewOf(std::as_const(f));
        ASSERT_EQ(top.width, w);
        ASSERT_EQ(top.height, h);
        EXPECT_TRUE(top.Valid());
        const ConstBgrView stored = top.Flipped();
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(top.Row(y), f.TopRow(y)) << w << " x " << h << " row " << y;
            EXPECT_EQ(stored.Row(y), f.StoredRow(y)) << w << " x " << h << " row " << y;
        }
        EXPECT_EQ(TopDownViewOf(f).Row(0), f.TopRow(0));
    }
    Frame cut(4, 4);
    cut.data.resize(cut.data.size() - 1);
    EXPECT_EQ(TopDownViewOf(std::as_const(cut)).data, nullptr);
    EXPECT_TRUE(TopDownViewOf(std::as_const(cut)).Empty());
}

}  // namespace
