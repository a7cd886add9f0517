/*
 * Checks the skinned popup menu through shown windows, simulated keys and mouse, and grabbed
 * pictures. The fixture shows an owner window and fills one menu with the 20 entries of the system
 * menu; Open pops it up and waits until it is exposed before input is sent. The tests compare
 * measured row heights, the band's text and fonts, the command that an action sends back, the room
 * for a check mark and the painted pixels. Separators report command 0, so 0 can also stand for no
 * command in the expected results.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "UiTestApp.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/SkinMenu.h"

namespace {
// The views' system menu.
void FillSystemMenu(CSkinMenu& menu) {
    // Positions count separators too: this entry is 0, the separator after it 1 and the last entry
    // 19. The ids, texts and order repeat the item table in SplitViewTest.cpp, so a change to the
    // views' menu has to be carried over here as well.
    menu.AppendItem(32860, " General Setting");
    menu.AppendSeparator();
    menu.AppendItem(32873, " Camera Basic Setting");
    menu.AppendItem(32870, " Camera Motion Detection Setting");
    menu.AppendItem(32871, " Camera Alert Type Setting");
    menu.AppendItem(32872, " Camera Alert Fire Setting");
    menu.AppendItem(32869, " Camera Event Scheduler Setting");
    menu.AppendItem(33180, " Camera Video Setting");
    menu.AppendSeparator();
    menu.AppendItem(32875, " Remote Video Monitor Setting");
    menu.AppendItem(33184, " Data Backup Setting");
    menu.AppendSeparator();
    menu.AppendItem(33188, " Welcome Wizard");
    menu.AppendSeparator();
    menu.AppendItem(32874, " Camera Manager");
    menu.AppendItem(33176, " File Manager");
    menu.AppendItem(33177, " Log Browser");
    menu.AppendItem(32922, " Help");
    menu.AppendSeparator();
    menu.AppendItem(32923, " Exit");
}

// Returns the first position that holds the command, or -1 if there is none. Separators all report
// 0, so asking for 0 gives the first of them, position 1 in the system menu.
int PositionOf(const CSkinMenu& menu, int commandId) {
    for (int i = 0; i < menu.ItemCount(); ++i)
        if (menu.CommandAt(i) == commandId) return i;
    return -1;
}

// Compares each channel by itself and ignores alpha: with a tolerance of 20 a red of 234 matches
// 214 but not 213.
bool Near(QRgb a, QRgb b, int tolerance = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class SkinMenus : public ::testing::Test {
protected:
    void SetUp() override {
        UiApp();
        owner = std::make_unique<QWidget>();
        owner->resize(300, 200);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        menu = new CSkinMenu(owner.get());
        FillSystemMenu(*menu);
        // A new menu has no band text; mode 0 puts the whole title on the band.
        menu->SetBandTextMode(0);
    }
    // May be called again once the menu is hidden, as the measuring test and the loop over the
    // choice cases do.
    void Open() {
        menu->Popup(owner->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    }

    std::unique_ptr<QWidget> owner;
    CSkinMenu* menu = nullptr;
};

TEST_F(SkinMenus, ItemsAreMeasuredAndTheBandRunsDownThisPopupsItems) {
    const int separator = PositionOf(*menu, 0);
    EXPECT_EQ(menu->ItemHeight(separator), 22);
    const int textHeight = menu->ItemHeight(0);
    EXPECT_GT(textHeight, 12);
    int sum = 0;
    for (int i = 0; i < menu->ItemCount(); ++i) {
        // With 5 separators and 15 text items the sum comes to 110 plus 15 times the text height.
        EXPECT_EQ(menu->ItemHeight(i), menu->CommandAt(i) == 0 ? 22 : textHeight) << i;
        sum += menu->ItemHeight(i);
    }
    EXPECT_EQ(menu->TotalHeight(), sum);
    EXPECT_GT(menu->BandWidth(), 10);

    Open();
    EXPECT_EQ(menu->height(), sum + 2);  // the one-pixel border
    menu->hide();
    Open();  // showing it again measures afresh: the band does not grow from popup to popup
    EXPECT_EQ(menu->TotalHeight(), sum);

    const int first = menu->ItemHeight(0);
    ASSERT_TRUE(menu->RemoveItemAt(0));
    EXPECT_EQ(menu->TotalHeight(), sum - first);
    // The separator that stood at position 1 has moved up to 0.
    EXPECT_EQ(menu->CommandAt(0), 0);
    // One past the last position is refused.
    EXPECT_FALSE(menu->RemoveItemAt(menu->ItemCount()));
}

TEST_F(SkinMenus, BandTextFollowsItsMode) {
    // Mode 1 drops the first word but keeps a title that has only one. Modes other than 0 and 1
    // give an empty text.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"Quarvel Pendravel 10.1", 0, "Quarvel Pendravel 10.1"},
        {"Quarvel Pendravel 10.1", 1, "Pendravel 10.1"},
        {"Quarvel", 1, "Quarvel"},
        {"Quarvel Pendravel 10.1", 2, ""},
        {"Quarvel Pendravel 10.1", -1, ""},
    };
    for (const auto& [title, mode, expected] : cases)
        EXPECT_EQ(CSkinMenu::BandTextFor(title, mode), expected);
    EXPECT_EQ(menu->BandText(), QString::fromStdString(CResourceRegistry::Instance().String(63)));
    EXPECT_EQ(CSkinMenu().BandText(), "");  // a new menu writes no band text
}

// One user action on the open menu, with the command it must send and whether the menu stays up
// afterwards.
struct ChoiceCase {
    const char* name;
    std::function<void(CSkinMenu&)> act;
    int command;  // 0: none sent
    bool stillOpen;
};

TEST_F(SkinMenus, TheChosenCommandComesBackToTheOwner) {
    // The move selects the item under the pointer, and the release alone then chooses it, so no
    // press is sent. The id must be in the menu, because PositionOf gives -1 otherwise.
    auto click = [](CSkinMenu& m, int commandId, Qt::MouseButton button) {
        const QPoint at = m.ItemRect(PositionOf(m, commandId)).center();
        QTest::mouseMove(&m, at);
        QTest::mouseRelease(&m, button, {}, at);
    };
    const ChoiceCase cases[] = {
        {"Down, Enter",
         [](CSkinMenu& m) {
             QTest::keyClick(&m, Qt::Key_Down);
             QTest::keyClick(&m, Qt::Key_Return);
         },
         32860, false},
        {"Down skips the separator",
         [](CSkinMenu& m) {
             QTest::keyClick(&m, Qt::Key_Down);
             // The first Down selects position 0; this one passes the separator at 1 and lands on
             // 2, which is command 32873.
             QTest::keyClick(&m, Qt::Key_Down);
             QTest::keyClick(&m, Qt::Key_Return);
         },
         32873, false},
        {"Up from nothing wraps to the last item",
         [](CSkinMenu& m) {
             QTest::keyClick(&m, Qt::Key_Up);
             // Key_Enter is the keypad's key and Key_Return the main one; the cases use both, so
             // both must choose.
             QTest::keyClick(&m, Qt::Key_Enter);
         },
         32923, false},
        {"left click", [&](CSkinMenu& m) { click(m, 32870, Qt::LeftButton); }, 32870, false},
        {"right click", [&](CSkinMenu& m) { click(m, 33177, Qt::RightButton); }, 33177, false},
        {"a grayed item is not chosen",
         [&](CSkinMenu& m) {
             // The menu is shared by all cases, so the loop enables this item again after each
             // one.
             m.EnableItem(32874, false);
             click(m, 32874, Qt::LeftButton);
         },
         0, true},
        {"a separator is not chosen",
         [&](CSkinMenu& m) {
             const QPoint at = m.ItemRect(1).center();
             QTest::mouseMove(&m, at);
             QTest::mouseRelease(&m, Qt::LeftButton, {}, at);
         },
         0, true},
        {"Escape", [](CSkinMenu& m) { QTest::keyClick(&m, Qt::Key_Escape); }, 0, false},
        {"a press outside",
         [](CSkinMenu& m) { QTest::mousePress(&m, Qt::LeftButton, {}, QPoint(m.width() + 30, 5)); }, 0,
         false},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // Made after Open, so it counts only what the action itself sends.
        QSignalSpy commands(menu, &CSkinMenu::Command);
        c.act(*menu);
        Pump();
        if (c.command) {
            ASSERT_EQ(commands.count(), 1);
            EXPECT_EQ(commands.at(0).at(0).toInt(), c.command);
        } else {
            EXPECT_EQ(commands.count(), 0);
        }
        EXPECT_EQ(menu->isVisible(), c.stillOpen);
        // A case may leave the menu open, and the next one must start from a closed menu.
        menu->hide();
        menu->EnableItem(32874, true);
    }
}

TEST_F(SkinMenus, CheckedItemGetsRoomForItsMark) {
    CSkinMenu small(owner.get());
    small.AppendItem(1, " Alpha");
    small.AppendItem(2, " Beta");
    // Taken before the item is checked, to show that the mark widens the row.
    const int width = small.ItemRect(0).width();
    // No item has id 3, so nothing can be checked.
    EXPECT_FALSE(small.CheckItem(3, true));
    ASSERT_TRUE(small.CheckItem(1, true));
    EXPECT_TRUE(small.IsItemChecked(1));
    EXPECT_FALSE(small.IsItemChecked(2));
    EXPECT_GT(small.ItemRect(0).width(), width);

    const QImage shot = small.grab().toImage();
    // Looks for a pixel darker than grey 100 in the last 13 columns of a row. The unchecked row
    // must have none, which shows that the dark pixels are the mark and not the end of the text.
    auto darkInMarkArea = [&](int position) {
        const QRect row = small.ItemRect(position);
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.right() - 12; x <= row.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 100) return true;
        return false;
    };
    EXPECT_TRUE(darkInMarkArea(0));
    EXPECT_FALSE(darkInMarkArea(1));
}

TEST_F(SkinMenus, PaintPutsTheSelectedItemOnTheSelectionPictureBesideTheBand) {
    Open();
    QTest::keyClick(menu, Qt::Key_Down);  // selects the first item
    const QImage shot = menu->grab().toImage();
    const QRect selected = menu->ItemRect(0), other = menu->ItemRect(2);
    const QImage selection = CResourceRegistry::Instance().Bitmap(CSkinMenu::kSelectionBitmap);
    const QPoint blank(selected.right() - 4, selected.center().y());  // right of the text
    EXPECT_TRUE(Near(shot.pixel(blank), selection.pixel(selection.width() / 2, selection.height() / 2), 20));
    EXPECT_EQ(shot.pixel(blank.x(), selected.top()), qRgb(0, 0, 0));  // its black frame
    // Position 2 is an ordinary item that is not selected, so it keeps the plain menu background.
    EXPECT_EQ(shot.pixel(other.right() - 4, other.center().y()), qRgb(0xEA, 0xEA, 0xEA));

    const QImage band = CResourceRegistry::Instance().Bitmap(CSkinMenu::kBandBitmap);
    EXPECT_TRUE(Near(shot.pixel(3, 3), band.pixel(3, 1), 20));
    bool text = false;  // the title, reading upwards from the band's foot
    for (int y = menu->height() - 60; y < menu->height() - 6; ++y)
        for (int x = 1; x < menu->BandWidth(); ++x) text |= qGray(shot.pixel(x, y)) < 60;
    EXPECT_TRUE(text);
}
// The menu reads in the face every other window uses, not in a substitute for a missing one.
TEST(SkinMenuTest, ItemsAndBandUseTheProgramsFace) {
    UiApp();
    CSkinMenu menu(nullptr);
    FillSystemMenu(menu);
    // QFontInfo tells which font is really used, while QFont only holds the one asked for; a
    // missing face would show up here.
    const QString face = QFontInfo(QApplication::font()).family();
    EXPECT_EQ(QFontInfo(menu.ItemFont()).family(), face);
    EXPECT_EQ(QFontInfo(menu.BandFont()).family(), face);
    // Guards the case where the application font itself fell back to a serif face, which the two
    // comparisons above would let pass.
    EXPECT_FALSE(QFontInfo(menu.ItemFont()).family().contains("Serif"));
}

}  // namespace
