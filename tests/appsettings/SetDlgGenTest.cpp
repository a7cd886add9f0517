/*
 * Drives the general settings dialog and its three pages, basic, file and cycle, by control id,
 * and checks the record, the settings file, the message boxes and the autostart entry. A test sets
 * up the record, calls Open(), changes controls and clicks a button of the dialog. Apply and OK
 * take the controls into the record, and Cancel goes back to the last successful Apply. Several
 * tests make the write fail by naming a folder that does not exist, to show that neither the
 * record nor the autostart entry then moves ahead of the file.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "appsettings/GenBasicPage.h"
#include "appsettings/SetDlgGen.h"
#include "dialogkit/GenCyclePage.h"
#include "dialogkit/GenFilePage.h"
#include "platform/app/Autostart.h"
#include "platform/app/StringTable.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinStateHandButton.h"

namespace {

class SetDlgGen : public SettingsTest {
protected:
    CGeneralData& General() { return store->m_sysData.m_general; }
    void Open() {
        dlg = std::make_unique<CSetDlgGen>(*store);
        dlg->open();
    }
    // The three lookups search one page each, so an id has to be asked for on the page that holds
    // it.
    template <class T>
    T* Basic(int id) {
        return FindControl<T>(dlg->BasicPage(), id);
    }
    template <class T>
    T* File(int id) {
        return FindControl<T>(dlg->FilePage(), id);
    }
    QComboBox* Cycle(int id) { return FindControl<QComboBox>(dlg->CyclePage(), id); }
    void Click(int id) {
        auto* button = FindControl<CSkinButtonBase>(dlg.get(), id);
        // In a helper this assertion ends just the click, not the test that called it.
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The entry's path is derived from the product title, so setting, clearing and checking must
    // all use the same title to meet at the same file.
    bool AutoRunExists() const {
        return QFile::exists(QString::fromStdString(AutoRunFilePath(LoadStringResource(IDS_PRODUCT_TITLE))));
    }

    std::unique_ptr<CSetDlgGen> dlg;
};

TEST_F(SetDlgGen, LoadsTheRecordAndOkWritesTheControlsBackToTheFile) {
    // The flags use different nonzero values on purpose: any of them checks its box, but what is
    // stored afterwards comes from the box, so 7 and 2 are saved as 1.
    General().m_bMinimizeOnStart = 1;
    General().m_bShowNotification = 7;  // hidden, nonzero
    General().m_bMinimizeToTray = 0;
    General().m_strVideoFolder = "/data/v";
    General().m_strSnapNameFormat = "MMDD-HHMMSS";
    General().m_bVideoMinFree = 2;  // checked, but its list stays disabled
    General().m_nVideoMinFreeMB = 75;
    General().m_nCycle9At1024 = 45;
    Open();

    EXPECT_TRUE(Basic<QCheckBox>(1325)->isChecked());
    EXPECT_TRUE(Basic<QCheckBox>(1326)->isChecked());
    EXPECT_FALSE(Basic<QCheckBox>(1326)->isVisible());
    EXPECT_FALSE(Basic<QCheckBox>(1330)->isChecked());
    EXPECT_EQ(File<QLineEdit>(1356)->text(), "/data/v");
    EXPECT_TRUE(File<QLineEdit>(1356)->isReadOnly());
    EXPECT_TRUE(File<QRadioButton>(1469)->isChecked());
    EXPECT_TRUE(File<QRadioButton>(1463)->isChecked());  // empty video format starts as the first
    EXPECT_TRUE(File<QCheckBox>(1580)->isChecked());
    EXPECT_FALSE(File<QComboBox>(1584)->isEnabled());
    EXPECT_EQ(File<QComboBox>(1584)->currentText(), "75");
    EXPECT_EQ(Cycle(1117)->currentText(), "45");
    EXPECT_EQ(dlg->windowTitle().toStdString(), LoadStringResource(IDS_PRODUCT_TITLE));

    Basic<QCheckBox>(1330)->click();
    Cycle(1110)->setEditText("30");
    File<QComboBox>(1589)->setEditText("60");
    Click(CSetDlgGen::kOk);

    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Read from the file again, so these values have made the whole way from the controls to the
    // disk.
    auto saved = Reload();
    const CGeneralData& g = saved->m_sysData.m_general;
    EXPECT_EQ(g.m_bMinimizeToTray, 1);
    EXPECT_EQ(g.m_bShowNotification, 1);  // hidden box kept its check
    // The record held 2, and the checked box writes back 1.
    EXPECT_EQ(g.m_bVideoMinFree, 1);
    EXPECT_EQ(g.m_nVideoMinFreeMB, 75);
    EXPECT_EQ(g.m_nCycle3H, 30);
    EXPECT_EQ(g.m_nLogMaxAgeDays, 60);
    EXPECT_EQ(g.m_strVideoFolder, "/data/v");
    // The record began with an empty format. The first radio button was checked in its place, and
    // OK stored that choice.
    EXPECT_EQ(g.m_strVideoNameFormat, "YYMMDD-HHMMSS");
    EXPECT_EQ(g.m_strSnapNameFormat, "MMDD-HHMMSS");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetDlgGen, TypedNumbersAreTakenOnlyWhenTheyReadAsWholeInt32) {
    struct Row {
        const char* typed;
        int32_t stored;
    };
    // Text that does not read as a number leaves the old 50. Blanks around a number and a minus
    // sign are accepted, "12x" is not, and 99999999999 is beyond the int32 limit of 2147483647.
    const Row rows[] = {{"abc", 50},         {"0", 0}, {" 120 ", 120}, {"-5", -5}, {"12x", 50},
                        {"99999999999", 50}, {"", 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Set again for each row, because the previous row may have stored its own number. None of
        // the accepted texts gives 50, so a 50 afterwards means the text was refused.
        General().m_nVideoDeleteBelowMB = 50;
        Open();
        File<QComboBox>(1106)->setEditText(row.typed);
        Click(CSetDlgGen::kApply);
        EXPECT_EQ(General().m_nVideoDeleteBelowMB, row.stored);
        EXPECT_TRUE(dlg->isVisible());  // Apply keeps it open
    }
}

TEST_F(SetDlgGen, CancelReturnsToTheLastApplyNotToTheOpening) {
    General().m_nCycle4V = 10;
    Open();
    EXPECT_EQ(General().m_strVideoNameFormat, "YYMMDD-HHMMSS");  // in memory while open
    Cycle(1113)->setEditText("20");
    Click(CSetDlgGen::kApply);
    // Changed after Apply, like the check box below, so Cancel must drop both. The cycle ends at
    // the applied 20, neither the 10 from the opening nor this 90.
    Cycle(1113)->setEditText("90");
    Basic<QCheckBox>(1325)->click();
    Click(CSetDlgGen::kCancel);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(General().m_nCycle4V, 20);
    EXPECT_EQ(General().m_bMinimizeOnStart, 0);

    // Cancel straight away leaves the record, with its empty name format, as it was.
    General().m_strSnapNameFormat.clear();
    Open();
    Click(CSetDlgGen::kCancel);
    EXPECT_EQ(General().m_strSnapNameFormat, "");
}

TEST_F(SetDlgGen, TheStartWithWindowsSwitchFollowsOnlyItsChanges) {
    Open();
    Basic<QCheckBox>(1324)->click();
    Click(CSetDlgGen::kApply);
    EXPECT_TRUE(AutoRunExists());

    // Removes the entry without the dialog knowing. If Apply wrote it on every click and not just
    // on a change, the next one would bring it back.
    ASSERT_TRUE(ClearAutoRun(LoadStringResource(IDS_PRODUCT_TITLE)));
    Click(CSetDlgGen::kApply);  // no change since the last Apply
    EXPECT_FALSE(AutoRunExists());

    // Puts an entry there again by hand. Without it the last check would hold even if OK removed
    // nothing.
    SetAutoRun("/bin/true", LoadStringResource(IDS_PRODUCT_TITLE));
    Basic<QCheckBox>(1324)->click();
    Click(CSetDlgGen::kOk);
    EXPECT_FALSE(AutoRunExists());
}

TEST_F(SetDlgGen, ALimitCheckBoxEnablesItsListAndTellsTheDialog) {
    Open();
    auto* apply = FindControl<CSkinImageHandButton>(dlg.get(), CSetDlgGen::kApply);
    // Gives Apply its disabled look first, so that the click on the limit box below can be seen to
    // wake it.
    apply->ShowDisabled();
    dlg->SelectTab("file");
    EXPECT_TRUE(dlg->FilePage()->isVisible());
    EXPECT_FALSE(dlg->BasicPage()->isVisible());
    File<QCheckBox>(1582)->click();  // on by default: now off
    EXPECT_FALSE(File<QComboBox>(1105)->isEnabled());
    EXPECT_FALSE(apply->IsDisabledLook());
    File<QComboBox>(1105)->setEditText("25");
    Click(CSetDlgGen::kOk);
    // The switch and its number are stored independently: the limit is off, yet the 25 typed into
    // the disabled list is kept.
    EXPECT_EQ(General().m_bDeleteOldVideos, 0);
    EXPECT_EQ(General().m_nVideoMaxAgeDays, 25);  // still saved while disabled
}

TEST_F(SetDlgGen, TabsShowTheirPageAndMarkTheirNeighbours) {
    Open();
    // The last three fields are the marks expected on the tabs: S for selected, L for left of the
    // selected one, R for right of it, and empty for none.
    struct Row {
        int tab;
        const char* key;
        const char* basic;
        const char* file;
        const char* cycle;
    };
    // The tabs stand in the order basic, file, cycle, and a mark goes to direct neighbours alone.
    // With cycle selected, file gets L while basic, two places away, gets nothing.
    const Row rows[] = {
        {CSetDlgGen::kTabCycle, "cycle", "", "L", "S"},
        {CSetDlgGen::kTabFile, "file", "L", "S", "R"},
        {CSetDlgGen::kTabBasic, "basic", "S", "R", ""},
    };
    // The letters are joined, so a tab that wrongly carried two marks would show both, for example
    // "SL", and fail.
    auto mark = [this](int id) {
        auto* tab = FindControl<CSkinStateHandButton>(dlg.get(), id);
        return std::string(tab->IsSelected() ? "S" : "") + (tab->IsLeftOfSelected() ? "L" : "") +
               (tab->IsRightOfSelected() ? "R" : "");
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        Click(row.tab);
        EXPECT_EQ(dlg->TabKey(), row.key);
        EXPECT_EQ(mark(CSetDlgGen::kTabBasic), row.basic);
        EXPECT_EQ(mark(CSetDlgGen::kTabFile), row.file);
        EXPECT_EQ(mark(CSetDlgGen::kTabCycle), row.cycle);
        EXPECT_EQ(dlg->CyclePage()->isVisible(), std::string(row.key) == "cycle");
    }
    // Basic was selected last and carries its indented caption, while the unselected file tab has
    // no text.
    EXPECT_EQ(FindControl<CSkinStateHandButton>(dlg.get(), CSetDlgGen::kTabBasic)->text(),
              "            Basic");
    EXPECT_EQ(FindControl<CSkinStateHandButton>(dlg.get(), CSetDlgGen::kTabFile)->text(), "");
}

TEST_F(SetDlgGen, DefaultWritesTheDefaultsAndUnknownFormatsSaveAsTheLast) {
    General().m_strVideoNameFormat = "Lookwright-YYMMDD-HHMMSS";  // hidden radio
    // Matches no radio button, so none is checked for the snapshots, and OK at the end stores the
    // last format in its place.
    General().m_strSnapNameFormat = "something";
    General().m_nCycle3V = 60;
    Open();
    EXPECT_TRUE(File<QRadioButton>(1464)->isChecked());
    EXPECT_FALSE(File<QRadioButton>(1467)->isChecked());
    Click(CSetDlgGen::kDefault);
    // Read from the file before OK is clicked: Default saves on its own.
    EXPECT_EQ(Reload()->m_sysData.m_general.m_nCycle3V, 10);
    EXPECT_EQ(Cycle(1111)->currentText(), "10");
    // The defaults' empty formats check nothing, so the shown choices stay and OK stores them.
    Click(CSetDlgGen::kOk);
    EXPECT_EQ(General().m_strVideoNameFormat, "Lookwright-YYMMDD-HHMMSS");
    EXPECT_EQ(General().m_strSnapNameFormat, "MMDD-HHMMSS");
}

TEST_F(SetDlgGen, AFailedWriteIsReportedAndKeepsTheDialogOpen) {
    store->m_strFilePath = Path("missing/SysData.dat");
    General().m_nCycle4H = 10;
    Open();
    Cycle(1112)->setEditText("50");
    Click(CSetDlgGen::kOk);
    // Asserted rather than expected, since the next line reads the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quarvel Webcam Message: Failed to save the settings file:" + store->m_strFilePath);
    EXPECT_TRUE(dlg->isVisible());
    // What could not be written is not kept by Cancel.
    Click(CSetDlgGen::kCancel);
    // The failed OK must not count as an Apply, so Cancel returns to 10 and not to the 50 that was
    // typed.
    EXPECT_EQ(General().m_nCycle4H, 10);
}

// The autostart entry follows what is stored: a write that fails leaves it as it was, and the
// Cancel that follows returns the switch to that state too.
TEST_F(SetDlgGen, AFailedWriteLeavesTheAutostartEntryAsItWas) {
    store->m_strFilePath = Path("missing/SysData.dat");
    Open();
    Basic<QCheckBox>(1324)->click();
    Click(CSetDlgGen::kOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(AutoRunExists());
    Click(CSetDlgGen::kCancel);
    EXPECT_EQ(General().m_bStartWithWindows, 0);
    EXPECT_FALSE(AutoRunExists());

    // Now the file can be written, and the same click does create the entry, so its absence above
    // was due to the failed write. The click switches on because Cancel had put the switch back to
    // off.
    store->m_strFilePath = Path("SysData.dat");
    Open();
    Basic<QCheckBox>(1324)->click();
    Click(CSetDlgGen::kApply);
    EXPECT_TRUE(AutoRunExists());
}

TEST_F(SetDlgGen, TheFilePageNamesItsNameFormats) {
    Open();
    dlg->SelectTab("file");
    std::vector<int> rows;
    // Hidden labels with the same text are left out, so the list holds the rows a user would see.
    for (QLabel* label : dlg->FilePage()->findChildren<QLabel*>())
        if (label->text() == "Name Format" && label->isVisibleTo(dlg.get())) rows.push_back(label->y());
    std::sort(rows.begin(), rows.end());
    // The labels were sorted from top to bottom, so this also requires the video formats to stand
    // above the snapshot formats. Positions count from the parent widget, and can be compared as
    // long as labels and buttons share one.
    EXPECT_EQ(rows, (std::vector<int>{File<QRadioButton>(1463)->y(), File<QRadioButton>(1467)->y()}));
    for (int id : {1463, 1467}) {
        for (QLabel* label : dlg->FilePage()->findChildren<QLabel*>())
            if (label->text() == "Name Format" && label->y() == File<QRadioButton>(id)->y()) {
                // right() is the label's last column, so the label has to end no further than
                // where the button begins.
                EXPECT_LE(label->geometry().right(), File<QRadioButton>(id)->x());
            }
    }
}

TEST_F(SetDlgGen, BrowseReplacesTheFolderOnlyWhenOneWasPicked) {
    Open();
    dlg->SelectTab("file");
    File<QLineEdit>(1357)->setText("/old");
    // The fixture's folder picker answers with this text, and an empty answer stands for a picker
    // closed without a choice.
    pickedFolder = "";
    File<QPushButton>(1098)->click();
    EXPECT_EQ(File<QLineEdit>(1357)->text(), "/old");
    pickedFolder = "/new/snaps";
    File<QPushButton>(1098)->click();
    EXPECT_EQ(File<QLineEdit>(1357)->text(), "/new/snaps");
    EXPECT_EQ(pickerTitles.back(), "Select a folder for your snapshot files");
    EXPECT_NE(General().m_strSnapshotFolder, "/new/snaps");  // only Apply or OK takes it
}

}  // namespace
