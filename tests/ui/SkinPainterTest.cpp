// The generated skin pictures of the windows' top band: Help, Minimize, View and Exit read alike
// and keep clear of the window's top edge.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "UiTestApp.h"
#include "resources/tools/SkinPainter.h"

namespace {

std::vector<SkinEntry> Table() {
    std::ifstream in(KV_SOURCE_DIR "/resources/skins/skins.txt");
    std::vector<SkinEntry> table;
    std::string error;
    EXPECT_TRUE(ReadSkinTable(in, table, error)) << error;
    return table;
}

bool InTopBand(const SkinEntry& e) {
    static const std::set<std::string> glyphs = {"help", "minimize", "view", "exit"};
    return e.kind == "jpeg" && glyphs.count(e.glyph) && !e.Option("label").empty();
}

TEST(SkinPainter, EveryLabelOfATopBandRowHasOneSize) {
    UiApp();
    std::map<int, std::map<int, std::string>> sizesByHeight;  // height -> size -> an id with it
    for (const SkinEntry& e : Table()) {
        if (!InTopBand(e)) continue;
        const int size = LabelPixelSize(e);
        EXPECT_GT(size, 0) << e.id << " " << e.Option("label") << " does not fit";
        sizesByHeight[e.height][size] = std::to_string(e.id) + " " + e.Option("label");
    }
    ASSERT_FALSE(sizesByHeight.empty());
    for (const auto& [height, sizes] : sizesByHeight) {
        std::string seen;
        for (const auto& [size, who] : sizes) seen += " " + std::to_string(size) + "px (" + who + ")";
        EXPECT_EQ(sizes.size(), 1u) << "buttons " << height << " high:" << seen;
    }
}

// The rows above an inset face are the band's alone: nothing of the button touches the edge.
TEST(SkinPainter, AnInsetFaceLeavesTheTopRowsToTheBand) {
    UiApp();
    int checked = 0;
    for (const SkinEntry& e : Table()) {
        if (!InTopBand(e)) continue;
        const int inset = e.IntOption("inset", 0);
        EXPECT_GE(inset, 2) << e.id << ": a top band button's face starts at the window's edge";
        std::string error;
        const QImage picture = PaintSkin(e, error);
        ASSERT_FALSE(picture.isNull()) << error;
        const QRgb band = picture.pixel(0, 0);
        for (int y = 0; y < inset; ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(picture.pixel(x, y), band) << e.id << " at " << x << "," << y;
        EXPECT_NE(picture.pixel(picture.width() / 2, inset + 1), band) << e.id << ": no face below the inset";
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

}  // namespace
