/*
 * Holds the fixed layout rows and looks them up by view number, key or skin id. The rows are
 * constants, so the returned references and text pointers stay valid for the whole run. The two
 * row lookups fall back to the first row, so their callers always get a usable layout.
 */
#include "engine/layout/LayoutTable.h"

namespace {
// Row order is part of the contract: view number n must sit at index n - 1. Each row that needs a
// large screen names a fallback that does not; 9, 10 and 11 fall back to 6, 7 and 8, which have
// the same pane counts.
constexpr LayoutRow kRows[kLayoutCount] = {
    {1, "st", 702, 650, 470, ViewClass::Single, 650, 470, 30, 13, 585, 435, "LongStf.dat", false, 0, 0},
    {2, "3v", 637, 200, 480, ViewClass::Split, 200, 480, 17, 10, 167, 458, "3vf.dat", false, 0, 0},
    {3, "3h", 636, 750, 330, ViewClass::Split, 750, 330, 22, 8, 701, 322, "3hf.dat", false, 0, 0},
    {4, "4v", 639, 200, 580, ViewClass::Split, 200, 580, 18, 9, 164, 549, "4vf.dat", false, 0, 0},
    {5, "4h", 638, 760, 200, ViewClass::Split, 760, 180, 19, 10, 722, 177, "4hf.dat", false, 0, 0},
    {6, "mult800-4", 838, 800, 600, ViewClass::Multi, 800, 600, 26, 0, 752, 585, "mult800.dat", false, 0, 4},
    {7, "mult800-9", 838, 800, 600, ViewClass::Multi, 800, 600, 26, 0, 752, 585, "mult800.dat", false, 0, 9},
    {8, "mult800-16", 838, 800, 600, ViewClass::Multi, 800, 600, 26, 0, 752, 585, "mult800.dat", false, 0,
     16},
    {9, "mult1024-4", 839, 1024, 748, ViewClass::Multi, 1024, 748, 0, 0, 1024, 745, "mult1024.dat", true, 6,
     4},
    {10, "mult1024-9", 839, 1024, 748, ViewClass::Multi, 1024, 748, 0, 0, 1024, 745, "mult1024.dat", true, 7,
     9},
    {11, "mult1024-16", 839, 1024, 748, ViewClass::Multi, 1024, 748, 0, 0, 1024, 745, "mult1024.dat", true, 8,
     16},
    {12, "mult800-1", 838, 800, 600, ViewClass::Multi, 800, 600, 26, 0, 752, 585, "mult800.dat", false, 0, 1},
    {13, "mult1024-1", 839, 1024, 748, ViewClass::Multi, 1024, 748, 0, 0, 1024, 745, "mult1024.dat", true, 12,
     1},
    {14, "longl", 992, 860, 600, ViewClass::Single, 860, 600, 30, 13, 795, 565, "Longlf.dat", true, 1, 0},
    {15, "stmini", 1041, 450, 470, ViewClass::Single, 450, 470, 30, 13, 385, 435, "stf.dat", false, 0, 0},
};
}  // namespace

const LayoutRow& LayoutForViewNumber(int viewNumber) {
    if (viewNumber < 1 || viewNumber > kLayoutCount) return kRows[0];
    // View number 14 reads index 13, the "longl" row.
    return kRows[viewNumber - 1];
}

const LayoutRow& LayoutForKey(const std::string& key) {
    for (const auto& row : kRows)
        if (key == row.key) return row;
    return kRows[0];
}

// The first row with the id decides. Skins 838 and 839 each occur in several rows, so those rows
// must go on naming the same shape file.
const char* ShapeFileForSkin(int skinId) {
    for (const auto& row : kRows)
        if (row.skinId == skinId) return row.shapeFile;
    return "";
}
