/*
 * Checks the resource registry against the skin table, and the reader of that table against rows
 * written out in the tests. The registry is one shared instance whose pictures and counts outlast
 * a single test, so a count of 1 holds only while no test in the run makes it decode that picture
 * again. The SkinTable tests need neither the registry nor a widget.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "UiTestApp.h"
#include "resources/tools/SkinTable.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
TEST(ResourceRegistry, DecodesEachPictureOnceHoweverManyButtonsUseIt) {
    UiApp();
    QWidget host;
    host.resize(400, 400);
    std::vector<CSkinImageHandButton*> buttons;
    for (int i = 0; i < 30; ++i) {
        auto* b = new CSkinImageHandButton(2000 + i, &host);
        b->SetImagesWithDisabled(606, 607, 605, 604);
        b->setText("Close");
        // Half at the pictures' own 76 x 24, half smaller, so scaled copies are drawn too.
        b->setGeometry(0, i * 12, i % 2 ? 76 : 60, i % 2 ? 24 : 20);
        buttons.push_back(b);
    }
    host.show();
    // The test waits for the window because repaint() does nothing on a widget that is not
    // visible. Unlike update(), it paints at once instead of merging requests, so three rounds ask
    // for 90 separate paints.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (int round = 0; round < 3; ++round)
        for (auto* b : buttons) b->repaint();
    auto& registry = CResourceRegistry::Instance();
    for (int id : {606, 607, 605, 604}) EXPECT_EQ(registry.DecodeCount(id), 1) << id;
    // Width is the tighter limit: 24 * 60 / 76 is 18.9, cut to 18, so the copy is counted under 60
    // x 18 and not the button's 60 x 20. Fifteen buttons share it.
    EXPECT_EQ(registry.ScaleCount(606, QSize(60, 18)), 1);  // 76 x 24 fitted into 60 x 20
}

TEST(ResourceRegistry, MissingIdsGiveEmptyResultsAndAreLookedUpOnce) {
    UiApp();
    auto& registry = CResourceRegistry::Instance();
    EXPECT_TRUE(registry.Picture(99999).isNull());
    EXPECT_TRUE(registry.Picture(99999).isNull());
    // The failed lookup is counted and remembered too, so the second call does not try again.
    EXPECT_EQ(registry.DecodeCount(99999), 1);
    EXPECT_TRUE(registry.ScaledPicture(99999, QSize(10, 10)).isNull());
    // 702 is a picture in the table, so here the zero width alone gives the null result.
    EXPECT_TRUE(registry.ScaledPicture(702, QSize(0, 10)).isNull());
    EXPECT_TRUE(registry.Bitmap(99999).isNull());
    EXPECT_TRUE(registry.Icon(99999).isNull());
    EXPECT_EQ(registry.Cursor(99999).shape(), Qt::ArrowCursor);
    EXPECT_EQ(registry.String(99999), "");
    EXPECT_EQ(registry.String(63), "Quarvel Pendravel 10.1");
    // Kinds are kept apart: a JPEG id is no bitmap.
    EXPECT_TRUE(registry.Bitmap(702).isNull());
}

TEST(ResourceRegistry, EveryPictureOfTheSkinTableIsThereAtItsSize) {
    UiApp();
    std::ifstream in(KV_SOURCE_DIR "/resources/skins/skins.txt");
    ASSERT_TRUE(in);
    std::vector<SkinEntry> table;
    std::string error;
    ASSERT_TRUE(ReadSkinTable(in, table, error)) << error;
    // Guards the loop below, which would pass without checking anything on an empty table.
    ASSERT_GT(table.size(), 200u);
    auto& registry = CResourceRegistry::Instance();
    for (const SkinEntry& e : table) {
        SCOPED_TRACE(e.id);
        const QSize size(e.width, e.height);
        if (e.kind == "jpeg") {
            QImage picture = registry.Picture(e.id);
            EXPECT_EQ(picture.size(), size);
            EXPECT_FALSE(picture.hasAlphaChannel());
        } else if (e.kind == "bitmap") {
            EXPECT_EQ(registry.Bitmap(e.id).size(), size);
        } else if (e.kind == "cursor") {
            EXPECT_EQ(registry.Cursor(e.id).pixmap().size(), size);
        } else if (e.kind == "icon") {
            // QIcon may return a smaller pixmap than asked for but never a larger one, so this
            // fails when the icon falls short of the table's size.
            EXPECT_EQ(registry.Icon(e.id).pixmap(size).size(), size);
        }
    }
}

TEST(SkinTable, MalformedRowsAreRefusedWithTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"702 650 470 jpeg background", "line 2: expected id width height kind look glyph"},
        {"x 1 1 jpeg normal none", "line 2: bad id 'x'"},
        {"5 0 10 jpeg normal none", "line 2: bad size"},
        {"5 10 5000 jpeg normal none", "line 2: bad size"},
        {"5 10 10 gif normal none", "line 2: unknown kind 'gif'"},
        {"5 10 10 jpeg normal none label", "line 2: expected key=value, got 'label'"},
        {"5 10 10 jpeg normal none label=\"open", "line 2: unclosed quote"},
        {"1 10 10 bitmap normal none", "line 2: id 1 given twice"},
    };
    for (const auto& [row, message] : cases) {
        SCOPED_TRACE(row);
        std::istringstream in(std::string("1 4 4 jpeg normal none  # fine\n") + row + "\n");
        std::vector<SkinEntry> table;
        std::string error;
        EXPECT_FALSE(ReadSkinTable(in, table, error));
        EXPECT_EQ(error, message);
    }
}

TEST(SkinTable, RowsKeepTheirOptionsAndQuotedBlanks) {
    std::istringstream in(
        "# a comment\n\n 184 74 26 jpeg hover help label=\"View #2\" color=#0C83D3 badge=10 # tail\n");
    std::vector<SkinEntry> table;
    std::string error;
    ASSERT_TRUE(ReadSkinTable(in, table, error)) << error;
    ASSERT_EQ(table.size(), 1u);
    const SkinEntry& e = table[0];
    EXPECT_EQ(e.id, 184);
    EXPECT_EQ(QSize(e.width, e.height), QSize(74, 26));
    EXPECT_EQ(e.look, "hover");
    EXPECT_EQ(e.glyph, "help");
    EXPECT_EQ(e.Option("label"), "View #2");
    EXPECT_EQ(e.Option("color"), "#0C83D3");
    EXPECT_EQ(e.IntOption("badge", 0), 10);
    // An option the row lacks gives the caller's default.
    EXPECT_EQ(e.IntOption("missing", -3), -3);
    EXPECT_EQ(e.line, 3);
}
}  // namespace
