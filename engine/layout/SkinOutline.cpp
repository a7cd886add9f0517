/*
 * Builds a rounded rectangle by starting from full-width rows and narrowing the top and bottom
 * corner rows in mirrored pairs.
 */
#include "engine/layout/SkinOutline.h"

#include <cmath>

#include "engine/layout/LayoutTable.h"

std::vector<ShapeTable::Run> SkinOutlineRuns(int skinId, int width, int height) {
    std::vector<ShapeTable::Run> runs(static_cast<size_t>(height), ShapeTable::Run{0, width - 1});
    if (skinId == kSkinMulti1024) return runs;
    const int r = kSkinCornerRadius;
    for (int i = 0; i < r && i < height / 2; ++i) {
        // Distance from the corner circle's centre to the middle of pixel row i.
        double dy = r - (i + 0.5);
        // With radius 14, row 0 has dy = 13.5 and an inset of 10; by row 13 the inset has rounded
        // to 0.
        int inset = static_cast<int>(std::lround(r - std::sqrt(r * r - dy * dy)));
        runs[static_cast<size_t>(i)] = {inset, width - 1 - inset};
        runs[static_cast<size_t>(height - 1 - i)] = {inset, width - 1 - inset};
    }
    return runs;
}
