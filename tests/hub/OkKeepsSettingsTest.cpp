// Every settings dialog and page of the program, opened through the hub and ended with OK (Close
// where a dialog has none) without a touch, leaves the settings as the person set them: SysData.dat
// byte for byte, and the tree the exit will save, for settings files of every shape.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "appsettings/BUDlg.h"
#include "appsettings/EditPeriodDlg.h"
#include "appsettings/IPFilterDlg.h"
#include "appsettings/LogManDlg.h"
#include "appsettings/RC1125Dlg.h"
#include "appsettings/RM1125Dlg.h"
#include "appsettings/RR1125Dlg.h"
#include "appsettings/RS1125Dlg.h"
#include "appsettings/SetDlgGen.h"
#include "camerasettings/AlertTypePage.h"
#include "camerasettings/CodecDlg.h"
#include "camerasettings/EditEventSchDlg.h"
#include "camerasettings/EventSchedulerPage.h"
#include "camerasettings/SetDlgCamEdit.h"
#include "camerasettings/SetDlgCamMan.h"
#include "camerasettings/VideoTextPage.h"
#include "core/Archive.h"
#include "dialogkit/FileManDlg.h"
#include "platform/app/MessageBox.h"
#include "tests/core/RecordVisitors.h"
#include "tests/kit/MessageBoxes.h"
#include "tests/kit/ReadFile.h"
#include "ui/dialogs/SelectViewDlg.h"
#include "ui/dialogs/WelcomeDlg.h"
#include "ui/hub/HubMessages.h"

namespace {

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    return ReadBytes(path);
}

// What the program keeps in the file itself rather than the person: set aside before comparing.
void SetAsideProgramFields(CSysData& tree, const CSysData& as) {
    // The period rules count from the last Apply of a camera's settings.
    tree.m_timePeriodStart = as.m_timePeriodStart;
    // An empty file-name format, which the general settings write as the "YYMMDD-HHMMSS" it stands
    // for.
    for (auto format : {&CGeneralData::m_strVideoNameFormat, &CGeneralData::m_strSnapNameFormat})
        if ((as.m_general.*format).empty() && tree.m_general.*format == "YYMMDD-HHMMSS")
            tree.m_general.*format = "";
    // Both bounds matter: a camera added or lost is left alone here, so it still shows up as a
    // difference when the trees are compared.
    for (size_t i = 0; i < tree.m_cameras.size() && i < as.m_cameras.size(); ++i) {
        CCameraData& cam = tree.m_cameras[i];
        const CCameraData& kept = as.m_cameras[i];
        // The scheduler's own switch follows the Fire tab's scheduler box at every save; a new
        // camera has the box checked and the switch off.
        if (kept.m_bSchedulerAlerts == 1 && kept.m_bSchedulerOn == 0 && cam.m_bSchedulerAlerts == 1)
            cam.m_bSchedulerOn = 0;
        // Which device the camera was found on, as the devices were matched at start.
        cam.m_strStatus = kept.m_strStatus;
        cam.m_nDeviceIndex = kept.m_nDeviceIndex;
        cam.m_strDevicePath = kept.m_strDevicePath;
        // A fired event's "End", which the engine writes and an edit makes "Ready" again.
        for (size_t e = 0; e < cam.m_schedulerEvents.size() && e < kept.m_schedulerEvents.size(); ++e) {
            // An entry has the form "date|time|action|state", and the last bar splits off the
            // state. "2026-01-02|23:59|Fire Video Alert|Ready" against the same text ending in
            // "End" agrees up to that bar, so the old entry is put back whole. A changed date,
            // time or action fails the comparison and stays visible as a difference.
            std::string& entry = cam.m_schedulerEvents[e];
            const std::string& before = kept.m_schedulerEvents[e];
            const size_t bar = entry.rfind('|'), keptBar = before.rfind('|');
            if (bar != std::string::npos && keptBar != std::string::npos &&
                entry.compare(0, bar, before, 0, keptBar) == 0)
                entry = before;
        }
    }
}

// One row of the test table. Either function may be empty, and StartOn checks before it calls.
// `camera` runs while the cameras are being written, `rest` afterwards on the tree loaded back
// from that file.
struct SettingsFile {
    const char* name;
    int cameras;
    std::function<void(CCameraData&)> camera;  // each camera, its name and device already set
    std::function<void(CSysData&)> rest;       // the program-wide records
};

