/*
 * Walks the camera settings dialog with real Tab presses and checks, by state and by pixels, that
 * each listed control shows its focus mark while it holds the focus. The fixture sends keys to
 * whatever has the focus and reads the mark from a grabbed picture. A second part clicks a tab and
 * the list, which must take the focus without showing the mark.
 */
#include <QTreeWidget>

#include "AlertTabsTestKit.h"
#include "ui/toolkit/FocusMark.h"
#include "ui/toolkit/Theme.h"

namespace {

class CameraSettingsKeyboard : public AlertTabs {
protected:
    // Reads two pixels at half height on the left edge: column 0 must have the outer colour and
    // column 1 the inner one.
    static bool MarkDrawn(QWidget* control) {
        const QImage look = control->grab().toImage();
        const int y = look.height() / 2;
        return look.pixelColor(0, y) == FocusMarkOuterColor() &&
               look.pixelColor(1, y) == FocusMarkInnerColor();
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        // A failed assertion leaves only this helper, so the caller checks the focus again for
        // itself.
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }
};

// Tab walks the whole dialog: each tab, the camera list and each button shows the mark while it
// holds the focus, so Space and Enter are never pressed blind; a click marks nothing.
TEST_F(CameraSettingsKeyboard, TabMarksTheTabsTheListAndTheButtons) {
    AddCameras(2);
    Open(0, "basic");
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    const int ids[] = {CSetDlgCamEdit::kTabBasic,  CSetDlgCamEdit::kTabMotion,    CSetDlgCamEdit::kTabAlert,
                       CSetDlgCamEdit::kTabFire,   CSetDlgCamEdit::kTabScheduler, CSetDlgCamEdit::kTabVideo,
                       CSetDlgCamEdit::kDefault,   CSetDlgCamEdit::kOk,           CSetDlgCamEdit::kCancel,
                       CSetDlgCamEdit::kCameraList};
    std::map<int, bool> reached;  // id: marked while it held the focus
    // The walk stops once all ids are found; the limit of 400 presses ends it when one can't be
    // reached.
    for (int i = 0; i < 400 && reached.size() < std::size(ids); ++i) {
        Key(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        for (int id : ids) {
            // The focused widget must also be the one the dialog finds under this id, so another
            // widget with the same number doesn't count.
            if (ControlIdOf(focus) != id || FindControl<QWidget>(dlg.get(), id) != focus) continue;
            // The entry is made even when the mark is missing, which lets the checks below tell
            // "never reached" from "reached without a mark".
            if (auto* button = qobject_cast<CSkinButtonBase*>(focus))
                reached[id] = button->FocusMarkShown() && MarkDrawn(button);
            else
                reached[id] = FocusFrameShown(focus) && MarkDrawn(focus);
        }
    }
    for (int id : ids) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(reached.count(id)) << "never reached by Tab";
        EXPECT_TRUE(reached[id]) << "no mark while it held the focus";
    }

    auto* fire = FindControl<CSkinButtonBase>(dlg.get(), CSetDlgCamEdit::kTabFire);
    QTest::mouseClick(fire, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(fire->hasFocus());
    EXPECT_FALSE(MarkDrawn(fire)) << "a click gives no mark";
    QTreeWidget* list = dlg->CameraList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    QApplication::processEvents();
    EXPECT_TRUE(list->hasFocus());
    EXPECT_FALSE(FocusFrameShown(list));
}

}  // namespace
