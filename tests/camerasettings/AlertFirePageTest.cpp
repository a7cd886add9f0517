/*
 * Checks how the period alert tab shows a stored rule, which boxes it enables and what OK writes
 * back. A typical test puts values in the camera record, opens the dialog on this tab, works its
 * controls through the fixture's helpers, presses OK and reads the camera again. Values have to be
 * in the record before Open, because that is when the dialog is given its working copy. The tables
 * pair a stored number with the text shown and the number saved, which can differ.
 */
#include <QComboBox>
#include <QRadioButton>

#include "AlertTabsTestKit.h"
#include "camerasettings/AlertFirePage.h"
#include "ui/toolkit/SkinToggleButton.h"

namespace {

class AlertFire : public AlertTabs {
protected:
    QWidget* Page() { return dlg->Page("alertperiod"); }
    QComboBox* Box(int id) { return FindControl<QComboBox>(Page(), id); }
    // Acts as a user's pick: the index is set first, then activated is emitted by hand because Qt
    // does not send it for setCurrentIndex.
    void Choose(int id, int index) {
        QComboBox* box = Box(id);
        box->setCurrentIndex(index);
        emit box->activated(index);
        QApplication::processEvents();
    }
    void Click(int id) {
        auto* w = FindControl<QAbstractButton>(Page(), id);
        ASSERT_NE(w, nullptr) << id;
        // Clicks near the left edge, on the indicator: a Qt check box or radio button ignores
        // clicks outside its indicator and text, and the centre of a wide one may be empty.
        QTest::mouseClick(w, Qt::LeftButton, {}, {6, 10});
        QApplication::processEvents();
    }
};

// Kind 3 counts in hours and kind 4 in minutes. A stored 7 minutes shows as 5 Minutes and is saved
// as 5, while 13 hours shows the first item yet stays 13, so shown and saved are checked
// separately.
TEST_F(AlertFire, TheCycleListsShowAndKeepTheStoredNumber) {
    AddCameras(1);
    const struct {
        int kind, every;
        const char* shown;
        int saved;
    } cases[] = {
        {3, 1, "2 Hours", 2},                               // below the list: 2 from then on
        {3, 7, "7 Hours", 7},      {3, 13, "2 Hours", 13},  // above the list: the first shown, the value kept
        {4, 1, "1 Minute", 1},     {4, 7, "5 Minutes", 5},  // the 5-minute item
        {4, 55, "55 Minutes", 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.every));
        Cam(0).m_nPeriodKind = c.kind;
        Cam(0).m_nPeriodEvery = c.every;
        Open(0, "alertperiod");
        EXPECT_EQ(Box(CAlertFirePage::kEvery)->currentText().toStdString(), c.shown);
        Press(dlg.get(), CSetDlgCamEdit::kOk);
        EXPECT_EQ(Cam(0).m_nPeriodEvery, c.saved);
    }
}

// The other kinds keep the template's list, disabled; its item is found by the stored number and
// saved as that number, so OK after OK leaves the value where the person put it. A number no item
// stands for (a new camera's 0) shows the first item, never a blank box, and is kept.
TEST_F(AlertFire, TheTemplatesEveryListKeepsTheStoredNumberOkAfterOk) {
    AddCameras(1);
    // Labels are compared exactly, odd spacing included, while the item is found by number: 2, 7
    // and 12 are hour items, and 1, 5, 25, 30, 40 and 50 are minutes.
    const struct {
        int every;
        const char* shown;
    } cases[] = {
        {1, "1 minute"},   {5, "5 minutes"},    {25, "25 minutes"}, {30, "30 minutes"},
        {40, "40minutes"}, {50, " 50 minutes"}, {2, "2 Hours"},     {7, "7 Hours"},
        {12, "12 Hours"},  {0, "1 minute"},  // no item: the first shown, the value kept
        {33, "1 minute"},
    };
    for (int kind : {0, 1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(c.every));
            Cam(0).m_nPeriodKind = kind;
            Cam(0).m_nPeriodEvery = c.every;
            // Each OK starts from what the previous one saved, so a value that moves a little with
            // every save is caught within three rounds.
            for (int ok = 0; ok < 3; ++ok) {
                Open(0, "alertperiod");
                EXPECT_EQ(Box(CAlertFirePage::kEvery)->currentText().toStdString(), c.shown);
                EXPECT_FALSE(Box(CAlertFirePage::kEvery)->isEnabled());
                Press(dlg.get(), CSetDlgCamEdit::kOk);
                EXPECT_EQ(Cam(0).m_nPeriodEvery, c.every) << "after OK " << ok + 1;
            }
        }
    }
}

// The item shown in place of a stored number is saved once the person chooses it, even when it is
// the same item.
TEST_F(AlertFire, TheEveryItemShownInPlaceIsSavedOnceChosen) {
    AddCameras(1);
    // The hour list starts at 2, so index 3 gives 5 Hours and is saved as 5. With 13 stored, index
    // 0 is already current, so setting it changes nothing and the activated signal alone tells the
    // page of the choice.
    const struct {
        int kind, every;
        int choose;  // -1: nothing chosen
        const char* shown;
        int saved;
    } cases[] = {
        {3, 13, -1, "2 Hours", 13}, {3, 13, 0, "2 Hours", 2},  // the shown item itself
        {3, 13, 3, "5 Hours", 5},   {4, 70, -1, "1 Minute", 70}, {4, 70, 0, "1 Minute", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.every) + "/" + std::to_string(c.choose));
        Cam(0).m_bPeriodAlerts = 1;
        Cam(0).m_nPeriodKind = c.kind;
        Cam(0).m_nPeriodEvery = c.every;
        Open(0, "alertperiod");
        if (c.choose >= 0) Choose(CAlertFirePage::kEvery, c.choose);
        EXPECT_EQ(Box(CAlertFirePage::kEvery)->currentText().toStdString(), c.shown);
        Press(dlg.get(), CSetDlgCamEdit::kOk);
        EXPECT_EQ(Cam(0).m_nPeriodEvery, c.saved);
    }
}

