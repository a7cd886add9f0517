/*
 * Checks the shape tables that say which columns of each window row are kept, and the table of
 * layouts that names the shape files. Values are turned into bytes, parsed, and expanded by
 * KeptRuns into one run per window row, clipped to the window. One test goes the other way too,
 * from runs to values and back, and the last compares each layout's file with the outline of its
 * skin.
 */
#include <gtest/gtest.h>

#include "core/ShapeTable.h"
#include "engine/layout/LayoutTable.h"
#include "engine/layout/SkinOutline.h"

namespace {
// Writes each value low byte first, as Parse reads them: 5000 (0x1388) becomes 0x88, 0x13.
std::vector<uint8_t> Bytes(const std::vector<uint16_t>& v) {
    std::vector<uint8_t> b;
    for (uint16_t x : v) {
        b.push_back(static_cast<uint8_t>(x & 0xFF));
        b.push_back(static_cast<uint8_t>(x >> 8));
    }
    return b;
}

// Four row bounds, 2, 4, 6 and 9, then six pairs of left and right edges. Rows 2 to 9 are kept,
// and rows 5 and 6 repeat the run of row 4. A run is not always its pair as written: 1, 95 gives 1
// to 94 on row 4.
const std::vector<uint16_t> kWorked = {2, 4, 6, 9, 5, 90, 3, 92, 1, 95, 2, 93, 4, 91, 6, 89};

TEST(ShapeTable, WorkedExampleOnA100By12Window) {
    ShapeTable t;
    ASSERT_TRUE(t.Parse(Bytes(kWorked)));
    auto runs = t.KeptRuns(100, 12);
    struct Row {
        int row, left, right;  // left > right: cut entirely
    } expect[] = {{0, 0, -1}, {1, 0, -1}, {2, 5, 90}, {3, 3, 92}, {4, 1, 94},  {5, 1, 94},
                  {6, 1, 94}, {7, 3, 92}, {8, 6, 89}, {9, 8, 87}, {10, 0, -1}, {11, 0, -1}};
    for (const auto& e : expect) {
        SCOPED_TRACE(e.row);
        if (e.left > e.right) {
            // Only the order is checked: any run with left beyond right means a row cut entirely.
            EXPECT_GT(runs[e.row].left, runs[e.row].right);
        } else {
            EXPECT_EQ(runs[e.row].left, e.left);
            EXPECT_EQ(runs[e.row].right, e.right);
        }
    }
}

TEST(ShapeTable, DamagedFilesAreRefused) {
    // "Too few pairs" has the bounds of kWorked but four pairs instead of six. In the last case,
    // after four bounds 100 values leave room for 48 pairs, too few for bounds that reach row 60.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", Bytes({2, 4, 6})},
        {"too few pairs", Bytes({2, 4, 6, 9, 5, 90, 3, 92, 1, 95, 2, 93})},
        {"bounds out of order", Bytes({5, 4, 6, 9, 5, 90, 3, 92, 1, 95, 2, 93, 4, 91, 6, 89})},
        {"middle equals bottom end", Bytes({0, 0, 3, 3, 0, 10})},
        {"rows asking for more pairs than 100 values hold", Bytes({0, 0, 0, 60})},
    };
    for (const auto& c : cases) {
        ShapeTable t;
        std::string error;
        EXPECT_FALSE(t.Parse(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // After a refused Parse the table keeps nothing, not even row 5, which kWorked keeps from
        // 1 to 94.
        EXPECT_TRUE(t.KeptRuns(100, 12)[5].left > t.KeptRuns(100, 12)[5].right) << c.what;
    }
}

TEST(ShapeTable, OversizedFilesAndWideEdgesStayInBounds) {
    auto v = kWorked;
    v[5] = 5000;  // a right edge far outside the window
    auto bytes = Bytes(v);
    bytes.resize(4000, 0xEE);  // far longer than the table holds
    ShapeTable t;
    ASSERT_TRUE(t.Parse(bytes));
    EXPECT_EQ(t.Values().size(), ShapeTable::kMaxValues);
    // The outline reaches row 9, but there is one run for each of the 5 window rows. The edge of
    // 5000 on row 2 is clipped to the last column, 99.
    auto runs = t.KeptRuns(100, 5);  // window lower than the outline
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[2].right, 99);
}

TEST(ShapeTable, GeneratedValuesGiveBackTheirOutline) {
    // A rounded rectangle like the layouts' skins.
    const int w = 120, h = 40;
    std::vector<ShapeTable::Run> want(h);
    for (int y = 0; y < h; ++y) {
        // The inset falls from 6 on row 0 to 1 on row 5, is 0 from row 6 to 33, and rises from 1
        // on row 34 to 6 on row 39. Row 0 thus runs from 6 to 113.
        int inset = y < 6 ? 6 - y : (y >= h - 6 ? y - (h - 7) : 0);
        want[y] = {inset, w - 1 - inset};
    }
    auto values = ShapeValuesForRuns(want);
    ASSERT_FALSE(values.empty());
    ShapeTable t;
    ASSERT_TRUE(t.Parse(Bytes(values)));
    auto got = t.KeptRuns(w, h);
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(got[y].left, want[y].left) << y;
        EXPECT_EQ(got[y].right, want[y].right) << y;
    }
}

TEST(LayoutTable, NumbersOutsideTheTableMeanTheStandardLayout) {
    EXPECT_STREQ(LayoutForViewNumber(0).key, "st");
    EXPECT_STREQ(LayoutForViewNumber(16).key, "st");
    EXPECT_STREQ(LayoutForViewNumber(-3).key, "st");
    EXPECT_STREQ(LayoutForKey("nonsense").key, "st");
    // Going from number to key and back also shows that keys are unique: a repeated one would
    // return another layout's number.
    for (int n = 1; n <= kLayoutCount; ++n) EXPECT_EQ(LayoutForKey(LayoutForViewNumber(n).key).viewNumber, n);
    EXPECT_STREQ(LayoutForViewNumber(LayoutForViewNumber(14).fallbackViewNumber).key, "st");
    EXPECT_STREQ(LayoutForViewNumber(LayoutForViewNumber(13).fallbackViewNumber).key, "mult800-1");
}
}  // namespace

namespace {
TEST(ShapeFiles, EveryStagedLayoutFileMatchesItsSkinOutline) {
    for (int n = 1; n <= kLayoutCount; ++n) {
        const LayoutRow& row = LayoutForViewNumber(n);
        ShapeTable t;
        std::string error;
        ASSERT_TRUE(t.ParseFile(std::string(KV_BIN_DIR) + "/" + row.shapeFile, &error)) << error;
        if (row.skinId == kSkinMulti1024) continue;  // read, but its region is the window rectangle
        auto got = t.KeptRuns(row.windowWidth, row.windowHeight);
        auto want = SkinOutlineRuns(row.skinId, row.windowWidth, row.windowHeight);
        for (int y = 0; y < row.windowHeight; ++y) {
            // ASSERT stops at the first wrong row, since one bad value can shift many rows after
            // it.
            ASSERT_EQ(got[y].left, want[y].left) << row.key << " row " << y;
            ASSERT_EQ(got[y].right, want[y].right) << row.key << " row " << y;
        }
    }
}
}  // namespace
