/*
 * Builds a window region from shape values by joining one strip, a pixel high, per kept row.
 */
#include "ui/toolkit/ShapeRegion.h"

#include "core/ShapeTable.h"

QRegion ShapeRegion(const std::vector<uint16_t>& values, int width, int height) {
    if (values.size() < 4) return QRegion(0, 0, width, height);
    QRegion region;
    const std::vector<ShapeTable::Run> runs = ShapeRuns(values, width, height);
    for (int y = 0; y < static_cast<int>(runs.size()); ++y) {
        const ShapeTable::Run& r = runs[static_cast<size_t>(y)];
        // Both ends are inclusive: left 3 and right 5 give width 3.
        if (r.left <= r.right) region += QRect(r.left, y, r.right - r.left + 1, 1);
    }
    return region;
}
