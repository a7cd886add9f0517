// The message box on screen: its frame has room for the whole title whatever the text's length.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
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
        std::vector<QString> shown;
    } cases[] = {
        {"Quarvel Lookwright Remote Client Message", "Done.", MsgButtons::Ok, {"OK"}},
        {"Quarvel Webcam Message", "Do you want to delete the file /v/a.avi?", MsgButtons::YesNo, {"&Yes", "&No"}},
        {"kelvane", "Would you exit Quarvel Pendravel 10.1 ?", MsgButtons::OkCancel, {"OK", "Cancel"}},
    };
    for (const auto& c : cases) {
        auto box = MakeMessageBox(c.title, c.text, MsgIcon::Question, c.buttons, nullptr);
        box->show();
        QApplication::processEvents();
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(c.title) + 100) << c.title;
        std::vector<QString> shown;
        for (QAbstractButton* b : box->buttons()) shown.push_back(b->text());
        std::sort(shown.begin(), shown.end());
        auto expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << c.title;
        box->hide();
    }
}

}  // namespace
