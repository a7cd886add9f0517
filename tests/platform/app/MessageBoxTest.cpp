// The message-box stand-in that tests drive the programs with: it shows what a person would see
// (icon and buttons) and can only press a button the box has.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/app/MessageBox.h"

namespace {

class AutoAnswer : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("KELVANE_AUTO_ANSWER"); }
    // The line the stand-in printed and the answer it gave.
    std::pair<std::string, MsgAnswer> Ask(const char* answer, MsgIcon icon, MsgButtons buttons) {
        ::setenv("KELVANE_AUTO_ANSWER", answer, 1);
        testing::internal::CaptureStderr();
        const MsgAnswer got = MessageBox("Title", "Delete it?", icon, buttons);
        return {testing::internal::GetCapturedStderr(), got};
    }
};

TEST_F(AutoAnswer, PrintsIconAndButtonsBeforeTitleAndText) {
    const struct {
        MsgIcon icon;
        MsgButtons buttons;
        const char* line;
    } cases[] = {
        {MsgIcon::Information, MsgButtons::Ok, "messagebox: [information: ok] Title: Delete it?\n"},
        {MsgIcon::Warning, MsgButtons::OkCancel, "messagebox: [warning: ok cancel] Title: Delete it?\n"},
        {MsgIcon::Question, MsgButtons::YesNo, "messagebox: [question: yes no] Title: Delete it?\n"},
        {MsgIcon::Error, MsgButtons::YesNoCancel, "messagebox: [error: yes no cancel] Title: Delete it?\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Ask("ok", c.icon, c.buttons).first, c.line);
}

TEST_F(AutoAnswer, AnswersOnlyWithAButtonTheBoxHas) {
    const struct {
        const char* answer;
        MsgButtons buttons;
        MsgAnswer expected;
    } cases[] = {
        {"yes", MsgButtons::YesNo, MsgAnswer::Yes},
        {"no", MsgButtons::YesNoCancel, MsgAnswer::No},
        {"cancel", MsgButtons::OkCancel, MsgAnswer::Cancel},
        {"ok", MsgButtons::OkCancel, MsgAnswer::Ok},
        // A question reduced to an OK-only box must not answer yes: nobody could.
        {"yes", MsgButtons::Ok, MsgAnswer::Ok},
        {"yes", MsgButtons::OkCancel, MsgAnswer::Cancel},
        {"ok", MsgButtons::YesNo, MsgAnswer::No},
        {"ok", MsgButtons::YesNoCancel, MsgAnswer::Cancel},
        {"cancel", MsgButtons::YesNo, MsgAnswer::No},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.answer, MsgIcon::Question, c.buttons).second, c.expected)
            << c.answer << " " << MessageBoxKind(MsgIcon::Question, c.buttons);
}

// A signal to exit while a box stands (its presenter still waiting) closes that box and the one it
// stands on, each answering as if closed; every box after answers at once. Says whether all went so.
bool BoxesAnswerAsClosedOnceTheExitCloses() {
    ::unsetenv("KELVANE_AUTO_ANSWER");
    int closed = 0;
    int shown = 0;
    std::vector<std::string> lines;
    SetMessageBoxCloser([&] { ++closed; });
    SetMessageBoxPresenter([&](const std::string&, const std::string& text, MsgIcon, MsgButtons) {
        ++shown;
        // The outer box stands while the inner one is asked; the signal comes meanwhile.
        if (text == "Exit?") return MessageBox("Inner", "Sure?", MsgIcon::Question, MsgButtons::YesNo);
        lines = CloseMessageBoxesForExit();
        return MsgAnswer::Yes;  // what the presenter's box gave as it closed
    });
    const MsgAnswer outer = MessageBox("Outer", "Exit?", MsgIcon::Question, MsgButtons::OkCancel);
    const MsgAnswer later = MessageBox("Later", "Save?", MsgIcon::Question, MsgButtons::YesNo);
    const std::vector<std::string> named = {
        "A message box held the exit: \"Outer: Exit?\"; it is closed without an answer.",
        "A message box held the exit: \"Inner: Sure?\"; it is closed without an answer."};
    return outer == MsgAnswer::Cancel && later == MsgAnswer::No && shown == 2 && closed == 1 &&
           lines == named;
}

// Run in a child: the exit's state lasts for the process.
TEST(MessageBoxesClosedForExit, StandingBoxesAnswerAsClosedAndLaterOnesAreNotShown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "%s\n", BoxesAnswerAsClosedOnceTheExitCloses() ? "as asked" : "wrong");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "messagebox: \\[question: yes no\\] Later: Save\\?\nas asked");
}

}  // namespace
