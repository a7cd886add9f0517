// Pictures of the settings dialogs for a person to look at (not compared with anything): into
// $KV_SCREENS_DIR, else the screens folder beside the build's bin folder.
#include <QDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "appsettings/AddPeriodDlg.h"
#include "appsettings/AddRMSelCamDlg.h"
#include "appsettings/BUDlg.h"
#include "appsettings/EditPeriodDlg.h"
#include "appsettings/IPFilterDlg.h"
#include "appsettings/LogManDlg.h"
#include "appsettings/RC1125Dlg.h"
#include "appsettings/RM1125Dlg.h"
#include "appsettings/RR1125Dlg.h"
#include "appsettings/RS1125Dlg.h"
#include "appsettings/SetDlgGen.h"
#include "dialogkit/FileManDlg.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "ui/Readability.h"
#include "ui/toolkit/ControlId.h"

namespace {

// Set-up and the store, Path() and FindControl() that these tests use come from outside this
// class; it adds only the step that turns a widget into a picture.
class DialogScreenshots : public SettingsTest {
protected:
    // The ASSERT leaves only this helper, not the calling test, so after a window that never
    // appears the test goes on to its next dialog. A picture that can't be written is a failure
    // too, reported with its file name. The widget stays shown afterwards, and the caller keeps
    // ownership of it.
    void Shoot(QWidget* widget, const char* name) {
        // A variable that is set but empty counts as unset, so the pictures then go to the folder
        // beside the bin folder and not to the root of the disk.
        const QString dir = qEnvironmentVariableIsEmpty("KV_SCREENS_DIR")
                                ? QStringLiteral(KV_BIN_DIR "/../screens")
                                : qEnvironmentVariable("KV_SCREENS_DIR");
        // Saving an image doesn't create folders, so the target has to exist first. An existing
        // folder is fine here.
        QDir().mkpath(dir);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        EXPECT_TRUE(widget->grab().toImage().save(dir + "/" + name)) << name;
    }
};

// The store is filled step by step, and each piece of data goes in before the dialog that is to
// show it is built. Moving a constructor above its data can leave that picture empty.
TEST_F(DialogScreenshots, ProgramAndRemoteAccessSettings) {
    CCameraData cam;
    cam.m_strName = "front-door";
    store->m_sysData.m_cameras.push_back(cam);
    // The hour grid is hidden in manual mode, so the schedule is switched to automatic to get the
    // grid into the picture. Row 1 is Monday, as rows count from Sunday at 0, so the two marked
    // cells are Monday 9 and 10.
    store->m_sysData.m_remoteMonitor.m_bAutoSchedule = 1;
    store->m_sysData.m_remoteMonitor.m_hourGrid[1][9] = 1;
    store->m_sysData.m_remoteMonitor.m_hourGrid[1][10] = 1;
    CRM1125Dlg rm(*store);
    Shoot(&rm, "dialog-remote-monitoring.png");
    // The switch, the mode and the list are passed in rather than read from the record. In an
    // entry the part before the bar is the active flag and the rest is the address.
    CIPFilterDlg filter(*store, 1, 1, {"1|10.0.0.1"});
    Shoot(&filter, "dialog-ip-filter.png");
    CBUDlg backup(*store);
    Shoot(&backup, "dialog-backup.png");
    store->m_sysData.m_remoteMonitor.m_remoteCameras = {"front-door|webcam|Test Pattern 1"};
    CRS1125Dlg security(*store);
    Shoot(&security, "dialog-remote-security.png");
    CAddRMSelCamDlg chooser(*store);
    Shoot(&chooser, "dialog-add-remote-camera.png");
    store->m_sysData.m_remoteCtrl.m_reportPeriods = {"1|08:00|17:00", "6|20:00|21:30"};
    CRR1125Dlg report(*store);
    Shoot(&report, "dialog-remote-report.png");
    CRC1125Dlg control(*store);
    Shoot(&control, "dialog-remote-control.png");
    CAddPeriodDlg addPeriod;
    Shoot(&addPeriod, "dialog-add-period.png");
    CEditPeriodDlg editPeriod(1, "08:00", "17:00");
    Shoot(&editPeriod, "dialog-edit-period.png");
    CSetDlgGen general(*store);
    Shoot(&general, "dialog-general-basic.png");
    // The same dialog object is pictured twice. The first shot shows the page it opens on, this
    // one the file page.
    general.SelectTab("file");
    Shoot(&general, "dialog-general-file.png");
    const std::string videos = Path("video"), snaps = Path("snap");
    // Writing a file doesn't create its folder, so both folders must exist before the loop below.
    std::filesystem::create_directories(videos);
    std::filesystem::create_directories(snaps);
    // Makes thirty one-byte files, from 1-20261212-101500.avi to 30-20261212-101500.avi. Each
    // stream is a temporary that closes at the end of its statement, so the files are complete
    // before the file manager is built.
    for (int i = 1; i <= 30; ++i)
        std::ofstream(videos + "/" + std::to_string(i) + "-20261212-101500.avi") << "x";
    CFileManDlg files(videos, snaps);
    Shoot(&files, "dialog-file-manager.png");
    for (int i = 0; i < 40; ++i)
        store->m_sysData.m_logLines.Add("Start the alert services for the camera - front-door successfully.");
    CLogManDlg log(store->m_sysData);
    Shoot(&log, "dialog-log-browser.png");
}

}  // namespace

