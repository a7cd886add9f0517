/*
 * Drives the hub's settings and browser dialogs the way the program does, by sending the hub a
 * UWM_ message and then looking for the dialog among its children. Each test calls Start first.
 * Buttons are clicked by control id through Press, and closing is awaited with WaitFor, since a
 * dialog may outlive the click that closes it. The effects are then read from the hub, its store,
 * the saved file or the dialog's lists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "HubFixture.h"
#include "appsettings/BUDlg.h"
#include "appsettings/FileListDlg.h"
#include "appsettings/FileManDlg.h"
#include "appsettings/GenCyclePage.h"
#include "appsettings/LogListDlg.h"
#include "appsettings/LogManDlg.h"
#include "appsettings/SetDlgGen.h"
#include "engine/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

class HubSettings : public HubFixture {
protected:
    template <class T>
    T* OpenDialog() {
        // findChild gives null when no such child exists, which the tests take as "closed". With
        // two dialogs of one type alive it gives just one of them, so wait for the old one to go
        // first.
        return hub->findChild<T*>();
    }
    void Press(QWidget* dialog, int id) {
        auto* button = FindControl<CSkinButtonBase>(dialog, id);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(HubSettings, GeneralSettingsOpenWithoutBlockingAndOkSavesTheFile) {
    Start();
    EXPECT_EQ(hub->SendMessage(UWM_GENERAL_SETTING), 0);  // returns while the dialog is open
    auto* dlg = OpenDialog<CSetDlgGen>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    // Differs from the 40 entered below, so a 40 in the file can only have come from the page's
    // control.
    hub->m_store.m_sysData.m_general.m_nCycle3H = 10;
    FindControl<QWidget>(dlg->CyclePage(), 1110)->setProperty("currentText", "40");
    Press(dlg, CSetDlgGen::kOk);
    EXPECT_TRUE(WaitFor([&] { return OpenDialog<CSetDlgGen>() == nullptr; }));
    CSysDataStore saved((dir / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_general.m_nCycle3H, 40);
}

TEST_F(HubSettings, ASecondOpenReplacesTheFirstDialog) {
    Start();
    hub->SendMessage(UWM_GENERAL_SETTING);
    // A QPointer turns null when its dialog is destroyed; a plain pointer would dangle and could
    // not show that.
    QPointer<CSetDlgGen> first = OpenDialog<CSetDlgGen>();
    hub->SendMessage(UWM_GENERAL_SETTING);
    EXPECT_TRUE(WaitFor([&] { return first.isNull(); }));
    EXPECT_NE(OpenDialog<CSetDlgGen>(), nullptr);
}

TEST_F(HubSettings, TheFileManagerListsTheGeneralRecordsFolders) {
    Start();
    const std::string video = hub->m_store.m_sysData.m_general.m_strVideoFolder;
    std::filesystem::create_directories(video);
    // The temporary stream closes at the end of this statement, so the clip is on disk before the
    // dialog lists the folder.
    std::ofstream(video + "/0_clip.avi") << "x";
    hub->SendMessage(UWM_FILE_MANAGER);
    auto* dlg = OpenDialog<CFileManDlg>();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->Page()->List(true)->topLevelItemCount(), 1);
    EXPECT_EQ(dlg->Page()->List(true)->topLevelItem(0)->text(0), "0_clip.avi");
    Press(dlg, CFileManDlg::kClose);
    EXPECT_TRUE(WaitFor([&] { return OpenDialog<CFileManDlg>() == nullptr; }));
}

TEST_F(HubSettings, TheLogBrowserShowsTheHubsLog) {
    Start();
    hub->AddLog("a line for the browser");
    hub->SendMessage(UWM_LOG_BROWSER);
    auto* dlg = OpenDialog<CLogManDlg>();
    ASSERT_NE(dlg, nullptr);
    QTreeWidget* list = dlg->Page()->List();
    ASSERT_GT(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "a line for the browser");
}

TEST_F(HubSettings, BackupOkStartsOrStopsTheBackupCheck) {
    Start();
    ASSERT_FALSE(hub->IsTimerSet(IDT_BACKUP));
    hub->m_store.m_sysData.m_backup.m_strDestFolder = (dir / "backup").string();
    struct Row {
        bool clickEnable;
        int press;
        bool timerAfter;
    };
    // The rows build on each other, because click() toggles the box and OK keeps its state. Row 1
    // ticks it and cancels, so the setting stays off; row 2 can then tick it again and start the
    // timer, which would fail had the cancelled tick been kept. Row 3 confirms without a change,
    // and row 4 unticks it and stops the timer.
    const Row rows[] = {
        {true, CBUDlg::kCancel, false},
        {true, CBUDlg::kOk, true},
        {false, CBUDlg::kOk, true},
        {true, CBUDlg::kOk, false},
    };
    for (const Row& row : rows) {
        hub->SendMessage(UWM_BACKUP_SETTING);
        auto* dlg = OpenDialog<CBUDlg>();
        ASSERT_NE(dlg, nullptr);
        if (row.clickEnable) FindControl<QCheckBox>(dlg, CBUDlg::kEnable)->click();
        Press(dlg, row.press);
        EXPECT_TRUE(WaitFor([&] { return OpenDialog<CBUDlg>() == nullptr; }));
        EXPECT_EQ(hub->IsTimerSet(IDT_BACKUP), row.timerAfter);
    }
}

}  // namespace
