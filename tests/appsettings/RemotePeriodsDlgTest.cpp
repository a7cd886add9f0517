/*
 * Puts the two remote period dialogs, for reports and for control, through one set of tests, since
 * they differ in their ids and in the record fields they edit. A Twin carries those differences,
 * and each TEST_P runs once for each twin. Open() builds the dialog over the store, Add() and
 * Finish() drive the small period dialog on top of it, and the results are read from the working
 * list, the rows and the selection. The working list reaches the record on OK and is dropped on
 * Cancel. A last test builds the period dialogs directly, without a store.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <functional>

#include "appsettings/AddPeriodDlg.h"
#include "appsettings/EditPeriodDlg.h"
#include "appsettings/RC1125Dlg.h"
#include "appsettings/RR1125Dlg.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

// One of the two twins: how to build it, its ids and the record fields it edits.
struct Twin {
    const char* name;
    // Returns a new dialog that the caller owns; Open() hands it to the unique_ptr.
    std::function<CRemotePeriodsDlg*(CSysDataStore&)> make;
    int enable, permissions[3], anyTime, inPeriods, add, deleteAll;
    // Pointers to members, so that one test body can reach either twin's fields. In
    // Ctrl().*GetParam().on the dot binds first: the pointer is fetched from the parameter and
    // then applied to the record.
    int32_t CRemoteCtrlData::*on;
    int32_t CRemoteCtrlData::*inPeriodsFlag;
    std::vector<std::string> CRemoteCtrlData::*periods;
};

// Filled by position, so the order must follow the struct. The ids are all plain ints, and the
// compiler would not notice two of them swapped.
const Twin kTwins[] = {
    {"report",
     [](CSysDataStore& s) { return new CRR1125Dlg(s); },
     CRR1125Dlg::kEnable,
     {CRR1125Dlg::kLog, CRR1125Dlg::kStatistics, CRR1125Dlg::kFiles},
     CRR1125Dlg::kAnyTime,
     CRR1125Dlg::kInPeriods,
     CRR1125Dlg::kAdd,
     CRR1125Dlg::kDeleteAll,
     &CRemoteCtrlData::m_bReportOn,
     &CRemoteCtrlData::m_bReportInPeriods,
     &CRemoteCtrlData::m_reportPeriods},
    {"control",
     [](CSysDataStore& s) { return new CRC1125Dlg(s); },
     CRC1125Dlg::kEnable,
     {CRC1125Dlg::kMonitorSettings, CRC1125Dlg::kReportSettings, CRC1125Dlg::kCameraSettings},
     CRC1125Dlg::kAnyTime,
     CRC1125Dlg::kInPeriods,
     CRC1125Dlg::kAdd,
     CRC1125Dlg::kDeleteAll,
     &CRemoteCtrlData::m_bCtrlOn,
     &CRemoteCtrlData::m_bCtrlInPeriods,
     &CRemoteCtrlData::m_ctrlPeriods},
};

// GoogleTest finds this by the argument's type and prints the twin's name in failure messages. It
// has to stay in the same namespace as Twin to be found.
void PrintTo(const Twin& twin, std::ostream* os) {
    *os << twin.name;
}

class RemotePeriods : public SettingsTest, public ::testing::WithParamInterface<Twin> {
protected:
    CRemoteCtrlData& Ctrl() { return store->m_sysData.m_remoteCtrl; }
    std::vector<std::string>& Periods() { return Ctrl().*GetParam().periods; }
    void Open() {
        dlg.reset(GetParam().make(*store));
        dlg->open();
    }
    template <class T = QWidget>
    T* Control(int id) {
        return FindControl<T>(dlg.get(), id);
    }
    // An entry whose weekday is unknown has an empty first column, so its row begins with a space,
    // as in " 10:00-11:00".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dlg->List()->topLevelItem(i);
            rows.push_back((item->text(0) + " " + item->text(1) + "-" + item->text(2)).toStdString());
        }
        return rows;
    }
    // Gives the first selected row, or -1 when none is selected.
    int Selected() {
        for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i)
            if (dlg->List()->topLevelItem(i)->isSelected()) return i;
        return -1;
    }
    // Clearing first leaves exactly this row selected, even if the list allows several.
    void Select(int row) {
        dlg->List()->clearSelection();
        dlg->List()->topLevelItem(row)->setSelected(true);
    }
    // Fills the open period dialog and presses its OK; whether it closed.
    bool Finish(int day, QTime start, QTime stop) {
        CPeriodDlg* period = dlg->PeriodDialog();
        EXPECT_NE(period, nullptr);
        if (!period) return false;
        period->Day()->setCurrentIndex(day);
        period->Start()->setTime(start);
        period->Stop()->setTime(stop);
        period->accept();
        // Read before the queued events run, since they may dispose of the period dialog and the
        // pointer is not used after them.
        const bool closed = !period->isVisible();
        QApplication::processEvents();
        return closed;
    }
    bool Add(int day, QTime start, QTime stop) {
        dlg->OnAddPeriod();
        const bool closed = Finish(day, start, stop);
        // A refused period keeps its dialog open; it is closed here so that the next Add() starts
        // from a new one.
        if (!closed) dlg->PeriodDialog()->reject();
        QApplication::processEvents();
        return closed;
    }
    std::unique_ptr<CRemotePeriodsDlg> dlg;
};

TEST_P(RemotePeriods, LoadsTheRecordAndOkWritesItInMemoryOnly) {
    Ctrl().*GetParam().on = 0;
    Ctrl().*GetParam().inPeriodsFlag = 1;
    // One good entry, two with too few bars and one with an unknown weekday. The two short ones
    // get no row and the unknown day gets a row without a name, yet OK must store all four again
    // in their old order.
    Periods() = {"1|08:00|17:00", "no separators", "9|10:00|11:00", "6|00:00"};
    Open();
    EXPECT_FALSE(Control<QCheckBox>(GetParam().enable)->isChecked());
    for (int id : GetParam().permissions) EXPECT_FALSE(Control(id)->isEnabled()) << id;
    // The choice is checked but disabled while the whole feature is off. The list is disabled with
    // it, whereas Add stays usable.
    EXPECT_FALSE(Control(GetParam().inPeriods)->isEnabled());
    EXPECT_FALSE(dlg->List()->isEnabled());
    EXPECT_TRUE(Control(GetParam().add)->isEnabled());
    // isVisibleTo() tells whether the button is hidden in its own right, whatever the state of the
    // dialog around it.
    EXPECT_FALSE(Control(GetParam().deleteAll)->isVisibleTo(dlg.get()));
    EXPECT_TRUE(Control<QRadioButton>(GetParam().inPeriods)->isChecked());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Monday 08:00-17:00", " 10:00-11:00"}));
    EXPECT_EQ(Selected(), 0);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(dlg->List()->columnWidth(c), 250) << c;

    Control<QCheckBox>(GetParam().enable)->click();
    for (int id : GetParam().permissions) EXPECT_TRUE(Control(id)->isEnabled()) << id;
    Control<QCheckBox>(GetParam().permissions[2])->click();
    // Switching to any time clears the flag but not the periods: the loaded entries and the one
    // added next are still stored.
    Control<QRadioButton>(GetParam().anyTime)->click();
    ASSERT_TRUE(Add(2, QTime(9, 30), QTime(9, 45)));
    QTest::mouseClick(Control<CSkinButtonBase>(1), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Ctrl().*GetParam().on, 1);
    EXPECT_EQ(Ctrl().*GetParam().inPeriodsFlag, 0);
    EXPECT_EQ(Periods(), (std::vector<std::string>{"1|08:00|17:00", "no separators", "9|10:00|11:00",
                                                   "6|00:00", "2|09:30|09:45"}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(store->m_strFilePath)));
}

TEST_P(RemotePeriods, AddRefusesTheSamePeriodAndAStartNotBeforeTheStop) {
    Open();
    struct Row {
        int day;
        QTime start, stop;
        // This is what Add() returns, namely whether the period dialog closed. A duplicate closes
        // it too and is refused with a box afterwards, so the second row has true here together
        // with a message.
        bool added;
        const char* box;
    };
    const Row rows[] = {
        {1, QTime(8, 0), QTime(17, 0), true, nullptr},
        {1, QTime(8, 0), QTime(17, 0), true, "Failed to insert the new period.Already have the same one."},
        {2, QTime(8, 0), QTime(17, 0), true, nullptr},
        {3, QTime(17, 0), QTime(8, 0), false, "The start time must be less than the stop time."},
        {3, QTime(8, 0), QTime(8, 0), false, "The start time must be less than the stop time."},
        // Seconds do not count: the entry holds whole minutes.
        {3, QTime(8, 0, 30), QTime(8, 0, 10), false, "The start time must be less than the stop time."},
        {0, QTime(23, 58), QTime(23, 59), true, nullptr},
    };
    for (const Row& row : rows) {
        boxes.clear();
        EXPECT_EQ(Add(row.day, row.start, row.stop), row.added) << row.day;
        EXPECT_EQ(boxes, row.box ? std::vector<std::string>{std::string("Quarvel Webcam Message: ") + row.box}
                                 : std::vector<std::string>{});
    }
    // Of the seven rows three get in: the first, the third, which has the same times on another
    // day, and the last. Day 0 is Sunday, a valid day.
    EXPECT_EQ(dlg->WorkingList(),
              (std::vector<std::string>{"1|08:00|17:00", "2|08:00|17:00", "0|23:58|23:59"}));
    // The newest row becomes the selected one.
    EXPECT_EQ(Selected(), 2);
    // Cancel keeps the record as it was.
    dlg->reject();
    EXPECT_TRUE(Periods().empty());
}

// Rows and entries differ where an entry has no row: Edit and Delete act on the row's own entry.
TEST_P(RemotePeriods, EditAndDeleteActOnTheEntryOfTheRow) {
    // "broken" has no row, so row n belongs to entry n + 1. Row 1 is therefore "2|09:00|10:00",
    // and taking the row number as the index would edit Monday's entry instead.
    Periods() = {"broken", "1|08:00|17:00", "2|09:00|10:00", "3|11:00|12:00"};
    Open();
    Select(1);
    dlg->OnEditPeriod();
    // Add and Edit share one base class, so the cast proves that it was Edit that opened.
    auto* edit = qobject_cast<CEditPeriodDlg*>(dlg->PeriodDialog());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Day()->currentIndex(), 2);
    EXPECT_EQ(edit->Start()->time(), QTime(9, 0));
    EXPECT_EQ(edit->Stop()->time(), QTime(10, 0));
    ASSERT_TRUE(Finish(1, QTime(8, 0), QTime(17, 0)));  // a duplicate is accepted by Edit
    EXPECT_EQ(dlg->WorkingList(),
              (std::vector<std::string>{"broken", "1|08:00|17:00", "1|08:00|17:00", "3|11:00|12:00"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Monday 08:00-17:00", "Monday 08:00-17:00",
                                                "Wednesday 11:00-12:00"}));
    EXPECT_EQ(Selected(), 1);

    // Row 2 is entry 3, the Wednesday one. With it gone there is no row 2 any more, so the
    // selection moves up to row 1.
    Select(2);
    dlg->OnDeletePeriod();  // the last of three: the second is selected
    EXPECT_EQ(dlg->WorkingList(), (std::vector<std::string>{"broken", "1|08:00|17:00", "1|08:00|17:00"}));
    EXPECT_EQ(Selected(), 1);
    Select(0);
    dlg->OnDeletePeriod();  // the first: the new first is selected
    EXPECT_EQ(dlg->WorkingList(), (std::vector<std::string>{"broken", "1|08:00|17:00"}));
    EXPECT_EQ(Selected(), 0);
}

// An entry of an unknown weekday shows no day; editing it asks for one instead of storing "-1".
TEST_P(RemotePeriods, EditingAnEntryOfAnUnknownDayAsksForTheDay) {
    Periods() = {"9|10:00|11:00"};
    Open();
    // No Select() is needed, as opening the dialog selects the first row.
    dlg->OnEditPeriod();
    EXPECT_EQ(dlg->PeriodDialog()->Day()->currentIndex(), -1);
    dlg->PeriodDialog()->accept();
    EXPECT_EQ(boxes, std::vector<std::string>{"Quarvel Webcam Message: Please select the day of the week."});
    // The refused accept left the same dialog open, so Finish() goes on with it and supplies
    // Friday.
    ASSERT_TRUE(Finish(5, QTime(10, 0), QTime(11, 0)));
    EXPECT_EQ(dlg->WorkingList(), std::vector<std::string>{"5|10:00|11:00"});
    EXPECT_EQ(Rows(), std::vector<std::string>{"Friday 10:00-11:00"});
}

TEST_P(RemotePeriods, CopyPutsTheListOnTheClipboard) {
    Periods() = {"1|08:00|17:00", "6|20:00|21:30"};
    Open();
    dlg->OnCopyPeriods();
    // A heading and then one line for each period, every line ended by CR LF. Five spaces separate
    // the fields and the day names are not padded.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Start Time     Stop Time\r\nMonday     08:00     17:00\r\nSaturday     20:00     21:30\r\n");
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Quarvel Webcam Message: The alert period information has been copied "
                                       "into the clipboard successfully."});
}

// The twin's name becomes the end of the test's name. GoogleTest requires such names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Twins, RemotePeriods, ::testing::ValuesIn(kTwins),
                         [](const auto& info) { return std::string(info.param.name); });

class PeriodDialogs : public SettingsTest {};

TEST_F(PeriodDialogs, AddStartsOnTodayAndEditOnTheGivenPeriod) {
    CAddPeriodDlg add;
    EXPECT_EQ(add.windowTitle(), "Add Period");
    // Qt counts Monday as 1 to Sunday as 7, while the list begins with Sunday at 0. The remainder
    // turns 7 into 0 and leaves the others alone, so Wednesday stays 3.
    EXPECT_EQ(add.Day()->currentIndex(), QDate::currentDate().dayOfWeek() % 7);
    EXPECT_EQ(add.Start()->displayFormat(), "HH:mm");
    EXPECT_EQ(FindControl<QWidget>(&add, CAddPeriodDlg::kStop), add.Stop());
    // The start time is given with seconds and keeps them: 07:05:09 is read in full, not cut to
    // the minute.
    CEditPeriodDlg edit(4, "07:05:09", "", nullptr);
    EXPECT_EQ(edit.windowTitle(), "Edit Period");
    EXPECT_EQ(edit.Day()->currentText(), "Thursday");
    EXPECT_EQ(edit.Start()->time(), QTime(7, 5, 9));
    EXPECT_EQ(FindControl<QWidget>(&edit, CEditPeriodDlg::kStart), edit.Start());
}

}  // namespace
