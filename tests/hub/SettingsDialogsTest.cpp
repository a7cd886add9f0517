/*
 * Drives the hub's settings dialogs as a user would: a test sends the hub a message, finds the
 * dialog that appeared among its children, clicks controls by id and waits for the dialog to go.
 * It then checks the effects in the hub's in-memory store, in SysData.dat, on its timers or in the
 * number of monitored cameras. Tests on the first fixture call Start themselves, after which the
 * store can be changed directly; the remote monitoring fixture writes its settings to the file and
 * starts the hub during set-up. A dialog can be looked up only after its message has been sent.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "HubFixture.h"
#include "appsettings/BUDlg.h"
#include "appsettings/LogListDlg.h"
#include "appsettings/LogManDlg.h"
#include "appsettings/RC1125Dlg.h"
#include "appsettings/RM1125Dlg.h"
#include "appsettings/RR1125Dlg.h"
#include "appsettings/RS1125Dlg.h"
#include "appsettings/SetDlgGen.h"
#include "dialogkit/FileListDlg.h"
#include "dialogkit/FileManDlg.h"
#include "dialogkit/GenCyclePage.h"
#include "peers/FreePort.h"
#include "platform/app/Clock.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

class HubSettings : public HubFixture {
protected:
    // Searches the hub's whole child tree by type and gives null when there is no match. A hidden
    // dialog would still be found, so a null result means the dialog has really left the hub,
    // which is what the closing checks wait for.
    template <class T>
    T* OpenDialog() {
        return hub->findChild<T*>();
    }
    // A failed ASSERT here leaves only this helper, and the calling test carries on. Events are
    // processed after the click so that queued work runs, but callers still wait for the dialog to
    // disappear.
    void Press(QWidget* dialog, int id) {
        auto* button = FindControl<CSkinButtonBase>(dialog, id);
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
    // A known value that differs from the one entered below, so a saved 40 can only have come from
    // the dialog.
    hub->m_store.m_sysData.m_general.m_nCycle3H = 10;
    // Setting the property by name avoids depending on the concrete widget class. Qt accepts an
    // undeclared name without an error that would stop the test, so the value read back from the
    // file is the real proof.
    FindControl<QWidget>(dlg->CyclePage(), 1110)->setProperty("currentText", "40");
    Press(dlg, CSetDlgGen::kOk);
    EXPECT_TRUE(WaitUntil([&] { return OpenDialog<CSetDlgGen>() == nullptr; }));
    // A separate store loads the file, so the check sees what reached the disk and not the hub's
    // memory. Passing false loads; true saves.
    CSysDataStore saved((dir / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_general.m_nCycle3H, 40);
}

TEST_F(HubSettings, ASecondOpenReplacesTheFirstDialog) {
    Start();
    hub->SendMessage(UWM_GENERAL_SETTING);
    // QPointer turns null when the dialog is destroyed. A raw pointer would dangle and could not
    // show that the first dialog went away.
    QPointer<CSetDlgGen> first = OpenDialog<CSetDlgGen>();
    hub->SendMessage(UWM_GENERAL_SETTING);
    EXPECT_TRUE(WaitUntil([&] { return first.isNull(); }));
    EXPECT_NE(OpenDialog<CSetDlgGen>(), nullptr);
}

TEST_F(HubSettings, TheFileManagerListsTheGeneralRecordsFolders) {
    Start();
    const std::string video = hub->m_store.m_sysData.m_general.m_strVideoFolder;
    std::filesystem::create_directories(video);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the dialog lists the folder.
    std::ofstream(video + "/0_clip.avi") << "x";
    hub->SendMessage(UWM_FILE_MANAGER);
    auto* dlg = OpenDialog<CFileManDlg>();
    ASSERT_NE(dlg, nullptr);
    // Must be fatal: with an empty list, topLevelItem(0) is null and the next line would
    // dereference it.
    ASSERT_EQ(dlg->Page()->List(true)->topLevelItemCount(), 1);
    EXPECT_EQ(dlg->Page()->List(true)->topLevelItem(0)->text(0), "0_clip.avi");
    Press(dlg, CFileManDlg::kClose);
    EXPECT_TRUE(WaitUntil([&] { return OpenDialog<CFileManDlg>() == nullptr; }));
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
    // The rows build on each other, since each dialog starts from what the last OK stored. Cancel
    // drops the first tick; the second row ticks again and starts the timer; the third changes
    // nothing and it keeps running; the fourth unticks and stops it. Had Cancel kept the tick, the
    // second click would have cleared it and the timer would stay off.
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
        EXPECT_TRUE(WaitUntil([&] { return OpenDialog<CBUDlg>() == nullptr; }));
        EXPECT_EQ(hub->IsTimerSet(IDT_BACKUP), row.timerAfter);
    }
}

// No menu sends these three; their messages open the dialogs, and only the report's OK acts
// afterwards: it builds the web pages again. Neither writes SysData.dat.
TEST_F(HubSettings, RemoteReportControlAndSecurityOpenOnTheirMessages) {
    Start();
    const std::filesystem::path pages =
        std::filesystem::path(hub->m_store.m_sysData.m_remoteMonitor.m_strHomeDir) / "default.htm";
    std::filesystem::create_directories(pages.parent_path());
    // Removed first, so that finding the page later proves it was built during this test.
    std::filesystem::remove(pages);
    // The error_code overload does not throw if the file is missing; it returns a fixed value, so
    // before and after still compare equal when the file never appears.
    const auto fileTime = [&] {
        std::error_code ec;
        return std::filesystem::last_write_time(dir / "SysData.dat", ec);
    };
    const auto savedAt = fileTime();

    EXPECT_EQ(hub->SendMessage(UWM_REMOTE_CONTROL_SETTING), 0);
    auto* control = OpenDialog<CRC1125Dlg>();
    ASSERT_NE(control, nullptr);
    FindControl<QCheckBox>(control, CRC1125Dlg::kEnable)->click();
    Press(control, 1);
    EXPECT_TRUE(WaitUntil([&] { return OpenDialog<CRC1125Dlg>() == nullptr; }));
    EXPECT_EQ(hub->m_store.m_sysData.m_remoteCtrl.m_bCtrlOn, 1);
    EXPECT_FALSE(std::filesystem::exists(pages));

    // The order matters: button 2 must leave the page absent, so it comes before button 1, which
    // builds it. Reversed, the page left by the first row would fail the second.
    const struct {
        int press;
        bool pagesAfter;
    } rows[] = {{2, false}, {1, true}};
    for (const auto& row : rows) {
        EXPECT_EQ(hub->SendMessage(UWM_REMOTE_REPORT_SETTING), 0);
        auto* report = OpenDialog<CRR1125Dlg>();
        ASSERT_NE(report, nullptr);
        Press(report, row.press);
        EXPECT_TRUE(WaitUntil([&] { return OpenDialog<CRR1125Dlg>() == nullptr; }));
        EXPECT_EQ(std::filesystem::exists(pages), row.pagesAfter);
    }

    EXPECT_EQ(hub->SendMessage(UWM_REMOTE_SECURITY_SETTING), 0);
    auto* security = OpenDialog<CRS1125Dlg>();
    ASSERT_NE(security, nullptr);
    Press(security, CRS1125Dlg::kCancel);
    EXPECT_TRUE(WaitUntil([&] { return OpenDialog<CRS1125Dlg>() == nullptr; }));
    EXPECT_EQ(fileTime(), savedAt);
}

}  // namespace

namespace {

using peers::FreePort;

class HubRemoteMonitor : public HubSettings {
protected:
    void SetUp() override {
        HubSettings::SetUp();
        ConfigureTestCameras(2);
        // Loads before saving so that the other settings already in the file survive. This has to
        // be finished before Start, so that the hub starts with this port and home folder.
        CSysDataStore store((dir / "SysData.dat").string());
        ASSERT_TRUE(store.SaveOrLoad(false));
        store.m_sysData.m_remoteMonitor.m_nPort = FreePort();
        store.m_sysData.m_remoteMonitor.m_strHomeDir = (dir / "webserver").string();
        ASSERT_TRUE(store.SaveOrLoad(true));
        Start();
    }
    void TearDown() override {
        // The test clock is set through a free function and does not belong to the hub. Clearing
        // it here also covers a test that stopped at a failed ASSERT, because TearDown still runs.
        SetClockForTest(nullptr);
        HubSettings::TearDown();
    }
    int Monitored() const { return hub->CountMonitoredCameras(); }
};

TEST_F(HubRemoteMonitor, OpeningAsksToStopTheServiceAndCancelKeepsItRunning) {
    ASSERT_EQ(hub->SendMessage(UWM_START_MONITOR, 0, 0), 0);
    ASSERT_EQ(Monitored(), 1);
    // Answers the hub's question without a user. Cancel must leave both the service running and
    // the dialog unopened; the later "ok" replaces this value because the last argument allows
    // overwriting.
    setenv("KELVANE_AUTO_ANSWER", "cancel", 1);
    hub->SendMessage(UWM_REMOTE_MONITOR_SETTING);
    EXPECT_EQ(OpenDialog<CRM1125Dlg>(), nullptr);
    EXPECT_EQ(Monitored(), 1);

    setenv("KELVANE_AUTO_ANSWER", "ok", 1);
    hub->SendMessage(UWM_REMOTE_MONITOR_SETTING);
    EXPECT_EQ(Monitored(), 0);
    auto* dlg = OpenDialog<CRM1125Dlg>();
    ASSERT_NE(dlg, nullptr);
    // The box starts ticked, so one click switches the service off and OK should save 0.
    FindControl<QCheckBox>(dlg, CRM1125Dlg::kEnable)->click();
    Press(dlg, CRM1125Dlg::kOk);
    EXPECT_TRUE(WaitUntil([&] { return OpenDialog<CRM1125Dlg>() == nullptr; }));
    CSysDataStore saved((dir / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_remoteMonitor.m_bEnabled, 0);
}

// The view's buttons follow the service when the dialog closes, on Cancel too: here the service
// was switched off (as the remote control can) while the dialog was open.
TEST_F(HubRemoteMonitor, CancelStillBringsTheViewsButtonsUpToDate) {
    // Looks the button up afresh on each call, so no pointer to it is held while dialogs open and
    // close.
    auto startButton = [&] { return FindControl<QWidget>(hub->CurrentView(), 1013); };
    ASSERT_NE(startButton(), nullptr);
    ASSERT_TRUE(startButton()->isEnabled());
    hub->SendMessage(UWM_REMOTE_MONITOR_SETTING);
    auto* dlg = OpenDialog<CRM1125Dlg>();
    ASSERT_NE(dlg, nullptr);
    // Written straight into the store, which tells the view nothing, so the disabled button
    // checked below must come from closing the dialog.
    hub->m_store.m_sysData.m_remoteMonitor.m_bEnabled = 0;
    Press(dlg, CRM1125Dlg::kCancel);
    ASSERT_TRUE(WaitUntil([&] { return OpenDialog<CRM1125Dlg>() == nullptr; }));
    EXPECT_FALSE(startButton()->isEnabled());
}

TEST_F(HubRemoteMonitor, OkInAutomaticModeStartsTheCheckedHourAndTheSchedule) {
    struct tm when {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 6;  // a Tuesday
    when.tm_hour = 10;
    when.tm_min = 30;
    // A negative value lets mktime work out daylight saving itself, so the hour stays 10 in local
    // time.
    when.tm_isdst = -1;
    const int64_t t = mktime(&when);
    SetClockForTest([t] { return t; });
    CRemoteMonitorData& rm = hub->m_store.m_sysData.m_remoteMonitor;
    // The first index is the weekday counted from Sunday as 0, the second the hour: [2][10] allows
    // Tuesday from 10:00, which contains the frozen 10:30.
    rm.m_hourGrid[2][10] = 1;
    rm.m_bAutoSchedule = 1;
    rm.m_bCheckedCamerasOnly = 1;
    // Only the second of the two cameras is listed, so the count must be 1 and the running slot
    // must be index 1.
    rm.m_strScheduleCameras[0] = "cam2";
    ASSERT_FALSE(hub->IsTimerSet(IDT_MONITOR_SCHEDULE));
    hub->SendMessage(UWM_REMOTE_MONITOR_SETTING);
    auto* dlg = OpenDialog<CRM1125Dlg>();
    ASSERT_NE(dlg, nullptr);
    Press(dlg, CRM1125Dlg::kOk);
    EXPECT_TRUE(WaitUntil([&] { return OpenDialog<CRM1125Dlg>() == nullptr; }));
    EXPECT_EQ(Monitored(), 1);
    EXPECT_EQ(hub->State().slotMonitoring[1], 1);
    EXPECT_TRUE(hub->IsTimerSet(IDT_MONITOR_SCHEDULE));
}

// Switched off in its dialog, the service locks the view's button at once and publishes nothing,
// neither from the button's message nor from its own hours; switched on, the button is usable.
TEST_F(HubRemoteMonitor, SwitchingTheServiceOffLocksTheButtonAndPublishesNothing) {
    struct tm when {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 6;  // a Tuesday, 10:00: the top of an allowed hour
    when.tm_hour = 10;
    when.tm_isdst = -1;
    const int64_t t = mktime(&when);
    SetClockForTest([t] { return t; });
    // A reference into the live store, so later reads through it see what the dialog's OK wrote.
    CRemoteMonitorData& rm = hub->m_store.m_sysData.m_remoteMonitor;
    rm.m_hourGrid[2][10] = 1;
    rm.m_bAutoSchedule = 1;
    auto startButton = [&] { return FindControl<QWidget>(hub->CurrentView(), 1013); };
    ASSERT_NE(startButton(), nullptr);
    EXPECT_TRUE(startButton()->isEnabled());

    // Clicks only if the box differs from the wanted state, since a click toggles it. The ASSERTs
    // leave just this lambda, so the caller checks the outcome itself.
    auto setEnabled = [&](bool on) {
        hub->SendMessage(UWM_REMOTE_MONITOR_SETTING);
        auto* dlg = OpenDialog<CRM1125Dlg>();
        ASSERT_NE(dlg, nullptr);
        auto* box = FindControl<QCheckBox>(dlg, CRM1125Dlg::kEnable);
        if (box->isChecked() != on) box->click();
        Press(dlg, CRM1125Dlg::kOk);
        ASSERT_TRUE(WaitUntil([&] { return OpenDialog<CRM1125Dlg>() == nullptr; }));
    };
    setEnabled(false);
    ASSERT_EQ(rm.m_bEnabled, 0);
    EXPECT_FALSE(startButton()->isEnabled()) << "locked as soon as the dialog closed";
    EXPECT_EQ(hub->SendMessage(UWM_START_MONITOR, 0, 0), kHubRefused);
    // Sent by hand instead of waiting for the timer. The hour is allowed and automatic mode is on,
    // so the switched-off service is what must keep the count at 0.
    hub->SendMessage(UWM_MONITOR_SCHEDULE_TICK);
    EXPECT_EQ(Monitored(), 0);
    EXPECT_TRUE(Logged("Start the Remote Video Monitoring for the camera - cam1 failed."));

    setEnabled(true);
    EXPECT_TRUE(startButton()->isEnabled());
    EXPECT_EQ(hub->SendMessage(UWM_START_MONITOR, 0, 0), kHubDone);
    EXPECT_EQ(Monitored(), 1);
}

}  // namespace
