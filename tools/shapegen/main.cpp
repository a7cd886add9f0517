// Writes the layouts' shape files into a program folder: shapegen <folder>.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "engine/layout/LayoutTable.h"
#include "engine/layout/SkinOutline.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shapegen <program folder>\n");
        return 2;
    }
    std::set<std::string> written;
    for (int n = 1; n <= kLayoutCount; ++n) {
        const LayoutRow& row = LayoutForViewNumber(n);
        if (!written.insert(row.shapeFile).second) continue;
        auto runs = SkinOutlineRuns(row.skinId, row.windowWidth, row.windowHeight);
        if (row.skinId == kSkinMulti1024) {
            // Its region is the plain window rectangle and the file is only read; the file form
            // always trims the lowest row, so it holds the rectangle with that row's ends trimmed.
            runs.back() = {2, row.windowWidth - 3};
        }
        auto values = ShapeValuesForRuns(runs);
        if (values.empty()) {
            std::fprintf(stderr, "shapegen: the outline of skin %d does not fit a shape file\n", row.skinId);
            return 1;
        }
        std::ofstream out(std::string(argv[1]) + "/" + row.shapeFile, std::ios::binary | std::ios::trunc);
        for (uint16_t v : values) {
            const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
            out.write(b, 2);
        }
        if (!out) {
            std::fprintf(stderr, "shapegen: cannot write %s\n", row.shapeFile);
            return 1;
        }
    }
    return 0;
}
