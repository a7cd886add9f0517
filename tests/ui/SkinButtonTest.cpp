/*
 * Drives the skin buttons with simulated mouse events and checks which picture they show, which
 * signals they send and which cursor they carry. The fixture keeps one visible host window, makes
 * a button at a fixed place in it and offers small mouse steps that the cases string together.
 * Most tests are tables: a case builds a button, brings it into a state and hands it back, and the
 * loop checks and deletes it. The mouse is shared by the cases, so it must be off the button's
 * place before the next one is made. The last test covers a dialog's push button on its own.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "UiTestApp.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/SkinButton.h"
#include "ui/toolkit/SkinHandButton.h"
#include "ui/toolkit/SkinHoverButton.h"
#include "ui/toolkit/SkinHoverHandButton.h"
#include "ui/toolkit/SkinImageButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinStateButton.h"
#include "ui/toolkit/SkinStateHandButton.h"
#include "ui/toolkit/SkinToggleButton.h"

namespace {
// Skin pictures standing in for a button's states; any existing ids would do.
constexpr int N = 202, P = 201, H = 203, D = 882, R = 205, L = 204, OFF = 828, ON = 829;
// Shared by the fixture's buttons; the signal tests expect it back as the first argument.
constexpr int kId = 1010;

class SkinButtons : public ::testing::Test {
public:  // the case tables drive the fixture from outside
    void SetUp() override {
        UiApp();
        host = std::make_unique<QWidget>();
        host->resize(200, 100);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // Parks the mouse away from the spot where Make puts its buttons, so that a new one starts
        // without the hover look.
        QTest::mouseMove(host.get(), QPoint(190, 90));
        Pump();
    }

    template <class T>
    T* Make() {
        // The host owns the button, so one that a test does not delete goes with the window. It
        // covers x 10 to 39 and y 10 to 29 and has no pictures until the caller sets them.
        auto* b = new T(kId, host.get());
        b->setGeometry(10, 10, 30, 20);
        b->show();
        Pump();
        return b;
    }
    CSkinButton* Plain() {
        auto* b = Make<CSkinButton>();
        b->SetImages(N, P, H);
        return b;
    }
    // The five pictures are, in order: normal, selected, hover, right of the selected tab, left of
    // it. They all differ, so the id shown tells which state won.
    CSkinStateButton* Tab() {
        auto* b = Make<CSkinStateButton>();
        b->SetTabImages(N, ON, H, R, L);
        return b;
    }
    CSkinImageButton* Image() {
        auto* b = Make<CSkinImageButton>();
        b->SetImagesWithDisabled(N, P, H, D);
        return b;
    }
    CSkinHoverButton* Hover() {
        auto* b = Make<CSkinHoverButton>();
        b->SetImages(N, P, H);
        return b;
    }
    CSkinToggleButton* Toggle() {
        auto* b = Make<CSkinToggleButton>();
        b->SetImages(OFF, ON);
        return b;
    }

    void Enter(QWidget* b) {
        QTest::mouseMove(b, b->rect().center());
        Pump();
    }
    // Goes to another point inside the button, so that it is a real move. A press clears the hover
    // look, and it takes such a move to bring it back.
    void MoveAgain(QWidget* b) {
        QTest::mouseMove(b, b->rect().center() + QPoint(3, 1));
        Pump();
    }
    void Leave() {
        QTest::mouseMove(host.get(), QPoint(150, 80));
        Pump();
    }
    // Leaves the button held down until Release is called.
    void Press(QWidget* b) {
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        Pump();
    }
    void Release(QWidget* b) {
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        Pump();
    }
    void Click(QWidget* b) {
        Press(b);
        Release(b);
    }

    std::unique_ptr<QWidget> host;
};

// run makes the button, takes it through its steps and returns it for the loop to delete. shown is
// the expected picture id, or 0 where the state has no picture.
struct StateCase {
    const char* name;
    std::function<CSkinButtonBase*(SkinButtons&)> run;
    int shown;
};

TEST_F(SkinButtons, EachClassShowsThePictureOfItsState) {
    const StateCase cases[] = {
        {"plain at rest", [](SkinButtons& t) { return t.Plain(); }, N},
        {"plain under the mouse",
         [](SkinButtons& t) {
             auto* b = t.Plain();
             t.Enter(b);
             return b;
         },
         H},
        {"plain held down",
         [](SkinButtons& t) {
             auto* b = t.Plain();
             t.Enter(b);
             t.Press(b);
             // A move while the button is held must not bring the hover picture up over the
             // pressed one.
             t.MoveAgain(b);
             return b;
         },
         P},
        {"plain released: the press cleared the hover look",
         [](SkinButtons& t) {
             auto* b = t.Plain();
             t.Enter(b);
             t.Click(b);
             return b;
         },
         N},
        {"plain released, then moved",
         [](SkinButtons& t) {
             auto* b = t.Plain();
             t.Enter(b);
             t.Click(b);
             t.MoveAgain(b);
             return b;
         },
         H},
        {"plain after the mouse left",
         [](SkinButtons& t) {
             auto* b = t.Plain();
             t.Enter(b);
             t.Leave();
             return b;
         },
         N},
        {"no pictures given",
         [](SkinButtons& t) {
             // Without SetImages there is nothing to show, so even the hover state gives 0.
             auto* b = t.Make<CSkinButton>();
             t.Enter(b);
             return b;
         },
         0},

        {"tab stays selected after its click",
         [](SkinButtons& t) {
             auto* b = t.Tab();
             t.Enter(b);
             t.Click(b);
             // With the mouse gone, the picture can only come from the selection that the click
             // made.
             t.Leave();
             return b;
         },
         ON},
        {"selected tab under the mouse keeps its picture",
         [](SkinButtons& t) {
             auto* b = t.Tab();
             t.Enter(b);
             t.Click(b);
             t.MoveAgain(b);
             return b;
         },
         ON},
        {"tab reset by its owner",
         [](SkinButtons& t) {
             auto* b = t.Tab();
             t.Enter(b);
             t.Click(b);
             t.Leave();
             // A tab does not drop its selection by itself when the mouse leaves; ResetState does
             // it.
             b->ResetState();
             return b;
         },
         N},
        {"reset keeps the hover look",
         [](SkinButtons& t) {
             auto* b = t.Tab();
             // Selected first, then entered: ResetState ends the selection but not the hover, so H
             // shows and not N.
             b->SetSelected();
             t.Enter(b);
             b->ResetState();
             return b;
         },
         H},
        {"tab right of the selected one, under the mouse",
         [](SkinButtons& t) {
             auto* b = t.Tab();
             // The mark wins over the hover look, so R is expected with the mouse on the tab.
             b->MarkRightOfSelected();
             t.Enter(b);
             return b;
         },
         R},
        {"tab left of the selected one",
         [](SkinButtons& t) {
             auto* b = t.Tab();
             b->MarkLeftOfSelected();
             return b;
         },
         L},
        {"tab given three pictures, marked",
         [](SkinButtons& t) {
             auto* b = t.Make<CSkinStateButton>();
             // SetImages gives no pictures for the two neighbour states, and a marked tab then
             // shows 0 and does not fall back to the normal picture.
             b->SetImages(N, ON, H);
             b->MarkRightOfSelected();
             return b;
         },
         0},

        {"image button pressed",
         [](SkinButtons& t) {
             auto* b = t.Image();
             // Pressed without a move onto it first: the pressed picture does not depend on the
             // hover look.
             t.Press(b);
             return b;
         },
         P},
        {"image button in the disabled look, under the mouse",
         [](SkinButtons& t) {
             auto* b = t.Image();
             // The disabled look wins over the hover look, though the mouse comes after it.
             b->ShowDisabled();
             t.Enter(b);
             return b;
         },
         D},
        {"image button enabled again",
         [](SkinButtons& t) {
             auto* b = t.Image();
             b->ShowDisabled();
             b->ShowEnabled();
             return b;
         },
         N},
        {"image button disabled without a disabled picture",
         [](SkinButtons& t) {
             auto* b = t.Make<CSkinImageButton>();
             b->SetImages(N, P, H);
             // With three pictures there is none for the disabled look, so 0 is expected and not
             // the normal picture.
             b->ShowDisabled();
             return b;
         },
         0},

        {"hover button latched by its click",
         [](SkinButtons& t) {
             auto* b = t.Hover();
             t.Enter(b);
             t.Click(b);
             // The latch outlasts both the release and the mouse leaving, so P stays.
             t.Leave();
             return b;
         },
         P},
        {"latched hover button under the mouse keeps the pressed picture",
         [](SkinButtons& t) {
             auto* b = t.Hover();
             t.Enter(b);
             t.Click(b);
             t.MoveAgain(b);
             return b;
         },
         P},
        {"hover button unlocked",
         [](SkinButtons& t) {
             auto* b = t.Hover();
             // Locked and unlocked from code with no mouse involved, which leads back to the
             // normal picture.
             b->LockPressed();
             b->Unlock();
             return b;
         },
         N},
        {"hover button locked",
         [](SkinButtons& t) {
             auto* b = t.Hover();
             b->LockPressed();
             return b;
         },
         P},
        {"hover button reset after a latched press",
         [](SkinButtons& t) {
             auto* b = t.Hover();
             t.Click(b);
             // ResetState also ends a latch that came from a click, not only one set by
             // LockPressed.
             b->ResetState();
             return b;
         },
         N},

        {"toggle off", [](SkinButtons& t) { return t.Toggle(); }, OFF},
        {"toggle set to 1",
         [](SkinButtons& t) {
             auto* b = t.Toggle();
             b->SetState(1);
             return b;
         },
         ON},
        {"toggle set to 2 counts as off",
         [](SkinButtons& t) {
             auto* b = t.Toggle();
             // Only the state 1 shows the ON picture; another number is kept as a state but drawn
             // as off.
             b->SetState(2);
             return b;
         },
         OFF},
        {"toggle draws no hover look",
         [](SkinButtons& t) {
             auto* b = t.Toggle();
             t.Enter(b);
             return b;
         },
         OFF},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinButtonBase* b = c.run(*this);
        EXPECT_EQ(b->ShownPictureId(), c.shown);
        // Deleted before the mouse moves away, so the next case finds both the place and the mouse
        // free.
        delete b;
        Leave();
    }
}

// LockPressed and a click both give the pressed look, but only the lock disables the button. The
// locked click sends nothing; after ResetState two clicks send one command each, the second
// although the first has latched the button.
TEST_F(SkinButtons, LockedHoverButtonTakesNoClickUntilUnlocked) {
    auto* b = Hover();
    QSignalSpy commands(b, &CSkinButtonBase::Command);
    b->LockPressed();
    Click(b);
    EXPECT_EQ(commands.count(), 0);
    EXPECT_FALSE(b->isEnabled());
    b->ResetState();
    EXPECT_TRUE(b->isEnabled());
    Click(b);
    EXPECT_EQ(commands.count(), 1);
    EXPECT_TRUE(b->IsLatched());  // still takes clicks while latched
    Click(b);
    EXPECT_EQ(commands.count(), 2);
}

struct NoticeCase {
    const char* name;
    std::function<CSkinButtonBase*(SkinButtons&)> run;
    int hovered;  // notices from one paint
};

// A latched button still counts as hovered although it draws its pressed picture, so it sends the
// notice. The disabled look and the toggle draw no hover look and send none.
TEST_F(SkinButtons, HoverNoticeFollowsEveryPaintOfTheHoverLook) {
    const NoticeCase cases[] = {
        {"plain at rest", [](SkinButtons& t) { return t.Plain(); }, 0},
        {"plain under the mouse",
         [](SkinButtons& t) {
             auto* b = t.Plain();
             t.Enter(b);
             return b;
         },
         1},
        {"latched hover button under the mouse",
         [](SkinButtons& t) {
             auto* b = t.Hover();
             t.Enter(b);
             t.Click(b);
             t.MoveAgain(b);
             return b;
         },
         1},
        {"image button in the disabled look",
         [](SkinButtons& t) {
             auto* b = t.Image();
             b->ShowDisabled();
             t.Enter(b);
             return b;
         },
         0},
        {"toggle under the mouse",
         [](SkinButtons& t) {
             auto* b = t.Toggle();
             t.Enter(b);
             return b;
         },
         0},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinButtonBase* b = c.run(*this);
        // The spy starts after the button has reached its state, so paints on the way there are
        // not counted, only the repaint below.
        QSignalSpy hovered(b, &CSkinButtonBase::Hovered);
        b->repaint();
        Pump();
        EXPECT_EQ(hovered.count(), c.hovered);
        // Reading the first entry of an empty spy would be out of range, so the id is checked only
        // where a notice is due.
        if (c.hovered) {
            EXPECT_EQ(hovered.at(0).at(0).toInt(), kId);
        }
        delete b;
        Leave();
    }
}

// A second move inside the button must not lead to a second notice, nor must a second move outside
// it. The toggle is tried as well because it tracks the mouse without drawing a hover look.
TEST_F(SkinButtons, LeavingSendsTheLeaveNoticeOnceEvenFromAToggle) {
    const std::function<CSkinButtonBase*(SkinButtons&)> makers[] = {
        [](SkinButtons& t) { return t.Plain(); }, [](SkinButtons& t) { return t.Toggle(); }};
    for (const auto& make : makers) {
        CSkinButtonBase* b = make(*this);
        QSignalSpy left(b, &CSkinButtonBase::Left);
        Enter(b);
        MoveAgain(b);
        Leave();
        Leave();
        EXPECT_EQ(left.count(), 1);
        EXPECT_FALSE(b->IsHover());
        delete b;
    }
}

TEST_F(SkinButtons, ClickSendsTheCommandWithTheControlId) {
    // The buttons are made without pictures, so a click has to work whatever the button can draw.
    const std::pair<const char*, std::function<CSkinButtonBase*(SkinButtons&)>> makers[] = {
        {"CSkinButton", [](SkinButtons& t) { return t.Make<CSkinButton>(); }},
        {"CSkinHandButton", [](SkinButtons& t) { return t.Make<CSkinHandButton>(); }},
        {"CSkinStateButton", [](SkinButtons& t) { return t.Make<CSkinStateButton>(); }},
        {"CSkinStateHandButton", [](SkinButtons& t) { return t.Make<CSkinStateHandButton>(); }},
        {"CSkinImageButton", [](SkinButtons& t) { return t.Make<CSkinImageButton>(); }},
        {"CSkinImageHandButton", [](SkinButtons& t) { return t.Make<CSkinImageHandButton>(); }},
        {"CSkinHoverButton", [](SkinButtons& t) { return t.Make<CSkinHoverButton>(); }},
        {"CSkinHoverHandButton", [](SkinButtons& t) { return t.Make<CSkinHoverHandButton>(); }},
        {"CSkinToggleButton", [](SkinButtons& t) { return t.Make<CSkinToggleButton>(); }},
    };
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        CSkinButtonBase* b = make(*this);
        QSignalSpy commands(b, &CSkinButtonBase::Command);
        Click(b);
        ASSERT_EQ(commands.count(), 1);
        EXPECT_EQ(commands.at(0).at(0).toInt(), kId);
        delete b;
    }
}

// The click turns 1 into 0 and any other tested state into 1, so 2 and -1 are treated like 0. The
// receiver must already see the new state when the command arrives.
TEST_F(SkinButtons, ToggleFlipsBeforeItsClickIsSent) {
    const std::pair<int, int> cases[] = {{0, 1}, {1, 0}, {2, 1}, {-1, 1}};
    for (auto [before, after] : cases) {
        SCOPED_TRACE(before);
        auto* b = Toggle();
        b->SetState(before);
        // A value that no case expects, so a command that never arrives fails the check.
        int seen = -99;
        QObject::connect(b, &CSkinButtonBase::Command, [&] { seen = b->State(); });
        Click(b);
        EXPECT_EQ(seen, after);
        EXPECT_EQ(b->State(), after);
        delete b;
    }
}

TEST_F(SkinButtons, HandVariantsShowTheHandCursor) {
    const std::pair<std::function<CSkinButtonBase*(SkinButtons&)>, bool> cases[] = {
        {[](SkinButtons& t) { return t.Make<CSkinHandButton>(); }, true},
        {[](SkinButtons& t) { return t.Make<CSkinStateHandButton>(); }, true},
        {[](SkinButtons& t) { return t.Make<CSkinImageHandButton>(); }, true},
        {[](SkinButtons& t) { return t.Make<CSkinHoverHandButton>(); }, true},
        {[](SkinButtons& t) { return t.Make<CSkinImageButton>(); }, false},
        {[](SkinButtons& t) { return t.Make<CSkinToggleButton>(); }, false},
    };
    for (const auto& [make, hand] : cases) {
        CSkinButtonBase* b = make(*this);
        SCOPED_TRACE(b->metaObject()->className());
        if (hand) {
            // Qt reports a cursor made from a picture as BitmapCursor. The hot spot then tells the
            // hand from other cursors of that kind.
            EXPECT_EQ(b->cursor().shape(), Qt::BitmapCursor);
            EXPECT_EQ(b->cursor().hotSpot(), QPoint(12, 3));
        } else {
            EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
        }
        delete b;
    }
}

TEST_F(SkinButtons, PaintDrawsTheShownPicture) {
    auto* b = Plain();  // 30 x 20, the pictures' own size: drawn pixel for pixel
    const QPoint at(8, 10);
    // One pixel stands for the picture, so N and H must differ at this point for the second check
    // to mean something. grab() paints the button afresh, with the state it has at that moment.
    EXPECT_EQ(b->grab().toImage().pixel(at), CResourceRegistry::Instance().Picture(N).pixel(at));
    Enter(b);
    EXPECT_EQ(b->grab().toImage().pixel(at), CResourceRegistry::Instance().Picture(H).pixel(at));
    delete b;
}
}  // namespace

namespace {
// A dialog's push button that cannot be pressed shows its disabled picture, and its own again
// once it can.
TEST(DialogButtons, ADisabledPushButtonLooksDisabled) {
    // This test has no fixture, so it has to set up the application itself before the first
    // widget.
    UiApp();
    QWidget dialog;
    CSkinImageHandButton* button = MakeDialogButton(&dialog, 1235, "Apply", QRect(0, 0, 76, 24));
    EXPECT_EQ(button->ShownPictureId(), 606);
    // Plain setEnabled is enough here, with no call to ShowDisabled, and the picture id follows at
    // once although the dialog is never shown: 606 becomes 604 and then 606 again.
    button->setEnabled(false);
    EXPECT_EQ(button->ShownPictureId(), 604);
    button->setEnabled(true);
    EXPECT_EQ(button->ShownPictureId(), 606);
}
}  // namespace
