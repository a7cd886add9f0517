/*
 * Exercises the scheduler tab and its add and edit dialogs through their controls, then compares
 * the rows shown, the message boxes and the stored event strings. An event is kept as one string
 * of date, time, action and state, parted by bars. Edits gather in the dialog's working copy and
 * reach the stored data when OK is pressed, so the tests look at both places. The Event helper is
 * the common path: it opens the right dialog, fills it and confirms it.
 */
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>

#include "AlertTabsTestKit.h"
#include "camerasettings/AddEventSchDlg.h"
#include "camerasettings/AlertFirePage.h"
#include "camerasettings/EditEventSchDlg.h"
#include "camerasettings/EventSchedulerPage.h"

namespace {

class Scheduler : public AlertTabs {
protected:
    // The cast is unchecked, so the page named "eventscheduler" has to be of this class, and the
    // settings dialog must be open before the call.
    CEventSchedulerPage* Page() { return static_cast<CEventSchedulerPage*>(dlg->Page("eventscheduler")); }
    // Opens the add (or, for `row` >= 0, the edit) dialog, fills it and presses its OK.
    void Event(int row, const QDate& date, const QTime& time, const QString& action) {
        // Rows count from 0 here while the list numbers them from 1, so row 1 is the event shown
        // as 2.
        if (row < 0) {
            Press(Page(), CEventSchedulerPage::kAdd);
        } else {
            // Edit works on the current row, so the row is made current before the button is
            // pressed.
            Page()->List()->setCurrentItem(Page()->List()->topLevelItem(row));
            Press(Page(), CEventSchedulerPage::kEdit);
        }
        CEventSchDlg* d = Page()->EventDialog();
        ASSERT_NE(d, nullptr);
        const bool add = row < 0;
        // The date and time boxes have different ids in the two dialogs, while the action box has
        // one id for both.
        FindControl<QDateEdit>(d, add ? CAddEventSchDlg::kDate : CEditEventSchDlg::kDate)->setDate(date);
        FindControl<QTimeEdit>(d, add ? CAddEventSchDlg::kTime : CEditEventSchDlg::kTime)->setTime(time);
        // Sets the text directly, so an action that isn't in the drop-down list can be entered as
        // well.
        FindControl<QComboBox>(d, CEventSchDlg::kAction)->setEditText(action);
        Press(d, 1);
        QApplication::processEvents();
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        QTreeWidget* list = Page()->List();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = list->topLevelItem(i);
            // The number column is part of the string, so a comparison also checks the order and
            // the numbering. The state isn't in it.
            rows.push_back((r->text(0) + " " + r->text(1) + " " + r->text(2)).toStdString());
        }
        return rows;
    }
};