namespace {
// An empty subclass gives these tests a suite name of their own while they keep the members of
// SettingsTest.
class DialogTexts : public SettingsTest {};

// Every caption reads whole, with the longest camera name a box of the grid dialog can show.
TEST_F(DialogTexts, NoCaptionIsCutOff) {
    CCameraData cam;
    cam.m_strName = "front-door";
    store->m_sysData.m_cameras.push_back(cam);
    store->m_sysData.m_remoteMonitor.m_bAutoSchedule = 1;
    // The vector owns the dialogs and, being a local, is destroyed before the fixture's store that
    // they were built on.
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.emplace_back(new CRM1125Dlg(*store));
    dialogs.emplace_back(new CIPFilterDlg(*store, 1, 1, {}));
    dialogs.emplace_back(new CBUDlg(*store));
    dialogs.emplace_back(new CRS1125Dlg(*store));
    dialogs.emplace_back(new CAddRMSelCamDlg(*store));
    dialogs.emplace_back(new CRR1125Dlg(*store));
    dialogs.emplace_back(new CRC1125Dlg(*store));
    dialogs.emplace_back(new CAddPeriodDlg);
    dialogs.emplace_back(new CEditPeriodDlg(0, "", ""));
    // The vector holds plain QWidget pointers, through which SelectTab can't be reached, so a
    // typed pointer is kept beside it. The vector stays the owner; this pointer must not be
    // deleted.
    auto* general = new CSetDlgGen(*store);
    dialogs.emplace_back(general);
    // Two pages of the general dialog are checked here. The file page is selected after this loop
    // and checked with the other dialogs below.
    for (const char* tab : {"basic", "cycle"}) {
        general->SelectTab(tab);
        general->show();
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the texts that are cut off.
        EXPECT_EQ(ClippedTexts(general), std::vector<std::string>{}) << tab;
    }
    general->SelectTab("file");
    for (auto& dialog : dialogs) {
        dialog->show();
        EXPECT_EQ(ClippedTexts(dialog.get()), std::vector<std::string>{})
            << dialog->windowTitle().toStdString();
    }
}
}  // namespace

