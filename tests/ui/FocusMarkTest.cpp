/*
 * Sends keys and clicks to real windows and checks when a control carries the keyboard focus mark.
 * Most checks read the mark from the control's painted pixels, so they cover the painting as well
 * as the stored flag. The tests share nothing but the application the fixture starts: they build
 * their own windows, make one active before sending input, and call Pump() before looking. They go
 * from single buttons, through a change of window and a marked list, to two whole dialogs.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "UiTestApp.h"
#include "core/SysDataStore.h"
#include "ui/dialogs/SelectViewDlg.h"
#include "ui/dialogs/WelcomeDlg.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/FocusMark.h"
#include "ui/toolkit/SkinButton.h"
#include "ui/toolkit/SkinHoverButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinStateHandButton.h"
#include "ui/toolkit/SkinToggleButton.h"
#include "ui/toolkit/Theme.h"

namespace {
using Sent = std::tuple<uint32_t, uint64_t, int64_t>;

// Whether the control, as it paints now, carries the mark at its left edge.
bool MarkDrawn(QWidget* control) {
    // grab() paints the widget and its children into a pixmap, so this reads what the control
    // would paint now, whatever covers it on the screen.
    const QImage look = control->grab().toImage();
    // The middle row keeps clear of the corners: a button 30 high is read at row 15. Columns 0 and
    // 1 must both match, so a skin that happens to have one of the colours at its edge does not
    // count as marked.
    const int y = look.height() / 2;
    return look.pixelColor(0, y) == FocusMarkOuterColor() && look.pixelColor(1, y) == FocusMarkInnerColor();
}

// Without an active window there is no focus widget for Key() to press. The function returns void
// because the ASSERT macros need that; a failure here leaves this helper and not the test that
// called it.
void ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Presses the key on whatever holds the focus, as the keyboard does.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // Looked up at every press, because a Tab moves the focus and the next key has to go to the
    // new holder.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    Pump();
}

class FocusMark : public ::testing::Test {
protected:
    // A QWidget cannot be built before the application object exists, so this runs ahead of the
    // test bodies.
    void SetUp() override { UiApp(); }
};

// Every kind of skinned button: Tab and Shift+Tab give the focus and its mark; a click gives the
// focus and no mark, also to a button that had the mark.
TEST_F(FocusMark, TabMarksEverySkinnedButtonAndAClickDoesNot) {
    // The kinds take their images through different calls, so each row builds and skins its own
    // button and returns it as the common base. The loop below then puts all five through the same
    // steps.
    const struct {
        const char* kind;
        std::function<CSkinButtonBase*(int id, QWidget*)> make;
    } kinds[] = {
        {"plain",
         [](int id, QWidget* host) {
             auto* b = new CSkinButton(id, host);
             b->SetImages(202, 201, 203);
             return b;
         }},
        {"tab",
         [](int id, QWidget* host) {
             auto* b = new CSkinStateHandButton(id, host);
             b->SetTabImages(202, 829, 203, 205, 204);
             return b;
         }},
        {"push",
         [](int id, QWidget* host) {
             auto* b = new CSkinImageHandButton(id, host);
             b->SetImagesWithDisabled(606, 607, 605, 604);
             return b;
         }},
        {"latching",
         [](int id, QWidget* host) {
             auto* b = new CSkinHoverButton(id, host);
             b->SetImages(202, 201, 203);
             return b;
         }},
        {"two-state",
         [](int id, QWidget* host) {
             auto* b = new CSkinToggleButton(id, host);
             b->SetImages(828, 829);
             return b;
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        QWidget host;
        host.resize(200, 60);
        CSkinButtonBase* buttons[3];
        for (int i = 0; i < 3; ++i) {
            // The host owns its buttons and frees them at the end of the round. They stand at x =
            // 10, 70 and 130, each 50 wide, and Tab follows the order in which they were made.
            buttons[i] = kind.make(1000 + i, &host);
            buttons[i]->setGeometry(10 + 60 * i, 10, 50, 30);
        }
        ShowActive(&host);
        // The click also fixes the starting point: with the focus on the first button, the next
        // Tab must land on the second.
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        Pump();
        ASSERT_TRUE(buttons[0]->hasFocus()) << "a click gives the focus";
        EXPECT_FALSE(buttons[0]->FocusMarkShown());
        EXPECT_FALSE(MarkDrawn(buttons[0])) << "a click gives no mark";

        Key(Qt::Key_Tab);
        ASSERT_TRUE(buttons[1]->hasFocus());
        EXPECT_TRUE(buttons[1]->FocusMarkShown());
        EXPECT_TRUE(MarkDrawn(buttons[1]));
        EXPECT_FALSE(MarkDrawn(buttons[0])) << "the mark left with the focus";

        // Qt reports Shift+Tab as Key_Backtab with the shift modifier, so that pair is what gets
        // sent.
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(buttons[0]->hasFocus());
        EXPECT_TRUE(MarkDrawn(buttons[0]));
        EXPECT_FALSE(MarkDrawn(buttons[1]));

        // The button already has the focus, so this click brings no focus change; the mark has to
        // go because of the click itself.
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        Pump();
        EXPECT_TRUE(buttons[0]->hasFocus());
        EXPECT_FALSE(MarkDrawn(buttons[0])) << "a click on the marked button takes its mark away";

        QTest::mouseClick(buttons[2], Qt::LeftButton);
        Pump();
        for (CSkinButtonBase* b : buttons) EXPECT_FALSE(MarkDrawn(b)) << b->ControlId();
    }
}

// A window left and taken back keeps the mark its focus had.
TEST_F(FocusMark, TheMarkComesBackWithTheWindow) {
    QWidget host, other;
    host.resize(200, 60);
    other.resize(50, 50);
    auto* first = new CSkinButton(1000, &host);
    auto* second = new CSkinButton(1001, &host);
    first->setGeometry(10, 10, 50, 30);
    second->setGeometry(70, 10, 50, 30);
    ShowActive(&host);
    // Places the focus with a reason that is neither Tab nor a click, so that the Tab after it is
    // what moves the focus and earns the mark.
    first->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Tab);
    ASSERT_TRUE(MarkDrawn(second));
    ShowActive(&other);
    EXPECT_FALSE(MarkDrawn(second)) << "no focus while the window is away";
    // The focus returns here because the window became active, not through a Tab. The mark can
    // come back only if the button remembers how it got the focus before.
    ShowActive(&host);
    EXPECT_TRUE(MarkDrawn(second));
}

// A list marked by MarkKeyboardFocus: the frame over its edge after Tab, none after a click.
TEST_F(FocusMark, AListShowsTheFrameAfterTabOnly) {
    QWidget host;
    host.resize(240, 160);
    auto* button = new CSkinButton(1000, &host);
    button->setGeometry(10, 10, 50, 30);
    auto* list = new QListWidget(&host);
    list->setGeometry(10, 50, 200, 100);
    list->addItems({"Camera 1", "Camera 2"});
    MarkKeyboardFocus(list);
    ShowActive(&host);
    button->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_TRUE(FocusFrameShown(list));
    EXPECT_TRUE(MarkDrawn(list));
    // The list grows from 200 to 220 wide while marked. Its last column is now 219, and row 50 is
    // the middle of its height of 100.
    list->resize(220, 100);
    Pump();
    EXPECT_EQ(list->grab().toImage().pixelColor(219, 50), FocusMarkOuterColor())
        << "the frame follows the size";
    // A scroll area gets its mouse input on the viewport, while the list itself holds the focus,
    // so the click goes to one and the checks ask the other.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, {20, 10});
    Pump();
    EXPECT_TRUE(list->hasFocus());
    EXPECT_FALSE(FocusFrameShown(list)) << "a click takes the mark away";
    // Back to the button and forward again, so that the list gains the focus anew by Tab after the
    // click had unmarked it.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(FocusFrameShown(list));
    QTest::mouseClick(button, Qt::LeftButton);
    Pump();
    EXPECT_FALSE(FocusFrameShown(list));
    EXPECT_FALSE(MarkDrawn(list));
}

// The welcome dialog and the view-mode chooser, driven by the keyboard alone: the marked button is
// the one Space presses.
TEST_F(FocusMark, WelcomeAndChooserMarkTheButtonSpacePresses) {
    std::vector<Sent> sent;
    auto send = [&sent](uint32_t m, uint64_t w, int64_t l) {
        sent.emplace_back(m, w, l);
        return kHubDone;
    };
    CSysDataStore store{"/nonexistent/SysData.dat"};
    store.m_sysData.m_cameras.assign(1, CCameraData());
    {
        CWelcomeDlg welcome(send, store, 1, nullptr);
        ShowActive(&welcome);
        const int buttons[] = {CWelcomeDlg::kStartAlerts, CWelcomeDlg::kAddCamera, CWelcomeDlg::kSelectView,
                               CWelcomeDlg::kHelp};
        std::vector<CSkinButtonBase*> marked;
        // Stops at the first Tab that marks one of the four buttons. That round looks at all four,
        // so the size of 1 checked below also shows that no two are marked at once. The limit of
        // 12 turns a button that is never reached into a failure instead of an endless loop.
        for (int i = 0; i < 12 && marked.empty(); ++i) {
            Key(Qt::Key_Tab);
            for (int id : buttons)
                if (auto* b = FindControl<CSkinButtonBase>(&welcome, id); b && MarkDrawn(b))
                    marked.push_back(b);
        }
        ASSERT_EQ(marked.size(), 1u) << "Tab reaches one of the first steps, marked";
        ASSERT_EQ(QApplication::focusWidget(), marked[0]);
        // Tab on to the help button, which leaves the dialog open.
        auto* help = FindControl<CSkinButtonBase>(&welcome, CWelcomeDlg::kHelp);
        for (int i = 0; i < 12 && !help->hasFocus(); ++i) Key(Qt::Key_Tab);
        ASSERT_TRUE(help->hasFocus());
        EXPECT_TRUE(MarkDrawn(help));
        // Drops what was sent so far, so the count below belongs to the Space key alone: its press
        // and release must give one command, not two.
        sent.clear();
        Key(Qt::Key_Space);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::get<0>(sent[0]), UWM_SHOW_HELP);
        QTest::mouseClick(help, Qt::LeftButton);
        Pump();
        EXPECT_FALSE(MarkDrawn(help));
    }
    {
        CSelectViewDlg chooser(send, nullptr);
        ShowActive(&chooser);
        auto* close = FindControl<CSkinButtonBase>(&chooser, CSelectViewDlg::kCloseId);
        // The button just before the close button in Tab order, as the Shift+Tab below relies on.
        auto* last = FindControl<CSkinButtonBase>(&chooser, 2214);
        for (int i = 0; i < 20 && !close->hasFocus(); ++i) Key(Qt::Key_Tab);
        ASSERT_TRUE(close->hasFocus());
        EXPECT_TRUE(MarkDrawn(close));
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(last->hasFocus());
        EXPECT_TRUE(MarkDrawn(last));
        EXPECT_FALSE(MarkDrawn(close));
        sent.clear();
        Key(Qt::Key_Space);
        ASSERT_EQ(sent.size(), 1u);
        // The command's last value is the view number; 11 is the sixteen-pane grid that
        // MultiViewTest.cpp calls k1024x16.
        EXPECT_EQ(sent[0], Sent(UWM_SET_VIEW_MODE, 0, 11));
    }
}
}  // namespace
