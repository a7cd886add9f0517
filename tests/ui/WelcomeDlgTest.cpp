/*
 * Opens the welcome dialog over camera lists of different lengths and checks which buttons it
 * offers, which message a click sends and what its check box reports. The fixture fills the store,
 * builds the dialog with a callback that records messages, and waits until the window is exposed,
 * so that clicks and visibility checks act on a shown window. Within one test a second opening
 * replaces the dialog but keeps the recorded messages. The last test saves pictures of three
 * windows.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <tuple>
#include <vector>

#include "UiTestApp.h"
#include "core/SysDataStore.h"
#include "ui/dialogs/CoverWnd.h"
#include "ui/dialogs/SelectViewDlg.h"
#include "ui/dialogs/WelcomeDlg.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
using Sent = std::tuple<uint32_t, uint64_t, int64_t>;

class WelcomeDlg : public ::testing::Test {
protected:
    // Widgets need a living QApplication, so it is made before Open builds the dialog; until then
    // dlg is null.
    void SetUp() override { UiApp(); }

    // Opens a dialog over a camera list of `cameras` entries.
    void Open(int cameras, int showAtStartup = 1) {
        store.m_sysData.m_cameras.assign(static_cast<size_t>(cameras), CCameraData());
        // The new dialog is built completely before the assignment deletes the previous one.
        dlg = std::make_unique<CWelcomeDlg>(
            [this](uint32_t m, uint64_t w, int64_t l) {
                sent.emplace_back(m, w, l);
                return kHubDone;
            },
            store, showAtStartup, nullptr);
        // open() shows the dialog and returns at once; exec() would block the test in an event
        // loop of its own.
        dlg->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    CSkinImageHandButton* Button(int id) { return FindControl<CSkinImageHandButton>(dlg.get(), id); }
    QCheckBox* Check() { return FindControl<QCheckBox>(dlg.get(), CWelcomeDlg::kShowAtStartup); }

    CSysDataStore store{"/nonexistent/SysData.dat"};
    std::vector<Sent> sent;
    // Declared last, so it is destroyed first, while the store and the message log it was given
    // still exist.
    std::unique_ptr<CWelcomeDlg> dlg;
};

TEST_F(WelcomeDlg, TheCameraListDecidesWhichFirstStepIsOffered) {
    struct Row {
        int cameras;
        int id;
        const char* text;
        int y;  // -1: hidden
    };
    // Visible buttons fill slots 33 pixels apart, starting at 80. The first slot goes to 1091 with
    // no cameras and to 1092 with two, while the other positions stay the same.
    const Row rows[] = {
        {0, 1091, "Add all attached cameras automatically", 80},
        {0, 1092, "Start alert services", -1},
        {0, 2199, "Add the new camera step by step", 113},
        {0, 1095, "Select the different view modes", 146},
        {0, 1097, "View the help document", 179},
        {0, 1093, "Select the daily solutions", -1},
        {0, 1094, "Browse all the attached cameras", -1},
        {2, 1091, "Add all attached cameras automatically", -1},
        {2, 1092, "Start alert services", 80},
        {2, 2199, "Add the new camera step by step", 113},
        {2, 1095, "Select the different view modes", 146},
        {2, 1097, "View the help document", 179},
        {2, 1093, "Select the daily solutions", -1},
        {2, 1094, "Browse all the attached cameras", -1},
    };
    int opened = -1;
    for (const Row& row : rows) {
        // Rows are grouped by camera count, so two dialogs serve them all; the start value -1
        // makes the first row open one.
        if (row.cameras != opened) {
            Open(row.cameras);
            opened = row.cameras;
        }
        SCOPED_TRACE(std::to_string(row.cameras) + " cameras, " + row.text);
        auto* button = Button(row.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), row.text);
        EXPECT_EQ(button->isVisible(), row.y >= 0);
        if (row.y >= 0) {
            EXPECT_EQ(button->geometry(), QRect(40, row.y, 239, 33));
        }
    }
    EXPECT_EQ(Button(CWelcomeDlg::kClose)->geometry(), QRect(120, 280, 76, 24));
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Welcome");
}

TEST_F(WelcomeDlg, EachActionSendsItsMessageAndClosesOrStays) {
    struct Row {
        int cameras;
        int id;
        uint32_t message;  // 0: none
        bool closes;
    };
    // Each camera count is one under which the button is shown: 1091 needs an empty list, 1092 a
    // filled one.
    const Row rows[] = {
        {0, 2199, UWM_ADD_CAMERA, false},      {0, 1091, UWM_ADD_ALL_CAMERAS, true},
        {1, 1092, UWM_START_ALL_ALERTS, true}, {1, 1095, UWM_SELECT_VIEW, true},
        {0, 1097, UWM_SHOW_HELP, false},       {1, CWelcomeDlg::kClose, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Cleared before opening, so a message sent by merely opening the dialog would also fail
        // the comparison below.
        sent.clear();
        Open(row.cameras);
        QTest::mouseClick(Button(row.id), Qt::LeftButton);
        if (row.message)
            EXPECT_EQ(sent, std::vector<Sent>{Sent(row.message, 0, 0)});
        else
            EXPECT_TRUE(sent.empty());
        // Closing only hides the dialog; dlg still owns it, so its result can be read afterwards.
        EXPECT_EQ(dlg->isVisible(), !row.closes);
        if (row.closes) {
            EXPECT_EQ(dlg->result(), QDialog::Accepted);
        }
    }
}

TEST_F(WelcomeDlg, TheCheckBoxCarriesTheShowAtStartupChoice) {
    Open(1, 1);
    EXPECT_TRUE(Check()->isChecked());
    // Without a point QTest clicks the centre, but a check box reacts only inside the area its
    // style makes clickable, so the click goes near the left edge.
    QTest::mouseClick(Check(), Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(dlg->ShowAtStartup(), 0);
    QTest::mouseClick(Button(CWelcomeDlg::kClose), Qt::LeftButton);
    // The choice must survive closing, because it can be read after the dialog is gone from the
    // screen.
    EXPECT_EQ(dlg->ShowAtStartup(), 0);

    Open(1, 0);
    EXPECT_FALSE(Check()->isChecked());
    // Drawn on the dialog's brush colour (COLORREF 0xF8C788) away from its text.
    const QImage look = Check()->grab().toImage();
    // A COLORREF holds blue in its high byte: F8, C7, 88 are blue 248, green 199 and red 136,
    // which QColor takes in the opposite order.
    EXPECT_EQ(look.pixelColor(look.width() - 3, look.height() / 2), QColor(136, 199, 248));
    EXPECT_EQ(dlg->ShowAtStartup(), 0);
    QTest::mouseClick(Check(), Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(dlg->ShowAtStartup(), 1);
    EXPECT_TRUE(sent.empty());
}
}  // namespace

namespace {
// Not compared with anything: the welcome dialog, the chooser and the cover for a person to look at.
TEST(DialogScreenshots, WelcomeChooserAndCover) {
    UiApp();
    const QString dir = qEnvironmentVariableIsEmpty("KV_SCREENS_DIR")
                            ? QStringLiteral(KV_BIN_DIR "/../screens")
                            : qEnvironmentVariable("KV_SCREENS_DIR");
    // Saving an image does not create folders, so the whole path is made first; an existing one is
    // fine.
    QDir().mkpath(dir);
    CSysDataStore store("/nonexistent/SysData.dat");
    auto ignore = [](uint32_t, uint64_t, int64_t) { return kHubDone; };
    CWelcomeDlg welcome(ignore, store, 1, nullptr);
    CSelectViewDlg chooser(ignore, nullptr);
    CCoverWnd cover;
    const std::pair<QWidget*, const char*> shots[] = {
        {&welcome, "dialog-welcome.png"}, {&chooser, "dialog-select-view.png"}, {&cover, "cover.png"}};
    for (const auto& [widget, name] : shots) {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        EXPECT_TRUE(widget->grab().toImage().save(dir + "/" + name)) << name;
    }
}
}  // namespace