// Taking the array by reference fixes its size at 7 by 24 in the type, so a grid of another shape
// does not compile and both loops know their bounds.
void EveryHourChecked(int32_t (&grid)[7][24]) {
    for (auto& day : grid)
        for (int32_t& cell : day) cell = 1;
}

// Each row gets a complete run of the program in the test below. A dialog that rounds, clamps or
// replaces a value it cannot show writes another value at OK, so the rows go to the ends of lists
// and to odd items in between.
const SettingsFile kFiles[] = {
    {"defaults", 2, {}, {}},
    {"every list at its last item", 2,
     [](CCameraData& c) {
         c.m_nSensitivity = 49;  // "50%"
         c.m_nDetectInterval = 10000;
         for (int32_t* delay : {&c.m_nVideoDelay, &c.m_nSnapDelay, &c.m_nSoundDelay, &c.m_nRunDelay,
                                &c.m_nEmailDelay, &c.m_nFtpDelay, &c.m_nUrlDelay})
             *delay = 1200;
         c.m_bPeriodAlerts = 1;
         // The last row of the table covers kinds 0 to 3, one on each of its four cameras, so kind
         // 4 gets its turn here.
         c.m_nPeriodKind = 4;
         c.m_nPeriodEvery = 55;
         c.m_nPeriodDay = 6;
         c.m_nPeriodHour = 23;
         c.m_nPeriodMinute = 59;
         c.m_bCheckedHoursOnly = 1;
         EveryHourChecked(c.m_hourGrid);
         c.m_nMessagePos = 8;
         c.m_nDateTimePos = 8;
         c.m_nVideoSize = 3;
         c.m_nSnapSize = 3;
         c.m_bCacheForMotion = 1;
         c.m_nPreEventSeconds = 15;
         c.m_nViewType = 6;
         // The name and the handler belong together as one codec choice. CameraSettings opens the
         // codec chooser and ends it with OK, so both must come back from it. The trailing space
         // in "DIB " is part of the code, which has four characters.
         c.m_strCodecName = "Full Frames (Uncompressed)";
         c.m_fccHandler = CCameraData::FourCC("DIB ");
         CAlertType& a = c.m_alertType;
         a.m_nSoundType = 1;
         a.m_nClipSeconds = 600;
         a.m_nAuthType = 3;  // "Plain"
         a.m_nAttachType = 1;
         a.m_nMailVideoSeconds = 60;
         a.m_nFtpFileType = 1;
         a.m_nFtpVideoSeconds = 60;
     },
     [](CSysData& s) {
         CGeneralData& g = s.m_general;
         for (int32_t* cycle : {&g.m_nCycle1Std, &g.m_nCycle1At800, &g.m_nCycle1At1024, &g.m_nCycle3H,
                                &g.m_nCycle3V, &g.m_nCycle4H, &g.m_nCycle4V, &g.m_nCycle4At800,
                                &g.m_nCycle4At1024, &g.m_nCycle9At800, &g.m_nCycle9At1024})
             *cycle = 90;
         g.m_nVideoMinFreeMB = g.m_nVideoDeleteBelowMB = g.m_nSnapMinFreeMB = g.m_nSnapDeleteBelowMB = 500;
         g.m_nVideoMaxAgeDays = g.m_nSnapMaxAgeDays = 30;
         g.m_nLogMaxAgeDays = 90;
         CBackupSetData& b = s.m_backup;
         b.m_bEnabled = 1;
         b.m_nKind = 2;
         b.m_nHourlyMinute = b.m_nDailyMinute = b.m_nWeeklyMinute = 59;
         b.m_nDailyHour = b.m_nWeeklyHour = 23;
         b.m_nWeekDay = 6;
         b.m_bMoveSnapshots = b.m_bMoveVideos = 1;
         CRemoteMonitorData& rm = s.m_remoteMonitor;
         rm.m_nFps = 5;
         rm.m_nRefreshWay = 6;
         rm.m_nIpFilterMode = 2;
         rm.m_bIpFilterOn = 1;
         // Both leading flags occur, and not in sorted order, so a filter dialog that resets a
         // flag or reorders the list is noticed.
         rm.m_ipFilter = {"1|10.0.0.1", "0|10.0.0.2", "1|192.168.1.254"};
     }},
    {"every kind of period and schedule", 4,
     [](CCameraData& c) {
         // The device index is already set when this runs, so it serves as the camera's number and
         // gives each camera another mix. Camera 2, for example, gets kind 2 (weekly), minute 30,
         // hour 9, every 50 and the checked-hours option off.
         const int n = c.m_nDeviceIndex;  // 0 to 3
         c.m_bPeriodAlerts = 1;
         c.m_bPeriodSnap = 1;
         c.m_nPeriodKind = n;  // hourly, daily, weekly, a cycle of hours
         c.m_nPeriodMinute = 15 * n;
         c.m_nPeriodHour = 7 + n;
         c.m_nPeriodDay = 3;
         const int every[] = {40, 12, 50, 5};  // the template's odd items, then a cycle of five hours
         c.m_nPeriodEvery = every[n];
         c.m_bCheckedHoursOnly = n % 2;
         c.m_hourGrid[1][8] = c.m_hourGrid[5][23] = 1;
         // Both switches are on for camera 0 and off for the others. They always agree here, so
         // the exception for a checked box with its switch off in SetAsideProgramFields does not
         // apply to this row.
         c.m_bSchedulerOn = c.m_bSchedulerAlerts = n == 0 ? 1 : 0;
         // The middle event has already fired. Ending its edit dialog with OK may turn "End" into
         // "Ready", which SetAsideProgramFields accepts; the two others must keep their text
         // exactly.
         c.m_schedulerEvents = {"2026-12-24|08:30|Fire Email Alert|Ready",
                                "2026-01-02|23:59|Fire Video Alert|End",
                                "2027-02-28|00:00|Start Remote Video Monitoring|Ready"};
         c.m_alertType.m_strSmtpServer = "mail.example.org";
     },
     [](CSysData& s) {
         CBackupSetData& b = s.m_backup;
         // The test ends the backup dialog with OK only when a destination is set, so this row
         // takes that path.
         b.m_strDestFolder = "/tmp/backup-destination";
         b.m_bEnabled = 1;
         b.m_nKind = 0;
         b.m_nHourlyMinute = 30;
         CRemoteMonitorData& rm = s.m_remoteMonitor;
         rm.m_bAutoSchedule = 1;
         rm.m_bCheckedCamerasOnly = 1;
         // Index 1 between the two names is not set, so a dialog that closes up the list while
         // saving would change the file.
         rm.m_strScheduleCameras[0] = "cam1";
         rm.m_strScheduleCameras[2] = "cam3";
         rm.m_hourGrid[0][0] = rm.m_hourGrid[3][12] = rm.m_hourGrid[6][23] = 1;
         rm.m_bAuthorization = 1;
         rm.m_strUser = "ann";
         // The text holds a space and a letter that takes two bytes in UTF-8. Both must pass
         // through the edit box and back without a byte changing.
         rm.m_strPassword = "p4ss w\xC3\xB6rd";
         CRemoteCtrlData& rc = s.m_remoteCtrl;
         rc.m_bReportInPeriods = rc.m_bCtrlInPeriods = 1;
         rc.m_bCtrlOn = rc.m_bCtrlMonitor = rc.m_bCtrlCameras = 1;
         rc.m_bReportStatistics = rc.m_bReportFiles = 1;
         // These lists feed the period dialog, which EditEveryRow opens for each row. The spans
         // run from a single minute (09:15 to 09:16) to a day from 00:00 to 23:59, so the ends of
         // the time controls are reached too.
         rc.m_reportPeriods = {"1|08:00|17:30", "6|00:00|23:59"};
         rc.m_ctrlPeriods = {"0|09:15|09:16", "3|12:00|13:00"};
     }},
};