namespace {
// The lists' headers, rows and selected rows read on the program's look.
TEST_F(DialogTexts, ListsAreReadable) {
    // Files and log lines are made before the dialogs, so that the lists have rows to judge and
    // not just headers.
    const std::string videos = Path("video"), snaps = Path("snap");
    std::filesystem::create_directories(videos);
    std::filesystem::create_directories(snaps);
    for (const char* name : {"1-20261212-101500.avi", "2-20261212-101501.avi"})
        std::ofstream(videos + "/" + name) << "x";
    for (const char* name : {"1-20261212-101500.jpg", "2-20261212-101501.jpg"})
        std::ofstream(snaps + "/" + name) << "x";
    for (int i = 0; i < 3; ++i)
        store->m_sysData.m_logLines.Add("Start the alert services for the camera - a successfully.");
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.emplace_back(new CFileManDlg(videos, snaps));
    dialogs.emplace_back(new CLogManDlg(store->m_sysData));
    for (auto& dialog : dialogs) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_EQ(UnreadableLists(dialog.get()), std::vector<std::string>{})
            << dialog->metaObject()->className();
        EXPECT_EQ(ClippedTexts(dialog.get()), std::vector<std::string>{})
            << dialog->metaObject()->className();
    }
}
}  // namespace

namespace {
class DialogPlates : public SettingsTest {};

// The switch that turns a whole dialog on stands on its light blue plate in every dialog that has one.
TEST_F(DialogPlates, EnableSwitchesStandOnTheirBluePlate) {
    // Each dialog is paired with the id of its own switch, because the ids are constants of the
    // separate dialog classes.
    std::vector<std::pair<std::unique_ptr<QWidget>, int>> rows;
    rows.emplace_back(new CIPFilterDlg(*store, 1, 1, {}), CIPFilterDlg::kEnable);
    rows.emplace_back(new CBUDlg(*store), CBUDlg::kEnable);
    for (auto& [dialog, id] : rows) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Samples one pixel near the right edge at half height, away from the start of the text:
        // in a picture of 100 by 20 that is (97, 10). The colour must match exactly.
        const QImage look = FindControl(dialog.get(), id)->grab().toImage();
        EXPECT_EQ(look.pixelColor(look.width() - 3, look.height() / 2), QColor(136, 199, 248))
            << dialog->windowTitle().toStdString();
    }
}
}  // namespace

namespace {
class DialogKeys : public SettingsTest {};

// Enter runs OK in the skinned dialogs, from wherever the focus is unless that control takes Enter.
TEST_F(DialogKeys, EnterRunsOk) {
    // The monitoring dialog refuses OK while its home folder is empty, which would keep it open
    // and fail its row for a reason unrelated to the key.
    store->m_sysData.m_remoteMonitor.m_strHomeDir = Path("web");
    store->m_sysData.m_backup.m_strDestFolder = Path("");
    struct Row {
        // A factory rather than a finished dialog, so that each dialog is built in its own round
        // and is gone before the next one is made.
        std::function<QDialog*()> make;
        int focus;  // control id, 0: the dialog itself
    };
    const Row rows[] = {
        {[&] { return new CSetDlgGen(*store); }, 0},
        {[&] { return new CRM1125Dlg(*store); }, CRM1125Dlg::kPort},
        {[&] { return new CRS1125Dlg(*store); }, CRS1125Dlg::kMonitorUser},
        {[&] { return new CRR1125Dlg(*store); }, 0},
        {[&] { return new CBUDlg(*store); }, 0},
    };
    for (const Row& row : rows) {
        std::unique_ptr<QDialog> dialog(row.make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QWidget* target = row.focus ? FindControl(dialog.get(), row.focus) : dialog.get();
        ASSERT_NE(target, nullptr);
        // A control may start disabled because of the stored switches, and a disabled widget
        // doesn't handle keys. Enabling it makes sure the key passes through the control under
        // test.
        target->setEnabled(true);
        QTest::keyClick(target, Qt::Key_Return);
        // A refused OK raises a message box, so the last recorded text is added to explain a
        // failure. The list isn't cleared between rounds, so that text may stem from an earlier
        // row.
        EXPECT_EQ(dialog->result(), QDialog::Accepted)
            << dialog->windowTitle().toStdString() << " " << (boxes.empty() ? "" : boxes.back());
    }
}
}  // namespace
