// The message-box stand-in that tests drive the programs with: it shows what a person would see
// (icon and buttons) and can only press a button the box has.
#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