// Kinds 0, 1 and 2 add the minute, hour and day box in turn; kinds 3 and 4 use the repeat box
// alone. Switching the period box off disables them all, and switching it on brings back the set
// for kind 4, the last one chosen.
TEST_F(AlertFire, TheKindEnablesItsBoxesAndThePeriodBoxAllOfThem) {
    AddCameras(1);
    Cam(0).m_bPeriodAlerts = 1;
    Open(0, "alertperiod");
    // Inside this test the array hides the inherited list of the same name, which holds the
    // message texts that were shown.
    const int boxes[] = {CAlertFirePage::kDay, CAlertFirePage::kHour, CAlertFirePage::kMinute,
                         CAlertFirePage::kEvery};
    const struct {
        int kind;
        bool enabled[4];
    } cases[] = {{0, {false, false, true, false}},
                 {1, {false, true, true, false}},
                 {2, {true, true, true, false}},
                 {3, {false, false, false, true}},
                 {4, {false, false, false, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Choose(CAlertFirePage::kKind, c.kind);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Box(boxes[i])->isEnabled(), c.enabled[i]) << boxes[i];
    }
    Click(CAlertFirePage::kPeriodOn);
    for (int id : boxes) EXPECT_FALSE(Box(id)->isEnabled());
    EXPECT_FALSE(Box(CAlertFirePage::kKind)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(Page(), 1291)->isEnabled());
    Click(CAlertFirePage::kPeriodOn);
    EXPECT_TRUE(Box(CAlertFirePage::kKind)->isEnabled());
    EXPECT_TRUE(Box(CAlertFirePage::kEvery)->isEnabled());
    EXPECT_FALSE(Box(CAlertFirePage::kDay)->isEnabled());
}

TEST_F(AlertFire, EditsEnableApplyAndOkStoresRuleActionsAndHours) {
    AddCameras(1);
    Open(0, "alertperiod");
    EXPECT_FALSE(ApplyEnabled());
    Click(CAlertFirePage::kPeriodOn);
    EXPECT_TRUE(ApplyEnabled());
    Click(1292);  // period snapshot
    Click(1286);  // motion video
    Choose(CAlertFirePage::kKind, 2);
    Choose(CAlertFirePage::kDay, 2);
    Choose(CAlertFirePage::kHour, 7);
    Choose(CAlertFirePage::kMinute, 30);
    Click(CAlertFirePage::kSchedulerOn);
    Click(CAlertFirePage::kCheckedHours);
    // Cell ids count 24 hours per day: 2 * 24 + 7 = 55 is day 2, hour 7, the cell read back as
    // m_hourGrid[2][7].
    auto* cell = FindControl<CSkinToggleButton>(Page(), CAlertFirePage::HourBoxId(2 * 24 + 7));
    ASSERT_TRUE(cell->isVisible());
    QTest::mouseClick(cell, Qt::LeftButton);
    Click(CAlertFirePage::kAnyTime);
    EXPECT_FALSE(cell->isVisible());
    Press(dlg.get(), CSetDlgCamEdit::kOk);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(Reload()->m_sysData.m_cameras.size(), 1u);
    const CCameraData saved = Reload()->m_sysData.m_cameras[0];
    EXPECT_EQ(saved.m_bPeriodAlerts, 1);
    EXPECT_EQ(saved.m_bPeriodSnap, 1);
    EXPECT_EQ(saved.m_bMotionVideo, 1);
    EXPECT_EQ(saved.m_nPeriodKind, 2);
    EXPECT_EQ(saved.m_nPeriodDay, 2);
    EXPECT_EQ(saved.m_nPeriodHour, 7);
    EXPECT_EQ(saved.m_nPeriodMinute, 30);
    EXPECT_EQ(saved.m_bSchedulerAlerts, 0);
    EXPECT_EQ(saved.m_bSchedulerOn, 0) << "the scheduler follows its box without its tab being seen";
    EXPECT_EQ(saved.m_bCheckedHoursOnly, 0);
    EXPECT_EQ(saved.m_hourGrid[2][7], 1) << "a hidden grid is saved too";
    // A sum of 1 shows that the clicked cell is the only one set.
    int checked = 0;
    for (const auto& day : saved.m_hourGrid)
        for (int v : day) checked += v;
    EXPECT_EQ(checked, 1);
}

TEST_F(AlertFire, TheTabShowsItsTextsWholeAndIsWrittenAsAPicture) {
    AddCameras(1);
    for (int mode : {0, 1}) {
        // One value drives both flags, so the two pictures show the tab with the rule off and any
        // time chosen, and with the rule on and checked hours chosen.
        Cam(0).m_bCheckedHoursOnly = mode;
        Cam(0).m_bPeriodAlerts = mode;
        Cam(0).m_hourGrid[1][9] = Cam(0).m_hourGrid[3][22] = 1;
        Open(0, "alertperiod");
        CheckTextsAndPicture(
            QString("camera-settings-alertperiod-%1.png").arg(mode == 1 ? "hours" : "anytime"));
    }
}

}  // namespace
