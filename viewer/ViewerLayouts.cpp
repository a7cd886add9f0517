/*
 * Looks up a view's fixed window geometry by scanning a constant table, so callers get references
 * that stay valid until the program ends.
 */
#include "viewer/ViewerLayouts.h"

namespace kelview {
namespace {
using K = ViewerViewKind;
// The "st" row must stay first, as it is the fallback. Rows with the same layoutId differ only in
// number, key and cameras: 6, 7, 8 and 12 share picture 838 and "mult800.dat". viewRect is x, y,
// width, height, so view 1 spans x 30 to 615 of 702.
const ViewerLayout kLayouts[] = {
    {1, "st", 702, 650, 470, K::Single, {30, 13, 585, 435}, "LongStf.dat", false, ""},
    {2, "3v", 637, 200, 480, K::Split, {17, 10, 167, 458}, "3vf.dat", false, ""},
    {3, "3h", 636, 750, 330, K::Split, {22, 8, 701, 322}, "3hf.dat", false, ""},
    {4, "4v", 639, 200, 580, K::Split, {18, 9, 164, 549}, "4vf.dat", false, ""},
    {5, "4h", 638, 760, 200, K::Split, {19, 10, 722, 177}, "4hf.dat", false, ""},
    {6, "mult800-4", 838, 800, 600, K::Multi, {26, 0, 752, 585}, "mult800.dat", false, "4"},
    {7, "mult800-9", 838, 800, 600, K::Multi, {26, 0, 752, 585}, "mult800.dat", false, "9"},
    {8, "mult800-16", 838, 800, 600, K::Multi, {26, 0, 752, 585}, "mult800.dat", false, "16"},
    {9, "mult1024-4", 839, 1024, 748, K::Multi, {0, 0, 1024, 745}, "mult1024.dat", true, "4"},
    {10, "mult1024-9", 839, 1024, 748, K::Multi, {0, 0, 1024, 745}, "mult1024.dat", true, "9"},
    {11, "mult1024-16", 839, 1024, 748, K::Multi, {0, 0, 1024, 745}, "mult1024.dat", true, "16"},
    {12, "mult800-1", 838, 800, 600, K::Multi, {26, 0, 752, 585}, "mult800.dat", false, "1"},
    {13, "mult1024-1", 839, 1024, 748, K::Multi, {0, 0, 1024, 745}, "mult1024.dat", true, "1"},
    {14, "longl", 992, 860, 600, K::Single, {30, 13, 795, 565}, "Longlf.dat", true, ""},
};
}  // namespace

const ViewerLayout& ViewerLayoutFor(int viewNumber) {
    for (const ViewerLayout& l : kLayouts)
        if (l.viewNumber == viewNumber) return l;
    // 0 or 15 matches no row and ends here.
    return kLayouts[0];
}

}  // namespace kelview
