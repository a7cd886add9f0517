/*
 * Checks four small toolkit pieces, each by itself: the digits-only edit, the dialog with a
 * minimum size and a size grip, the tooltip helper and the ids kept in object names. Each test
 * calls UiApp before it builds a widget, because Qt needs its application object first. The dialog
 * and tooltip tests also lean on the ids, since controls are looked up by them.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTest>

#include "UiTestApp.h"
#include "ui/toolkit/AnchorDialog.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/IntMsgEdit.h"
#include "ui/toolkit/ViewToolTip.h"

namespace {
// Five characters and keys besides Ctrl+V arrive, but only 1, 2 and 3 are accepted; the letter,
// the minus and Ctrl+V add neither text nor a signal.
TEST(IntMsgEdit, TypedDigitsAreKeptAndEachAcceptedKeyIsReported) {
    UiApp();
    CIntMsgEdit edit(1150);
    QSignalSpy edited(&edit, &CIntMsgEdit::DigitEdited);
    QTest::keyClicks(&edit, "12a3");
    QTest::keyClick(&edit, Qt::Key_Minus);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "123");
    EXPECT_EQ(edited.count(), 3);
}

TEST(IntMsgEdit, HeldBackspaceDeletesOneCharacter) {
    UiApp();
    CIntMsgEdit edit;
    edit.setText("4567");
    QSignalSpy edited(&edit, &CIntMsgEdit::DigitEdited);
    // One real press followed by three auto-repeats: only the first deletes, so 4567 becomes 456
    // and a single signal is sent.
    for (bool repeat : {false, true, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b", repeat);
        QApplication::sendEvent(&edit, &press);
    }
    EXPECT_EQ(edit.text(), "456");
    EXPECT_EQ(edited.count(), 1);
}

TEST(IntMsgEdit, PastedTextKeepsOnlyItsDigits) {
    UiApp();
    CIntMsgEdit edit;
    edit.setText("9");
    edit.setCursorPosition(1);
    // The digits 1234 go in after the 9, which moves the cursor from 1 to 5.
    QGuiApplication::clipboard()->setText("1a2-3 4");
    edit.paste();
    EXPECT_EQ(edit.text(), "91234");
    EXPECT_EQ(edit.cursorPosition(), 5);
}

TEST(IntMsgEdit, DialogKeysPassToTheDialog) {
    UiApp();
    CIntMsgEdit edit;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&edit, &press);
        // A key event starts out accepted, so false means that the edit ignored it; Qt then offers
        // an ignored key to the parent.
        EXPECT_FALSE(press.isAccepted()) << key;
    }
}

// -1 stands for a value not given. With 300 and -1 the dialog still shrinks to 100 x 80, while 300
// and 200 stop it there. Each case has its own dialog, so no minimum carries over.
TEST(AnchorDialog, MinimumTrackSizeHoldsOnlyWhenBothValuesAreGiven) {
    UiApp();
    const std::tuple<int, int, QSize> cases[] = {
        {-1, -1, QSize(100, 80)},
        {300, -1, QSize(100, 80)},
        {300, 200, QSize(300, 200)},
    };
    for (const auto& [w, h, expected] : cases) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        CAnchorDialog dialog(388);
        dialog.resize(400, 300);
        dialog.SetMinTrackSize(w, h);
        dialog.show();
        dialog.resize(100, 80);
        EXPECT_EQ(dialog.size(), expected);
    }
}

TEST(AnchorDialog, SizeGripHidesWhileMaximised) {
    UiApp();
    CAnchorDialog dialog(845);
    dialog.resize(300, 200);
    dialog.ShowSizeGrip(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_NE(dialog.SizeGrip(), nullptr);
    EXPECT_TRUE(dialog.SizeGrip()->isVisible());
    dialog.setWindowState(Qt::WindowMaximized);
    Pump();
    EXPECT_FALSE(dialog.SizeGrip()->isVisible());
    dialog.setWindowState(Qt::WindowNoState);
    Pump();
    EXPECT_TRUE(dialog.SizeGrip()->isVisible());
    // The grip must be back in the corner of the restored window, not where the maximised one had
    // it.
    EXPECT_EQ(dialog.SizeGrip()->geometry().bottomRight(), dialog.rect().bottomRight());
}

TEST(AnchorDialog, ChildPageLivesInsideItsContainer) {
    UiApp();
    QWidget container;
    auto* page = new CAnchorDialog(1133);
    // CreateAsChild gives the page a parent, and Qt deletes children with their parent, so the
    // test does not delete it.
    page->CreateAsChild(&container);
    EXPECT_EQ(page->parentWidget(), &container);
    // A dialog is a window of its own by default, even with a parent, so this shows that the page
    // was really embedded.
    EXPECT_FALSE(page->isWindow());
    EXPECT_EQ(FindControl<CAnchorDialog>(&container, 1133), page);
}

TEST(ViewToolTip, ToolsAreAddedForExistingControlsOnly) {
    UiApp();
    QWidget view;
    auto* inner = new QWidget(&view);
    auto* button = new QWidget(inner);  // found at any depth
    SetControlId(button, 1073);
    CViewToolTip tip(&view);
    EXPECT_TRUE(tip.AddToolForItem(1073, &view, "System Menu"));
    EXPECT_EQ(button->toolTip(), "System Menu");
    EXPECT_TRUE(tip.AddToolForItem(1073, &view, "View the next camera"));  // one tool per control
    EXPECT_EQ(button->toolTip(), "View the next camera");
    // An id that no control has and a null view are both refused.
    EXPECT_FALSE(tip.AddToolForItem(1074, &view, "Exit"));
    EXPECT_FALSE(tip.AddToolForItem(1073, nullptr, "Exit"));
}

TEST(ControlId, NamesRoundTripAndOthersAreNoId) {
    UiApp();
    QWidget w;
    // The whole rest after the prefix must be digits: id_12x is refused rather than read as 12.
    // Negative numbers are refused too, which keeps -1 free to mean no id.
    const std::pair<QString, int> cases[] = {
        {"id_1073", 1073}, {"id_0", 0}, {"id_", -1}, {"id_12x", -1}, {"id_-5", -1}, {"button", -1}, {"", -1},
    };
    for (const auto& [name, id] : cases) {
        w.setObjectName(name);
        EXPECT_EQ(ControlIdOf(&w), id) << name.toStdString();
    }
    SetControlId(&w, 21532);
    EXPECT_EQ(w.objectName(), "id_21532");
    EXPECT_EQ(ControlIdOf(nullptr), -1);
}
}  // namespace