// Keeps what StartOn wrote in two forms: the raw bytes, which decide whether the file is the same,
// and a loaded tree, which supplies the program's own fields and names the differing values.
// StartOn has to run before the Expect methods, since they read both.
class OkKeepsSettings : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        RecordMessageBoxes(boxes);
    }
    // The presenter fills `boxes`, a member of this object, so it is taken away before the fixture
    // is destroyed.
    void TearDown() override {
        HubFixture::TearDown();
        SetMessageBoxPresenter(nullptr);
    }

    // Writes `file` as SysData.dat and starts the hub on it.
    void StartOn(const SettingsFile& file) {
        // The file is made in two passes. This call writes the cameras, with the row's changes
        // applied to each; the store below then loads that file, changes the program-wide records
        // and saves it again. The flag of SaveOrLoad gives the direction: false reads, true
        // writes.
        ConfigureTestCameras(file.cameras, [&](CCameraData& c) {
            if (file.camera) file.camera(c);
        });
        CSysDataStore store((dir / "SysData.dat").string());
        ASSERT_TRUE(store.SaveOrLoad(false));
        if (file.rest) file.rest(store.m_sysData);
        ASSERT_TRUE(store.SaveOrLoad(true));
        // Taken before the hub starts, so a change made by the start itself counts as well.
        written = FileBytes(dir / "SysData.dat");
        // The reference is loaded from the file instead of copied from `store`, so it has been
        // through the same reading as the settings the hub works on.
        reference = std::make_unique<CSysDataStore>((dir / "SysData.dat").string());
        ASSERT_TRUE(reference->SaveOrLoad(false));
        Start();
        hub->show();
    }

    // SysData.dat and the tree in memory hold what was written, the program's own fields aside.
    void ExpectUnchanged(const std::string& what) {
        SCOPED_TRACE(what);
        ExpectFileUnchanged();
        CSysData& before = reference->m_sysData;
        // Writing the hub's tree to bytes and reading them into `memory` gives a separate copy.
        // Setting fields aside in the hub's own tree would alter the settings under test.
        CSysData memory;
        CArchive in(ArchivedBytes(hub->m_store.m_sysData));
        memory.Fields(in);
        SetAsideProgramFields(memory, before);
        // The trees are compared in their archived form, which covers whatever the archive stores.
        // The list of differences is only worked out when the comparison fails.
        EXPECT_EQ(ArchivedBytes(memory), ArchivedBytes(before))
            << ::testing::PrintToString(ValueDifferences(before, memory));
    }
    // Identical bytes settle it at once. Otherwise the file is loaded, the program's own fields
    // are put back and the tree is saved again; that second file must equal the original byte for
    // byte. It needs no hub, so it also serves after the exit.
    void ExpectFileUnchanged() {
        const std::vector<uint8_t> now = FileBytes(dir / "SysData.dat");
        if (now == written) return;
        CSysData& before = reference->m_sysData;
        CSysDataStore saved((dir / "SysData.dat").string());
        ASSERT_TRUE(saved.SaveOrLoad(false));
        SetAsideProgramFields(saved.m_sysData, before);
        // Saving under another name leaves SysData.dat as the program wrote it, for the hub that
        // may still be running and for the checks that follow.
        saved.m_strFilePath = (dir / "aside.dat").string();
        ASSERT_TRUE(saved.SaveOrLoad(true));
        EXPECT_TRUE(FileBytes(saved.m_strFilePath) == written)
            << "SysData.dat: " << ::testing::PrintToString(ValueDifferences(before, saved.m_sysData));
    }

    // A closed dialog can remain a hidden child of the hub, so the first visible one of the type
    // is taken. The result is null when the message opened none, and callers must check for that.
    template <class T>
    T* Open() {
        for (T* d : hub->findChildren<T*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    // The click goes through the widget's own mouse handling, as a person's would. The events it
    // queued are processed before returning, so callers can look for the result straight away.
    static void Press(QWidget* in, int id) {
        auto* button = FindControl<QWidget>(in, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Presses `id` of `dialog` and waits until it has gone; a dialog that stays open is told.
    void End(QDialog* dialog, int id) {
        // The dialog may delete itself as it closes. The guarded pointer then turns null, which
        // counts as gone, where a plain pointer would dangle.
        QPointer<QDialog> alive(dialog);
        // Remembering the count lets a failure quote the last message box only if it appeared
        // after this press, since that box probably says why the dialog refused to close.
        const size_t shown = boxes.size();
        Press(dialog, id);
        if (!WaitUntil([&] { return alive.isNull() || !alive->isVisible(); })) {
            ADD_FAILURE() << "stays open after " << id << (boxes.size() > shown ? ": " + boxes.back() : "");
            // The failure is already recorded; closing the dialog lets the remaining dialogs still
            // be tried.
            alive->reject();
        }
    }
    // Selects every row of `list` in turn and ends the dialog that `edit` opens for it with OK.
    template <class T>
    void EditEveryRow(QWidget* owner, QTreeWidget* list, int edit) {
        if (!FindControl<QWidget>(owner, edit)->isEnabled()) return;  // a scheduler switched off
        // The count and the items are asked for afresh in each pass, because ending a dialog with
        // OK may rebuild the list and leave earlier item pointers invalid.
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            SCOPED_TRACE(row);
            // In Qt the current row and the selected rows are separate states. Setting both means
            // the edit button finds this row whichever of them it reads.
            list->clearSelection();
            list->setCurrentItem(list->topLevelItem(row));
            list->topLevelItem(row)->setSelected(true);
            Press(owner, edit);
            T* dialog = nullptr;
            // The assignment inside the condition keeps the dialog found by the last poll, so
            // `dialog` is set and visible once the wait succeeds.
            ASSERT_TRUE(WaitUntil([&] { return (dialog = owner->findChild<T*>()) && dialog->isVisible(); }));
            End(dialog, 1);
        }
    }

    // Shows every tab once, then goes back to the tabs that lead further: the alert types, the
    // scheduler's events and the codec chooser. The settings dialog itself is ended last, after
    // each dialog opened from it has closed. `camera` counts from 0.
    void CameraSettings(int camera) {
        hub->SendMessage(UWM_CAMERA_BASIC_SETTING, 1, camera);
        auto* dlg = Open<CSetDlgCamEdit>();
        ASSERT_NE(dlg, nullptr);
        const int tabs[] = {CSetDlgCamEdit::kTabBasic,     CSetDlgCamEdit::kTabMotion,
                            CSetDlgCamEdit::kTabAlert,     CSetDlgCamEdit::kTabFire,
                            CSetDlgCamEdit::kTabScheduler, CSetDlgCamEdit::kTabVideo};
        for (int tab : tabs) Press(dlg, tab);
        auto* alerts = static_cast<CAlertTypePage*>(dlg->Page("alerttype"));
        // The loop above ended on the video tab. A widget counts as visible only while its parents
        // are shown, so without returning here the test below would find no alert tab to press.
        Press(dlg, CSetDlgCamEdit::kTabAlert);
        for (const auto& key : CAlertTypePage::kKeys)
            if (FindControl<QWidget>(alerts, key.tabId)->isVisible()) Press(alerts, key.tabId);
        Press(dlg, CSetDlgCamEdit::kTabScheduler);
        CCamPage* scheduler = dlg->Page("eventscheduler");
        EditEveryRow<CEditEventSchDlg>(scheduler,
                                       FindControl<QTreeWidget>(scheduler, CEventSchedulerPage::kList),
                                       CEventSchedulerPage::kEdit);
        Press(dlg, CSetDlgCamEdit::kTabVideo);
        Press(dlg->VideoTextPage(), CVideoTextPage::kSelectCodec);
        // The chooser exists only after the button press above. Its OK comes before that of the
        // settings dialog, so the codec it hands back is part of what gets saved.
        CVCCodecDlg* chooser = dlg->VideoTextPage()->CodecChooser();
        ASSERT_NE(chooser, nullptr);
        End(chooser, CVCCodecDlg::kOkId);
        End(dlg, CSetDlgCamEdit::kOk);
    }

    std::vector<std::string> boxes;
    // Set once in StartOn and never refreshed, so each check compares with the original settings
    // and not with the state after the previous dialog.
    std::vector<uint8_t> written;
    std::unique_ptr<CSysDataStore> reference;
};

// Each row is a full run from start to exit. The check right after the start separates changes
// made by starting from those made by a dialog, and the check after every dialog makes the failure
// name the one that caused it.
TEST_F(OkKeepsSettings, OkOnEveryDialogWithoutATouchKeepsTheSettingsFile) {
    for (const SettingsFile& file : kFiles) {
        SCOPED_TRACE(file.name);
        StartOn(file);
        ExpectUnchanged("started");

        // For dialogs that need one button and nothing else. The pointer argument only carries the
        // dialog's type: callers pass a typed null, and it is never dereferenced.
        const auto simple = [&](uint32_t message, auto* type, int ok) {
            using T = std::remove_pointer_t<decltype(type)>;
            hub->SendMessage(message, 0, 0);
            T* dialog = Open<T>();
            ASSERT_NE(dialog, nullptr) << message;
            End(dialog, ok);
        };
        hub->SendMessage(UWM_GENERAL_SETTING, 0, 0);
        if (auto* general = Open<CSetDlgGen>()) {
            for (int tab : {CSetDlgGen::kTabFile, CSetDlgGen::kTabCycle, CSetDlgGen::kTabBasic})
                Press(general, tab);
            End(general, CSetDlgGen::kOk);
        } else {
            ADD_FAILURE() << "no general settings";
        }
        ExpectUnchanged("general settings");

        // Read from the reference, so the choice between OK and Cancel follows the settings as
        // written and not what the dialogs made of them.
        const bool destination = !reference->m_sysData.m_backup.m_strDestFolder.empty();
        hub->SendMessage(UWM_BACKUP_SETTING, 0, 0);
        if (auto* backup = Open<CBUDlg>()) {
            // Without a destination OK is refused, as it must be; the dialog then goes with Cancel.
            if (destination)
                End(backup, CBUDlg::kOk);
            else
                End(backup, CBUDlg::kCancel);
        }
        ExpectUnchanged("backup");

        hub->SendMessage(UWM_REMOTE_MONITOR_SETTING, 0, 0);
        if (auto* monitor = Open<CRM1125Dlg>()) {
            Press(monitor, CRM1125Dlg::kIpFilter);
            // The filter opens on top of the monitoring dialog and is its child, so it is looked
            // up there and not through Open. It closes first; the OK of its parent follows.
            auto* filter = monitor->findChild<CIPFilterDlg*>();
            ASSERT_NE(filter, nullptr);
            End(filter, CIPFilterDlg::kClose);
            End(monitor, CRM1125Dlg::kOk);
        }
        ExpectUnchanged("remote monitoring with its IP filter");

        hub->SendMessage(UWM_REMOTE_REPORT_SETTING, 0, 0);
        if (auto* report = Open<CRR1125Dlg>()) {
            // With no periods in the list the loop inside presses nothing, and the dialog goes
            // straight to its OK.
            EditEveryRow<CEditPeriodDlg>(report, report->List(), CRR1125Dlg::kEdit);
            End(report, 1);
        }
        ExpectUnchanged("remote report with its periods");
        hub->SendMessage(UWM_REMOTE_CONTROL_SETTING, 0, 0);
        if (auto* control = Open<CRC1125Dlg>()) {
            EditEveryRow<CEditPeriodDlg>(control, control->List(), CRC1125Dlg::kEdit);
            End(control, 1);
        }
        ExpectUnchanged("remote control with its periods");

        simple(UWM_REMOTE_SECURITY_SETTING, static_cast<CRS1125Dlg*>(nullptr), CRS1125Dlg::kOk);
        ExpectUnchanged("remote security");
        simple(UWM_LOG_BROWSER, static_cast<CLogManDlg*>(nullptr), CLogManDlg::kClose);
        ExpectUnchanged("log browser");
        simple(UWM_FILE_MANAGER, static_cast<CFileManDlg*>(nullptr), CFileManDlg::kClose);
        ExpectUnchanged("file manager");
        simple(UWM_SELECT_VIEW, static_cast<CSelectViewDlg*>(nullptr), CSelectViewDlg::kCloseId);
        ExpectUnchanged("view-mode chooser");
        simple(UWM_WELCOME_WIZARD, static_cast<CWelcomeDlg*>(nullptr), CWelcomeDlg::kClose);
        ExpectUnchanged("welcome");
        simple(UWM_CAMERA_MANAGER, static_cast<CSetDlgCamMan*>(nullptr), CSetDlgCamMan::kClose);
        ExpectUnchanged("camera manager");

        // Cameras are opened by index from 0 but named from 1 in the failure text, to match "cam1"
        // and so on.
        for (int camera = 0; camera < file.cameras; ++camera) {
            CameraSettings(camera);
            ExpectUnchanged("camera settings of camera " + std::to_string(camera + 1));
        }
        // The exit may save once more, so the file is checked again afterwards. Only the file can
        // be: the hub's tree is gone after the reset. Dropping the hub also clears the way for the
        // next row, which starts a new one in the same folder.
        hub->ExitApp();
        hub.reset();
        SCOPED_TRACE("exit");
        ExpectFileUnchanged();
    }
}

}  // namespace
