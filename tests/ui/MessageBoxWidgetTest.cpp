// The message box on screen: its frame has room for the whole title whatever the text's length.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "UiTestApp.h"
#include "platform/app/MessageBoxWidget.h"

namespace {

TEST(MessageBoxWidget, TheBoxIsWideEnoughForItsTitleAndHasItsButtons) {
    UiApp();
    const struct {
        const char* title;
        const char* text;
        MsgButtons buttons;
        // The texts as the buttons hold them, so the ampersand that marks the shortcut letter
        // belongs to the string.
        std::vector<QString> shown;
    } cases[] = {
        {"Quarvel Lookwright Remote Client Message", "Done.", MsgButtons::Ok, {"OK"}},
        {"Quarvel Webcam Message",
         "Do you want to delete the file /v/a.avi?",
         MsgButtons::YesNo,
         {"&Yes", "&No"}},
        {"kelvane", "Would you exit Quarvel Pendravel 10.1 ?", MsgButtons::OkCancel, {"OK", "Cancel"}},
    };
    for (const auto& c : cases) {
        auto box = MakeMessageBox(c.title, c.text, MsgIcon::Question, c.buttons, nullptr);
        box->show();
        QApplication::processEvents();
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The width is measured against the title in bold, with 100 pixels on top, so a short text
        // such as "Done." must not decide the width of the box.
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(c.title) + 100) << c.title;
        std::vector<QString> shown;
        // The order of a box's buttons is not what is tested here, so both lists are sorted before
        // they are compared.
        for (QAbstractButton* b : box->buttons()) shown.push_back(b->text());
        std::sort(shown.begin(), shown.end());
        auto expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << c.title;
        box->hide();
    }
}

// A notice stands beside the windows without holding them, and tells when it is gone.
TEST(MessageBoxWidget, ANoticeStandsWithoutHoldingTheWindows) {
    UiApp();
    const char* answer = std::getenv("KELVANE_AUTO_ANSWER");
    // Copied now, because unsetenv() may invalidate the text that getenv() pointed to. Later the
    // pointer serves only to tell whether the variable was set.
    const std::string saved = answer ? answer : "";
    ::unsetenv("KELVANE_AUTO_ANSWER");
    InstallWidgetMessageBoxes();
    int closed = 0;
    ShowNotice("kelvane", "Failed to connect with the SMTP server", MsgIcon::Information, [&] { ++closed; });
    QMessageBox* box = nullptr;
    // ShowNotice() returns no box, so it is looked up among the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr) << "the notice returned before it was shown, or never showed";
    EXPECT_EQ(box->windowTitle(), "kelvane");
    EXPECT_EQ(box->text(), "Failed to connect with the SMTP server");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the notice holds the other windows";
    EXPECT_EQ(closed, 0);
    box->button(QMessageBox::Ok)->click();
    // processEvents() alone does not carry out deferred deletions here, outside a running event
    // loop, so they are sent by hand. The loop ends once the callback has run, or after 100
    // rounds.
    for (int i = 0; i < 100 && closed == 0; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    EXPECT_EQ(closed, 1);
    // The presenters are global to the process; left in place they would serve the tests that run
    // after this one.
    SetMessageBoxPresenter(nullptr);
    SetNoticePresenter(nullptr);
    if (answer) ::setenv("KELVANE_AUTO_ANSWER", saved.c_str(), 1);
}

}  // namespace