TEST_F(Scheduler, EventsAreAddedEditedCopiedAndDeletedAndOkSavesTheList) {
    AddCameras(1);
    // The state "End" marks an event that has fired. It lets the first event added below have the
    // same date, time and action without being refused as a twin.
    Cam(0).m_schedulerEvents = {"2026-12-24|18:00|Fire Email Alert|End"};
    Open(0, "eventscheduler");
    EXPECT_EQ(Rows(), std::vector<std::string>{"1 2026-12-24 18:00 Fire Email Alert"});
    EXPECT_FALSE(ApplyEnabled());

    Event(-1, {2026, 12, 24}, {18, 0}, "Fire Email Alert");  // the same, but the old one has fired
    Event(-1, {2027, 1, 2}, {6, 5}, "Fire Snapshot Alert");
    EXPECT_TRUE(ApplyEnabled());
    Event(-1, {2027, 1, 2}, {6, 5}, "Fire Snapshot Alert");  // a ready twin: refused
    EXPECT_EQ(boxes,
              std::vector<std::string>{
                  "Quarvel Webcam Message: Failed to insert the new event.Already have the same one."});
    Event(-1, {2027, 3, 4}, {23, 59}, "Enable Remote Report");  // typed, not offered
    // Row 1 is one of the two events at 18:00 on 2026-12-24. With its new time it comes out as
    // number 2, since the list runs by date and time and not by order of entry.
    Event(1, {2026, 12, 25}, {7, 30}, "Fire Video Alert");
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{
                  "1 2026-12-24 18:00 Fire Email Alert", "2 2026-12-25 07:30 Fire Video Alert",
                  "3 2027-01-02 06:05 Fire Snapshot Alert", "4 2027-03-04 23:59 Enable Remote Report"}));
    // Drops the refusal message, so the comparison after copying sees only the new one.
    boxes.clear();
    Press(Page(), CEventSchedulerPage::kCopyAll);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "No.   Start Time     Event \r\n"
              "1   2026-12-24 18:00 Fire Email Alert\r\n"
              "2   2026-12-25 07:30 Fire Video Alert\r\n"
              "3   2027-01-02 06:05 Fire Snapshot Alert\r\n"
              "4   2027-03-04 23:59 Enable Remote Report\r\n");
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Quarvel Webcam Message: The event scheduler information has been "
                                       "copied into the clipboard successfully."});

    Page()->List()->setCurrentItem(Page()->List()->topLevelItem(0));
    Press(Page(), CEventSchedulerPage::kDelete);
    EXPECT_EQ(Page()->List()->currentItem(), Page()->List()->topLevelItem(0)) << "the next row is selected";
    // Until here the changes are in the open dialog; the saved list is read back only after OK.
    Press(dlg.get(), CSetDlgCamEdit::kOk);
    // Events entered in the dialogs are saved with the state "Ready".
    EXPECT_EQ(Reload()->m_sysData.m_cameras[0].m_schedulerEvents,
              (std::vector<std::string>{"2026-12-25|07:30|Fire Video Alert|Ready",
                                        "2027-01-02|06:05|Fire Snapshot Alert|Ready",
                                        "2027-03-04|23:59|Enable Remote Report|Ready"}));

    // The saved list comes back whole.
    Open(0, "eventscheduler");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 2026-12-25 07:30 Fire Video Alert",
                                                "2 2027-01-02 06:05 Fire Snapshot Alert",
                                                "3 2027-03-04 23:59 Enable Remote Report"}));
}

TEST_F(Scheduler, AnActionHoldingABarIsRefused) {
    AddCameras(1);
    Open(0, "eventscheduler");
    // The first pass tries the add dialog on an empty list, the second the edit dialog on row 0.
    for (int row : {-1, 0}) {
        SCOPED_TRACE(row);
        // The edit pass needs an event to work on, so a valid one is added first, at 06:05.
        if (row == 0) Event(-1, {2027, 1, 2}, {6, 5}, "Fire Sound Alert");
        boxes.clear();
        // The bar separates the fields of a stored event, so this action would read back as an
        // action and a state. The time is 06:06, so an edit stored by mistake would show in the
        // last check.
        Event(row, {2027, 1, 2}, {6, 6}, "Fire Sound Alert|End");
        EXPECT_EQ(boxes, std::vector<std::string>{std::string("Quarvel Webcam Message: ") +
                                                  CEventSchDlg::kBarRefused});
        ASSERT_NE(Page()->EventDialog(), nullptr) << "the dialog stays open";
        // Button 2 leaves the dialog without storing, and the size stays at 0 in the first pass
        // and 1 in the second.
        Press(Page()->EventDialog(), 2);
        EXPECT_EQ(dlg->WorkingCopy().m_schedulerEvents.size(), row < 0 ? 0u : 1u);
    }
    EXPECT_EQ(dlg->WorkingCopy().m_schedulerEvents,
              std::vector<std::string>{"2027-01-02|06:05|Fire Sound Alert|Ready"});
}

