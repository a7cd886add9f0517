/*
 * Drives the backup settings dialog through its controls and compares the outcome with the backup
 * record of the store it was opened on. A test fills the record first, then calls Open(), since
 * the controls are expected to show what the record held by then. Edits stay in the controls until
 * OK is accepted, so the tests look at the record, the reloaded settings or the message boxes
 * after each press.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "appsettings/BUDlg.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

class BUDlg : public SettingsTest {
protected:
    CBackupSetData& Backup() { return store->m_sysData.m_backup; }
    // Uses open(), which returns at once, so the test can go on to work the controls. On a
    // repeated call the new dialog is built before the old one is destroyed.
    void Open() {
        dlg = std::make_unique<CBUDlg>(*store);
        dlg->open();
    }
    // The default type is enough for checks of the enabled state; reading text, an index or a
    // checked state needs the control's own class.
    template <class T = QWidget>
    T* Control(int id) {
        return FindControl<T>(dlg.get(), id);
    }
    void Press(int id) { QTest::mouseClick(Control<CSkinButtonBase>(id), Qt::LeftButton); }
    std::unique_ptr<CBUDlg> dlg;
};

TEST_F(BUDlg, LoadsTheRecordAndOkStoresTheControlsAndWritesTheFile) {
    Backup().m_bEnabled = 1;
    Backup().m_strDestFolder = "/backup";
    Backup().m_nKind = 5;  // unknown kinds show as weekly
    Backup().m_nWeekDay = 6;
    Backup().m_nWeeklyHour = 23;
    Backup().m_nWeeklyMinute = 75;  // not in the list
    Backup().m_bMoveVideos = 1;
    Backup().m_bLogs = 0;
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Backup Setting");
    EXPECT_EQ(Control<QLineEdit>(CBUDlg::kDestination)->text(), "/backup");
    EXPECT_TRUE(Control<QRadioButton>(CBUDlg::kWeekly)->isChecked());
    EXPECT_EQ(Control<QComboBox>(CBUDlg::kWeekDay)->currentText(), "Saturday");
    EXPECT_EQ(Control<QComboBox>(CBUDlg::kWeeklyHour)->currentText(), "23");
    // 75 matches no entry, so the list shows no pick instead of falling back to some other minute.
    EXPECT_EQ(Control<QComboBox>(CBUDlg::kWeeklyMinute)->currentIndex(), -1);
    EXPECT_TRUE(Control<QRadioButton>(CBUDlg::kVideoMove)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(CBUDlg::kSnapCopy)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(CBUDlg::kLogs)->isChecked());
    // Switching logs off greys out the copy/move choice but still shows which one is chosen.
    EXPECT_FALSE(Control(CBUDlg::kLogCopy)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(CBUDlg::kLogCopy)->isChecked());
    struct Row {
        int id;
        bool enabled;
    };
    // Only the fields of the chosen schedule are open. The destination stays disabled even with
    // backup on, as it is filled through the browse and clear buttons.
    for (const Row& row :
         {Row{CBUDlg::kHourlyMinute, false}, Row{CBUDlg::kDailyHour, false}, Row{CBUDlg::kDailyMinute, false},
          Row{CBUDlg::kWeekDay, true}, Row{CBUDlg::kWeeklyHour, true}, Row{CBUDlg::kWeeklyMinute, true},
          Row{CBUDlg::kDestination, false}})
        EXPECT_EQ(Control(row.id)->isEnabled(), row.enabled) << row.id;

    Control<QComboBox>(CBUDlg::kWeekDay)->setCurrentIndex(0);
    Control<QRadioButton>(CBUDlg::kSnapMove)->click();
    Press(CBUDlg::kOk);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    auto reloaded = Reload();
    const CBackupSetData& saved = reloaded->m_sysData.m_backup;
    // The unknown kind 5 was shown as weekly, so OK stores weekly's own value, 2. The minute below
    // differs: with nothing picked, its odd value survives.
    EXPECT_EQ(saved.m_nKind, 2);
    EXPECT_EQ(saved.m_nWeekDay, 0);
    EXPECT_EQ(saved.m_nWeeklyHour, 23);
    EXPECT_EQ(saved.m_nWeeklyMinute, 75);  // no pick: kept
    EXPECT_EQ(saved.m_bMoveSnapshots, 1);
    EXPECT_EQ(saved.m_bMoveVideos, 1);
    EXPECT_EQ(saved.m_bLogs, 0);
    EXPECT_EQ(saved.m_strDestFolder, "/backup");
}

// The enabled flag is left at its default, off. Kind 0 is hourly, so once the switch is on, the
// hourly minute opens and the daily hour stays closed.
TEST_F(BUDlg, BackupOffDisablesAllButTheSwitchAndTheSwitchEnablesTheChosenSchedule) {
    Backup().m_nKind = 0;
    Open();
    for (int id : {CBUDlg::kBrowse, CBUDlg::kClear, CBUDlg::kHourly, CBUDlg::kHourlyMinute,
                   CBUDlg::kDailyHour, CBUDlg::kSnapshots, CBUDlg::kVideoMove, CBUDlg::kAtExit})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    for (int id : {CBUDlg::kEnable, CBUDlg::kOk, CBUDlg::kCancel})
        EXPECT_TRUE(Control(id)->isEnabled()) << id;

    Control<QCheckBox>(CBUDlg::kEnable)->click();
    EXPECT_TRUE(Control(CBUDlg::kHourlyMinute)->isEnabled());
    EXPECT_FALSE(Control(CBUDlg::kDailyHour)->isEnabled());
    EXPECT_TRUE(Control(CBUDlg::kBrowse)->isEnabled());
    EXPECT_FALSE(Control(CBUDlg::kDestination)->isEnabled());

    Control<QRadioButton>(CBUDlg::kDaily)->click();
    EXPECT_FALSE(Control(CBUDlg::kHourlyMinute)->isEnabled());
    EXPECT_TRUE(Control(CBUDlg::kDailyMinute)->isEnabled());

    // Each group of files has its own switch: turning videos off must leave the choice for
    // snapshots enabled.
    Control<QCheckBox>(CBUDlg::kVideos)->click();  // on by default: now off
    EXPECT_FALSE(Control(CBUDlg::kVideoCopy)->isEnabled());
    EXPECT_TRUE(Control(CBUDlg::kSnapCopy)->isEnabled());
}

TEST_F(BUDlg, AnEmptyDestinationIsRefusedAndTheRecordKeptAsItWas) {
    // With backup off the destination is required all the same.
    for (int enabled : {0, 1}) {
        SCOPED_TRACE(enabled);
        Backup().m_bEnabled = enabled;
        Backup().m_strDestFolder = enabled ? "/was" : "";
        Backup().m_bAtExit = 0;
        Open();
        // Only with backup on can the controls be worked, so this round starts from "/was" and
        // empties it with the clear button. The other round starts with an empty destination.
        if (enabled) {
            Control<QCheckBox>(CBUDlg::kAtExit)->click();
            Press(CBUDlg::kClear);
            EXPECT_EQ(Control<QLineEdit>(CBUDlg::kDestination)->text(), "");
        }
        // Boxes from the round before would otherwise count towards the single one expected.
        boxes.clear();
        Press(CBUDlg::kOk);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0],
                  "Quarvel Webcam Message: Sorry,the edit box of destination folder must be filled.Please "
                  "click the "
                  "browse button to choose a folder.");
        EXPECT_TRUE(dlg->isVisible());
        Press(CBUDlg::kCancel);
        // The at-exit tick and the cleared folder were only in the controls, so after the refusal
        // and Cancel the record still holds "/was" and 0.
        EXPECT_EQ(Backup().m_strDestFolder, enabled ? "/was" : "");
        EXPECT_EQ(Backup().m_bAtExit, 0);
    }
    // Neither the refused OK nor Cancel may write, so the settings file has not come into being.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(store->m_strFilePath)));
}

TEST_F(BUDlg, BrowseFillsTheDestinationAndAFailedWriteKeepsTheOldRecord) {
    Backup().m_bEnabled = 1;
    Open();
    pickedFolder = "/mnt/backup";
    Press(CBUDlg::kBrowse);
    EXPECT_EQ(pickerTitles.back(), "Select a folder as the destination folder of backup.");
    EXPECT_EQ(Control<QLineEdit>(CBUDlg::kDestination)->text(), "/mnt/backup");

    // The parent folder does not exist, which makes the save fail after the input itself has
    // passed the check for a destination.
    store->m_strFilePath = Path("missing/SysData.dat");
    Press(CBUDlg::kOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quarvel Webcam Message: Failed to save the settings file:" + store->m_strFilePath);
    EXPECT_TRUE(dlg->isVisible());
    // The new folder must not remain in the record when it could not be saved: it is empty as
    // before, while the dialog stays open for another try.
    EXPECT_EQ(Backup().m_strDestFolder, "");
}

}  // namespace
