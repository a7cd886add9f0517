#include <gtest/gtest.h>

#include "ui/toolkit/ShapeRegion.h"

namespace {
// A 10 x 10 window: rows 2..3 one pair each, rows 4..5 the middle pair, rows 6..7 one pair each.
TEST(ShapeRegion, RowsFollowTheShapeTable) {
    const std::vector<uint16_t> v = {
        2,           4, 5,           7, /*row 2*/ 3, 6, /*row 3*/ 1, 8, /*middle*/ 0, 9,
        /*row 6*/ 1, 8, /*row 7*/ 2, 7};
    const QRegion r = ShapeRegion(v, 10, 10);
    struct Row {
        int y, first, last;  // kept columns; first > last: the row is cut
    };
    const std::vector<Row> rows = {
        {0, 1, 0}, {1, 1, 0}, {2, 3, 6}, {3, 1, 8}, {4, 0, 8},
        {5, 0, 8}, {6, 3, 6}, {7, 4, 5}, {8, 1, 0}, {9, 1, 0},
    };
    for (const Row& row : rows)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(r.contains(QPoint(x, row.y)), x >= row.first && x <= row.last) << x << "," << row.y;
}

TEST(ShapeRegion, ShortTablesAndMissingPairs) {
    EXPECT_EQ(ShapeRegion({1, 2}, 10, 10), QRegion(0, 0, 10, 10));
    // Rows whose pair is missing are cut; right edges are clamped to the window.
    const QRegion r = ShapeRegion({0, 2, 2, 2, 0, 50}, 10, 10);
    EXPECT_TRUE(r.contains(QPoint(9, 0)));
    EXPECT_FALSE(r.contains(QPoint(0, 1)));
    EXPECT_FALSE(r.contains(QPoint(0, 2)));
}
}  // namespace
