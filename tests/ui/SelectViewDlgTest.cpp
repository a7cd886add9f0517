/*
 * Checks the view mode chooser by clicking, typing and dragging in a real window and looking at
 * the messages it sends. The fixture gives the dialog a callback that stores each message in a
 * list and answers kHubDone, so no hub is needed. A layout button must add exactly one message,
 * while closing or dragging the dialog must add none. The last test needs no dialog: it checks the
 * function that computes the chooser's position, with plain rectangles.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <algorithm>
#include <tuple>
#include <vector>

#include "UiTestApp.h"
#include "ui/dialogs/SelectViewDlg.h"
#include "ui/dialogs/ViewModeChoices.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
using Sent = std::tuple<uint32_t, uint64_t, int64_t>;

class SelectViewDlg : public ::testing::Test {
protected:
    void SetUp() override {
        UiApp();
        dlg = std::make_unique<CSelectViewDlg>(
            [this](uint32_t m, uint64_t w, int64_t l) {
                sent.emplace_back(m, w, l);
                return kHubDone;
            },
            nullptr);
        // open() returns at once, where exec() would block the test in the dialog's own event
        // loop.
        dlg->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    CSkinImageHandButton* Button(int id) { return FindControl<CSkinImageHandButton>(dlg.get(), id); }

    std::vector<Sent> sent;
    std::unique_ptr<CSelectViewDlg> dlg;
};

TEST_F(SelectViewDlg, EveryLayoutButtonAsksForItsLayoutAndKeepsTheChooserOpen) {
    struct Row {
        int id;
        const char* text;
        int64_t view;
        uint64_t wParam;
    };
    // Top to bottom.
    const Row rows[] = {
        {2211, "1 Camera [Thin]", 15, 0},      {2200, "1 Camera [Standard]", 1, 1},
        {2201, "1 Camera [Large]", 14, 0},     {2202, "1 Camera [800*600]", 12, 0},
        {2203, "1 Camera [1024*768]", 13, 0},  {2204, "3 Camera [Vertical]", 2, 0},
        {2205, "3 Camera [Horizontal]", 3, 0}, {2206, "4 Camera [Vertical]", 4, 0},
        {2207, "4 Camera [Horizontal]", 5, 0}, {2208, "4 Camera [800*600]", 6, 0},
        {2209, "4 Camera [1024*768]", 9, 0},   {2210, "9 Camera [800*600]", 7, 0},
        {2212, "9 Camera [1024*768]", 10, 0},  {2213, "16 Camera [800*600]", 8, 0},
        {2214, "16 Camera [1024*768]", 11, 0},
    };
    int position = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto* button = Button(row.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), row.text);
        // The buttons stand 33 pixels apart without a gap, so the third is at y = 50 + 33 * 2 =
        // 116. The rows must stay in screen order, because position counts them.
        EXPECT_EQ(button->geometry(), QRect(20, 50 + 33 * position++, 239, 33));
        // Cleared for each row, so the one message found below comes from this click.
        sent.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], Sent(UWM_SET_VIEW_MODE, row.wParam, row.view));
        EXPECT_TRUE(dlg->isVisible());
    }
}

TEST_F(SelectViewDlg, CloseEndsItAndEnterDoesNothing) {
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Select the view mode");
    auto* hint = FindControl<QLabel>(dlg.get(), CSelectViewDlg::kHintId);
    EXPECT_EQ(hint->text().toStdString(), "Drag the title to move this dialog");
    const QImage look = hint->grab().toImage();
    EXPECT_EQ(look.pixelColor(2, 2), QColor(0xF5, 0xF4, 0xF4));  // COLORREF 0xF4F4F5
    int darkest = 255;
    // Looks for the darkest pixel of the whole label, since where the letters fall depends on the
    // font.
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) darkest = std::min(darkest, look.pixelColor(x, y).value());
    EXPECT_LT(darkest, 40) << "the text is black";
    // Return and the keypad's Enter are separate keys in Qt, and a QDialog may take either as a
    // press of its default button.
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    QTest::keyClick(dlg.get(), Qt::Key_Enter);
    EXPECT_TRUE(dlg->isVisible());
    QTest::mouseClick(Button(CSelectViewDlg::kCloseId), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(sent.empty());
}

TEST_F(SelectViewDlg, DraggedByItsClientArea) {
    const QPoint before = dlg->pos();
    auto* hint = FindControl<QLabel>(dlg.get(), CSelectViewDlg::kHintId);
    // The drag starts on the label, not on the dialog itself. From (5, 5) to (35, 25) it covers
    // (30, 20), and the dialog must move by just that.
    QTest::mousePress(hint, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(hint, QPoint(35, 25));
    QTest::mouseRelease(hint, Qt::LeftButton, {}, QPoint(35, 25));
    EXPECT_EQ(dlg->pos(), before + QPoint(30, 20));
    EXPECT_TRUE(sent.empty());
}

TEST(SelectViewDlgPlacement, RightOfCentreByTheScreenSize) {
    const QSize dialog(280, 610);
    struct Row {
        QSize screen;
        int shift;
    };
    // The larger shift needs both a width of 1024 and a height of 768; one pixel less in either
    // gives 250.
    const Row rows[] = {
        {{800, 600}, 250}, {{1023, 768}, 250}, {{1024, 767}, 250}, {{1024, 768}, 350}, {{1920, 1080}, 350},
    };
    for (const Row& row : rows) {
        const QRect area(QPoint(0, 0), row.screen);
        // QRect::center() rounds down: 800 x 600 has its centre at (399, 299), so the dialog's
        // centred corner is (259, -6) and the expected one (509, -6). A dialog taller than the
        // screen thus keeps its negative y.
        const QPoint centred = area.center() - QPoint(dialog.width() / 2, dialog.height() / 2);
        EXPECT_EQ(ViewModeChooserPosition(area, row.screen, dialog), centred + QPoint(row.shift, 0))
            << row.screen.width() << "x" << row.screen.height();
    }
}
}  // namespace