TEST_F(Scheduler, ThePageFollowsTheAlertPeriodTabsSchedulerBox) {
    AddCameras(1);
    for (bool boxOn : {false, true}) {
        SCOPED_TRACE(boxOn);
        Open(0, "alertperiod");
        auto* box = FindControl<QCheckBox>(dlg->Page("alertperiod"), CAlertFirePage::kSchedulerOn);
        // Clicks only when the box isn't in the wanted state yet. The point lies near the left
        // edge, where the box itself is drawn, since the blank space beside a check box's text may
        // not react.
        if (box->isChecked() != boxOn) QTest::mouseClick(box, Qt::LeftButton, {}, {6, 10});
        dlg->SelectTab("eventscheduler");
        QApplication::processEvents();
        auto* enable = FindControl<QRadioButton>(Page(), CEventSchedulerPage::kEnable);
        auto* disable = FindControl<QRadioButton>(Page(), CEventSchedulerPage::kDisable);
        // The two radio buttons take turns: only the one that matches the box is visible, and it
        // is checked.
        EXPECT_EQ(enable->isVisible(), boxOn);
        EXPECT_EQ(disable->isVisible(), !boxOn);
        EXPECT_EQ((boxOn ? enable : disable)->isChecked(), true);
        for (int id : {CEventSchedulerPage::kAdd, CEventSchedulerPage::kEdit, CEventSchedulerPage::kDelete,
                       CEventSchedulerPage::kCopyAll})
            EXPECT_EQ(FindControl<QWidget>(Page(), id)->isEnabled(), boxOn) << id;
        // The box's state is in the working copy as soon as the tab has changed, before OK is
        // pressed.
        EXPECT_EQ(dlg->WorkingCopy().m_bSchedulerOn, boxOn ? 1 : 0);
        if (boxOn) {
            Press(Page(), CEventSchedulerPage::kAdd);
            auto* actions = FindControl<QComboBox>(Page()->EventDialog(), CEventSchDlg::kAction);
            EXPECT_EQ(actions->count(), 9);
            EXPECT_EQ(actions->currentText(), "Start Remote Video Monitoring");
            Press(Page()->EventDialog(), 2);
        }
        // OK carries the state into the stored camera, and the next pass opens the dialog from
        // there.
        Press(dlg.get(), CSetDlgCamEdit::kOk);
        EXPECT_EQ(Cam(0).m_bSchedulerOn, boxOn ? 1 : 0);
    }
    // With the argument 0 only the two remote monitoring actions are offered, against the nine
    // counted above.
    EXPECT_EQ(CEventSchDlg::Actions(0),
              (QStringList{"Start Remote Video Monitoring", "Stop Remote Video Monitoring"}));
}

TEST_F(Scheduler, TheTabAndItsDialogsShowTheirTextsWholeAndAreWrittenAsPictures) {
    AddCameras(1);
    // The second event has a long action text and is the one made current below, so the edit
    // dialog is checked with it.
    Cam(0).m_schedulerEvents = {"2026-12-24|18:00|Fire Email Alert|End",
                                "2027-01-02|06:05|Start Remote Video Monitoring|Ready"};
    Open(0, "eventscheduler");
    Page()->List()->setCurrentItem(Page()->List()->topLevelItem(1));
    CheckTextsAndPicture("camera-settings-eventscheduler.png");
    for (int id : {CEventSchedulerPage::kAdd, CEventSchedulerPage::kEdit}) {
        Press(Page(), id);
        CEventSchDlg* d = Page()->EventDialog();
        ASSERT_NE(d, nullptr);
        for (QLabel* label : d->findChildren<QLabel*>())
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
        // The 30 pixels leave room for the drop-down arrow, so each entry must fit in what remains
        // of the box.
        for (QComboBox* box : d->findChildren<QComboBox*>())
            for (int i = 0; i < box->count(); ++i)
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), box->width() - 30)
                    << box->itemText(i).toStdString();
        EXPECT_TRUE(
            d->grab().toImage().save(QDir(QString(KV_BIN_DIR "/../screens")).absolutePath() +
                                     (id == CEventSchedulerPage::kAdd ? "/camera-settings-add-event.png"
                                                                      : "/camera-settings-edit-event.png")));
        // Closes this dialog before the next pass opens the other one from the page.
        Press(d, 2);
    }
}

}  // namespace
