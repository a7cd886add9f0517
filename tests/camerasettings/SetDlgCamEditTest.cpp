/*
 * Drives the camera settings dialog through GoogleTest and Qt's simulated input, and checks what
 * reaches the working copy, the camera list, the settings file and the hub. A fixture fills the
 * store's camera list and a matching device table, then opens the dialog over one entry with
 * callbacks that record into fixture members or serve frames from them. Edits go from a page's
 * controls into the dialog's working copy, from there into the list on Apply, OK or a change of
 * camera, and into the file on Apply or OK. Cameras have to be added before the dialog is opened,
 * because opening copies the chosen list entry. The last tests grab the widgets as pictures and
 * measure colours, contrast and room for text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "camerasettings/AlertTypePage.h"
#include "camerasettings/CamBasicPage.h"
#include "camerasettings/CodecDlg.h"
#include "camerasettings/FtpAlertPage.h"
#include "camerasettings/MotionPage.h"
#include "camerasettings/SetDlgCamEdit.h"
#include "camerasettings/VideoTextPage.h"
#include "platform/app/Clock.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "tests/engine/ipcamera/TinyCamera.h"
#include "tests/kit/WaitUntil.h"
#include "ui/Readability.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"
#include "ui/toolkit/SkinStateButton.h"

namespace {

// One message to the hub as the send callback saw it; the callback drops the middle argument, so a
// test can check the message number and lParam alone.
struct Sent {
    uint32_t message;
    int64_t lParam;
};

// A camera list of local cameras named as given, the dialog opened over it with a hub that records
// what it is sent and serves `frame` for every device.
class CamEdit : public SettingsTest {
protected:
    // Numbering restarts at 0 on each call while the cameras are appended to the list. A test that
    // calls this in a loop therefore clears Cams() first, so that list index, device index and
    // device table entry stay equal. Camera 0 gets "Test Pattern 1" and "testpattern:1", camera 1
    // gets "Test Pattern 2" and "testpattern:2".
    void AddCameras(std::initializer_list<const char*> names) {
        int n = 0;
        for (const char* name : names) {
            CCameraData cam;
            cam.m_strType = "webcam";
            cam.m_strName = name;
            cam.m_strDeviceName = "Test Pattern " + std::to_string(n + 1);
            cam.m_strDevicePath = "testpattern:" + std::to_string(n + 1);
            cam.m_nDeviceIndex = n;
            devices[static_cast<size_t>(n)].displayName = cam.m_strDeviceName;
            devices[static_cast<size_t>(n)].path = cam.m_strDevicePath;
            ++n;
            Cams().push_back(cam);
        }
        // The count is replaced, not added to, so the dialog is told of the devices of the latest
        // call.
        deviceCount = n;
    }
    std::vector<CCameraData>& Cams() { return store->m_sysData.m_cameras; }

    // Builds a new dialog and destroys the one from an earlier call, so page and control pointers
    // taken from that one must not be used afterwards. Index, working copy, tab key and devices
    // are set before OnInitDialog. The working copy is taken from the list here, so a test that
    // wants other starting values changes Cams() first.
    CSetDlgCamEdit* Open(int index, const std::string& tab = "basic") {
        CamHubAccess access;
        access.send = [this](uint32_t m, uint64_t, int64_t l) {
            sent.push_back({m, l});
            return int64_t{0};
        };
        // The member is read at each call, so the preview shows whatever the test has put into
        // `frame` by then.
        access.deviceFrame = [this](int) { return frame; };
        access.alarm = [this] { ++alarms; };
        // The index is noted even when there is no picture to give, so `fetched` counts requests
        // and not successes. With an empty ipFrame the answer is 0 and `out` stays untouched;
        // otherwise it is 1 with the picture filled in.
        access.fetchIpImage = [this](int camera, Frame& out) {
            fetched.push_back(camera);
            if (ipFrame.Empty()) return 0;
            out = ipFrame;
            return 1;
        };
        dlg = std::make_unique<CSetDlgCamEdit>(*store, access);
        dlg->SetCameraIndex(index);
        dlg->SetWorkingCopy(Cams()[static_cast<size_t>(index)]);
        dlg->SetTabKey(tab);
        dlg->SetDevices(&devices, deviceCount);
        dlg->OnInitDialog();
        // open() returns at once, unlike exec(), so the test can go on to work the dialog; Pump()
        // then lets the pending events run.
        dlg->open();
        Pump();
        return dlg.get();
    }
    // The dialog as the add-camera wizard opens it over a camera not yet listed.
    void OpenWizardMode(const CCameraData& fresh) {
        // Sets just the send callback, so frames, alarms and engine pictures have no source in
        // this mode.
        CamHubAccess access;
        access.send = [this](uint32_t m, uint64_t, int64_t l) {
            sent.push_back({m, l});
            return int64_t{0};
        };
        dlg = std::make_unique<CSetDlgCamEdit>(*store, access);
        dlg->SetWizardMode(1);
        // There is no list entry behind the camera, hence -1; what the user enters is read back
        // through WorkingCopy().
        dlg->SetCameraIndex(-1);
        dlg->SetWorkingCopy(fresh);
        dlg->SetDevices(&devices, deviceCount);
        dlg->OnInitDialog();
        dlg->open();
        Pump();
    }
    // Looks in the dialog unless another widget is given, as for the codec chooser. The ASSERT
    // ends this helper and not the calling test: a missing button is reported, the click is
    // skipped and the test goes on.
    void Click(int id, QWidget* in = nullptr) {
        auto* button = FindControl<CSkinButtonBase>(in ? in : dlg.get(), id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        Pump();
    }
    template <class T>
    T* Control(QWidget* page, int id) {
        // ASSERT_NE works just in functions that return void, so a missing control is recorded
        // with EXPECT_NE and null is handed back.
        T* control = FindControl<T>(page, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Types key by key instead of setting the text, so the edit box emits the signals that a
    // user's typing would. The old name is cleared first, since the keys would otherwise be added
    // to it.
    void TypeName(const QString& name) {
        auto* edit = Control<QLineEdit>(dlg->BasicPage(), CCamBasicPage::kName);
        edit->clear();
        QTest::keyClicks(edit, name);
    }
    bool ApplyEnabled() { return FindControl<QWidget>(dlg.get(), CSetDlgCamEdit::kApply)->isEnabled(); }
    int Sends(uint32_t message) const {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of matching messages.
        for (const Sent& s : sent) n += s.message == message;
        return n;
    }

    CaptureDeviceTable devices{};
    int deviceCount = -1;
    Frame frame{64, 48};
    Frame ipFrame;             // what the engine has fetched of an IP camera (empty: nothing yet)
    std::vector<int> fetched;  // the camera indexes the motion preview asked the engine for
    std::vector<Sent> sent;
    // Counts calls of the alarm callback; a test that loops over several cases sets it back to 0
    // itself.
    int alarms = 0;
    // Declared last and so destroyed first, while the members that its callbacks write to still
    // exist.
    std::unique_ptr<CSetDlgCamEdit> dlg;
};

TEST_F(CamEdit, OpensOnTheTabOfItsKeyWithThatTabsCaption) {
    AddCameras({"Door", "Yard"});
    const struct {
        const char* key;
        int tab;
        const char* caption;
    } rows[] = {
        {"basic", CSetDlgCamEdit::kTabBasic, "          Basic"},
        {"motion", CSetDlgCamEdit::kTabMotion, "       Motion"},
        {"alerttype", CSetDlgCamEdit::kTabAlert, "       Alert"},
        {"alertperiod", CSetDlgCamEdit::kTabFire, "       Fire"},
        {"eventscheduler", CSetDlgCamEdit::kTabScheduler, "        Scheduler"},
        {"text", CSetDlgCamEdit::kTabVideo, "        Video"},
    };
    // Each round opens a fresh dialog on the second camera, so a tab shown in one round can't
    // satisfy the checks of the next.
    for (const auto& row : rows) {
        Open(1, row.key);
        EXPECT_EQ(dlg->TabKey(), row.key);
        EXPECT_TRUE(dlg->Page(row.key)->isVisible()) << row.key;
        for (const char* other : CSetDlgCamEdit::kTabKeys)
            if (std::string(other) != row.key) {
                EXPECT_FALSE(dlg->Page(other)->isVisible()) << other;
            }
        auto* tab = FindControl<CSkinStateButton>(dlg.get(), row.tab);
        EXPECT_TRUE(tab->IsSelected()) << row.key;
        EXPECT_EQ(tab->text(), row.caption);
        EXPECT_EQ(dlg->windowTitle(), "Quarvel Pendravel 10.1: Camera Settings");
        // On opening the title is the bare camera name; the "Porch settings" form is expected
        // after an Apply, in CancelAfterApplyReturnsToTheAppliedState.
        EXPECT_EQ(FindControl<QWidget>(dlg.get(), CSetDlgCamEdit::kTitle)->property("text").toString(),
                  "Yard");
        // Filling the controls while opening must not count as an edit, or Apply would be enabled
        // before the user has touched anything.
        EXPECT_FALSE(ApplyEnabled());
        auto* list = dlg->CameraList();
        // An ASSERT, because item 1 is dereferenced below.
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->headerItem()->text(0), "Camera List");
        EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    }
}

TEST_F(CamEdit, AClickedTabShowsItsClickCaptionAndOnlyItsOwn) {
    AddCameras({"Door"});
    Open(0);
    // The leading spaces are part of the comparison. The Video caption has six of them after a
    // click but eight when the dialog is opened on that tab by its key; Motion and Basic read the
    // same both ways.
    const struct {
        int tab;
        const char* caption;
    } rows[] = {
        {CSetDlgCamEdit::kTabVideo, "      Video"},
        {CSetDlgCamEdit::kTabMotion, "       Motion"},
        {CSetDlgCamEdit::kTabBasic, "          Basic"},
    };
    // Basic is the tab on show at the start and comes last here, so that its click too is a real
    // change of tab.
    for (const auto& row : rows) {
        Click(row.tab);
        for (int id : {CSetDlgCamEdit::kTabBasic, CSetDlgCamEdit::kTabMotion, CSetDlgCamEdit::kTabAlert,
                       CSetDlgCamEdit::kTabFire, CSetDlgCamEdit::kTabScheduler, CSetDlgCamEdit::kTabVideo}) {
            auto* tab = FindControl<CSkinStateButton>(dlg.get(), id);
            // The tabs that are not selected must have an empty text, so a caption left behind by
            // the previous row fails here.
            EXPECT_EQ(tab->text(), id == row.tab ? row.caption : "") << id;
            EXPECT_EQ(tab->IsSelected(), id == row.tab) << id;
        }
    }
}

TEST_F(CamEdit, RenameAndTurnThenOkWritesTheListAndTheFile) {
    AddCameras({"Door", "Yard"});
    Open(0);
    TypeName("Porch");
    EXPECT_TRUE(ApplyEnabled());
    // The view type is chosen by mouse and is expected in the list as 6.
    QTest::mouseClick(Control<QRadioButton>(dlg->BasicPage(), CCamBasicPage::kTopDownMirror), Qt::LeftButton);
    Click(CSetDlgCamEdit::kOk);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(Cams()[0].m_strName, "Porch");
    EXPECT_EQ(Cams()[0].m_nViewType, 6);
    // Reads the settings back from the file, which tells a real save from a change made in memory
    // alone. The second camera is checked as well, to show that saving one leaves the other's name
    // as it was.
    const auto saved = Reload();
    EXPECT_EQ(saved->m_sysData.m_cameras[0].m_strName, "Porch");
    EXPECT_EQ(saved->m_sysData.m_cameras[0].m_nViewType, 6);
    EXPECT_EQ(saved->m_sysData.m_cameras[1].m_strName, "Yard");
    EXPECT_TRUE(boxes.empty());
}

// A rename, once applied, heads the alert tab too, whichever tab was on show at the Apply.
TEST_F(CamEdit, AppliedRenameHeadsTheAlertTab) {
    AddCameras({"Door", "Yard"});
    // The two rounds use different names, "Porch" and then "Shed", so a title still holding the
    // first round's name can't pass the second.
    for (const bool applyOnAlertTab : {false, true}) {
        SCOPED_TRACE(applyOnAlertTab ? "applied on the alert tab" : "applied on the basic tab");
        Open(0);
        // The cast relies on the key "alerttype" belonging to a CAlertTypePage. The pointer is
        // fetched anew in each round because Open replaces the dialog.
        auto* alert = static_cast<CAlertTypePage*>(dlg->Page("alerttype"));
        const std::string name = applyOnAlertTab ? "Shed" : "Porch";
        TypeName(QString::fromStdString(name));
        // In the second round the alert tab is already on show when Apply is clicked, so its title
        // has to be refreshed in place and not just when the tab is selected.
        if (applyOnAlertTab) dlg->SelectTab("alerttype");
        Click(CSetDlgCamEdit::kApply);
        dlg->SelectTab("alerttype");
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->Title().toStdString(), name + " >>Alert Type >> Sound Alert");
        dlg->reject();
    }
}

TEST_F(CamEdit, CancelAfterApplyReturnsToTheAppliedState) {
    AddCameras({"Door", "Yard"});
    Open(0);
    TypeName("Porch");
    // This Apply sets the state to return to: "Porch" is now in both the list and the file.
    Click(CSetDlgCamEdit::kApply);
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(FindControl<QWidget>(dlg.get(), CSetDlgCamEdit::kTitle)->property("text").toString(),
              "Porch settings");
    TypeName("Shed");
    // A switch to the other camera writes the edit into the list, in memory only.
    dlg->CameraList()->topLevelItem(1)->setSelected(true);
    dlg->CameraList()->setCurrentItem(dlg->CameraList()->topLevelItem(1));
    // Selecting from code is not a mouse click, so the click handler is called by hand.
    dlg->OnCameraListClick();
    EXPECT_EQ(Cams()[0].m_strName, "Shed");
    EXPECT_EQ(dlg->CameraIndex(), 1);
    // The list holds "Shed" by now although it was never applied, so Cancel has to put the applied
    // name back and not merely drop the working copy.
    Click(CSetDlgCamEdit::kCancel);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(Cams()[0].m_strName, "Porch");
    EXPECT_EQ(Reload()->m_sysData.m_cameras[0].m_strName, "Porch");
}

// Apply restarts the period cycles from now, and the file it writes holds that new start.
TEST_F(CamEdit, ApplyWritesTheNewPeriodStartIntoTheFile) {
    AddCameras({"Door"});
    // An old start that differs from the fixed clock's value, so an Apply that left it alone would
    // show.
    store->m_sysData.m_timePeriodStart = 1000;
    SetClockForTest([] { return int64_t{1700000000}; });
    Open(0);
    TypeName("Porch");
    Click(CSetDlgCamEdit::kApply);
    // The fixed clock is taken away before the checks, so that it does not stay in force for later
    // tests.
    SetClockForTest({});
    EXPECT_EQ(store->m_sysData.m_timePeriodStart, 1700000000);
    // Checked in the file as well as in memory: the new start has to be set before the save, or
    // the file would still hold 1000.
    EXPECT_EQ(Reload()->m_sysData.m_timePeriodStart, 1700000000);
}

// The edited camera is "Yard" at index 1 and the other one is "Door". Names are compared without
// regard to case, so "DOOR" and "door" are refused, while "Doors" passes because the whole name
// must match. "Yard" passes because a camera is not compared with itself.
TEST_F(CamEdit, ADuplicateNameIsRefusedWhateverTheDevice) {
    const struct {
        const char* typed;
        bool sameDevice;  // the other camera has the edited one's recorded device
        bool otherIsIp;
        bool refused;
    } rows[] = {
        {"DOOR", false, false, true},
        {"door", true, false, true},  // a shared device does not make them one camera
        {"Door", false, true, true},  // IP cameras have no device at all
        {"Doors", false, false, false},
        {"Yard", false, false, false},  // its own name
    };
    // The rows share one fixture, so the list and the recorded boxes are emptied first; otherwise
    // the cameras would pile up and the count of boxes would include earlier rows.
    for (const auto& row : rows) {
        Cams().clear();
        boxes.clear();
        AddCameras({"Door", "Yard"});
        if (row.sameDevice) Cams()[0].m_strDeviceName = Cams()[1].m_strDeviceName;
        if (row.otherIsIp) {
            Cams()[0].m_strType = "ipcamera";
            Cams()[0].m_strDeviceName.clear();
        }
        Open(1);
        TypeName(row.typed);
        Click(CSetDlgCamEdit::kOk);
        if (row.refused) {
            // A refusal shows one box, keeps the dialog open and leaves the old name in the list.
            ASSERT_EQ(boxes.size(), 1u) << row.typed;
            EXPECT_EQ(
                boxes[0],
                "Please check your input again: Another camera already uses the same name. Please update "
                "Basic Tab -> Name field.\r\n");
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(Cams()[1].m_strName, "Yard");
        } else {
            EXPECT_TRUE(boxes.empty()) << row.typed;
            EXPECT_FALSE(dlg->isVisible());
            EXPECT_EQ(Cams()[1].m_strName, row.typed);
        }
    }
}

// Four faults must come out as one box with one line each. The duplicate name comes first, then
// FTP, Run EXE and URL, whatever order they are set up in here.
TEST_F(CamEdit, SeveralFaultsAreListedInOneBoxInTheirOrder) {
    AddCameras({"Door", "Yard"});
    CCameraData& cam = Cams()[1];
    // With motion alerts on, the run and URL flags below make their empty file path and address
    // count as faults.
    cam.m_bMotionAlerts = 1;
    cam.m_bMotionRun = 1;
    cam.m_bMotionUrl = 1;
    cam.m_bPeriodAlerts = 0;
    cam.m_bPeriodEmail = 1;  // period alerts off: no mail check for it
    // An event that is still "Ready" and fires the FTP alert is enough to require an FTP server,
    // though no motion or period flag for FTP is set here.
    cam.m_schedulerEvents = {"2026-01-01|10:00|Fire FTP Alert|Ready"};
    // Empty too, yet missing from the expected box, because the mail flag above belongs to period
    // alerts, which are off.
    cam.m_alertType.m_strSmtpServer.clear();
    cam.m_alertType.m_strFtpServer.clear();
    Open(1);
    TypeName("door");
    Click(CSetDlgCamEdit::kApply);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Please check your input again: "
              "Another camera already uses the same name. Please update Basic Tab -> Name field.\r\n"
              "Alert Tab -> FTP Alert->The FTP Server Address should not be empty.\r\n"
              "Alert Tab -> Run EXE Alert->The file path should not be empty.\r\n"
              "Alert Tab -> URL Alert->URL Address should not be empty.\r\n");
    // With faults found, nothing is applied, not even the fields that were in order.
    EXPECT_EQ(Cams()[1].m_strName, "Yard");
}

TEST_F(CamEdit, AFailedSaveIsReportedAndKeepsTheDialogOpen) {
    AddCameras({"Door"});
    // The folder "missing" does not exist, so the file can't be created there and the save fails.
    store->m_strFilePath = Path("missing/SysData.dat");
    Open(0);
    TypeName("Porch");
    Click(CSetDlgCamEdit::kOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quarvel Webcam Message: Failed to save the settings file:" + store->m_strFilePath);
    // The dialog stays open after the failed OK, so the user's edits are still at hand.
    EXPECT_TRUE(dlg->isVisible());
}

// The cache message is tied to the codec reaching the list: choosing sends nothing, the Apply that
// stores the choice sends one message, and a further Apply without a new choice sends none.
TEST_F(CamEdit, ACodecChosenInTheChooserClearsThatCamerasCacheOnce) {
    AddCameras({"Door", "Yard"});
    Open(1, "text");
    CVideoTextPage* page = dlg->VideoTextPage();
    Click(CVideoTextPage::kSelectCodec, page);
    CVCCodecDlg* chooser = page->CodecChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->isVisible());
    const CompressorInfo* mjpeg = FindCompressorByCode(CCameraData::FourCC("MJPG"));
    ASSERT_NE(mjpeg, nullptr);
    // One exact match is required, since the first item found is the one chosen.
    auto found = chooser->List()->findItems(mjpeg->name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    chooser->List()->setCurrentItem(found.front());
    Click(CVCCodecDlg::kOkId, chooser);
    // Confirming the chooser fills the page's codec field and enables Apply, but the hub hears
    // nothing yet.
    EXPECT_EQ(Control<QLineEdit>(page, CVideoTextPage::kCodec)->text(), mjpeg->name);
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_EQ(Sends(UWM_CLEAR_CAMERA_CACHE), 0);
    Click(CSetDlgCamEdit::kApply);
    ASSERT_EQ(Sends(UWM_CLEAR_CAMERA_CACHE), 1);
    // lParam carries the camera's index in the list, here 1. Looking at the last entry also
    // requires that Apply sends nothing after the cache message.
    EXPECT_EQ(sent.back().lParam, 1);
    EXPECT_EQ(Cams()[1].m_strCodecName, mjpeg->name);
    EXPECT_EQ(static_cast<uint32_t>(Cams()[1].m_fccHandler), mjpeg->handler);
    EXPECT_EQ(Cams()[1].m_fccType, CCameraData::FourCC("vids"));
    Click(CSetDlgCamEdit::kApply);
    EXPECT_EQ(Sends(UWM_CLEAR_CAMERA_CACHE), 1);
    EXPECT_EQ(Reload()->m_sysData.m_cameras[1].m_strCodecName, mjpeg->name);
}

// Two writers share a list entry: the dialog owns the settings, while the engine updates the event
// states, status and device index during the time the dialog is open. Apply and Cancel have to
// merge the two, because copying back the whole entry as it was at opening would undo the engine's
// changes.
TEST_F(CamEdit, WhatTheEngineWroteSinceOpeningSurvivesApplyAndCancel) {
    AddCameras({"Door"});
    Cams()[0].m_schedulerEvents = {"2026-01-01|10:00|Fire Snapshot Alert|Ready",
                                   "2026-01-02|10:00|Fire Snapshot Alert|Ready"};
    Open(0);
    // While open, the engine fires an event and loses the device.
    Cams()[0].m_schedulerEvents[0] = "2026-01-01|10:00|Fire Snapshot Alert|End";
    Cams()[0].m_strStatus = "Not Found";
    Cams()[0].m_nDeviceIndex = -1;
    TypeName("Porch");
    Click(CSetDlgCamEdit::kApply);
    EXPECT_EQ(Cams()[0].m_strName, "Porch");
    EXPECT_EQ(Cams()[0].m_schedulerEvents[0], "2026-01-01|10:00|Fire Snapshot Alert|End");
    // The second event has not fired yet and must still be "Ready": the states are carried over
    // event by event.
    EXPECT_EQ(Cams()[0].m_schedulerEvents[1], "2026-01-02|10:00|Fire Snapshot Alert|Ready");
    EXPECT_EQ(Cams()[0].m_strStatus, "Not Found");
    EXPECT_EQ(Cams()[0].m_nDeviceIndex, -1);
    // After the Apply the device comes back and the second event fires; Cancel keeps both.
    Cams()[0].m_strStatus = "Available";
    Cams()[0].m_nDeviceIndex = 0;
    Cams()[0].m_schedulerEvents[1] = "2026-01-02|10:00|Fire Snapshot Alert|End";
    // At the Apply the entry held "Not Found", -1 and an unfired second event. Restoring that
    // state whole would bring those back, so Cancel may return the settings but not the engine's
    // fields.
    Click(CSetDlgCamEdit::kCancel);
    EXPECT_EQ(Cams()[0].m_strName, "Porch");
    EXPECT_EQ(Cams()[0].m_strStatus, "Available");
    EXPECT_EQ(Cams()[0].m_nDeviceIndex, 0);
    EXPECT_EQ(Cams()[0].m_schedulerEvents[1], "2026-01-02|10:00|Fire Snapshot Alert|End");
}

TEST_F(CamEdit, EveryEditOfAPageEnablesApply) {
    AddCameras({"Door"});
    Open(0, "motion");
    auto* delay = Control<QComboBox>(dlg->MotionPage(), CMotionPage::kVideoDelay);
    delay->setFocus();
    // The old text is selected so that typing replaces it; added to the old digits, "45" would
    // give another number.
    delay->lineEdit()->selectAll();
    QTest::keyClicks(delay->lineEdit(), "45");
    EXPECT_TRUE(ApplyEnabled());
    Click(CSetDlgCamEdit::kOk);
    EXPECT_EQ(Cams()[0].m_nVideoDelay, 45);

    // OK has closed the first dialog, so the second page is tried in a new one, where Apply starts
    // out disabled.
    Open(0, "text");
    QTest::mouseClick(Control<QCheckBox>(dlg->VideoTextPage(), CVideoTextPage::kShowName), Qt::LeftButton);
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(CamEdit, TheCaptionTabKeepsAHiddenMessageAndShowsTheRecordingOptions) {
    AddCameras({"Door"});
    Cams()[0].m_bShowMessage = 0;
    Cams()[0].m_strCaptionMessage = "Back gate";
    Cams()[0].m_nPreEventSeconds = 0;  // outside the list: nothing selected, value kept
    Open(0, "text");
    CVideoTextPage* page = dlg->VideoTextPage();
    EXPECT_EQ(Control<QLineEdit>(page, CVideoTextPage::kMessage)->text(), "Back gate");
    EXPECT_FALSE(Control<QCheckBox>(page, CVideoTextPage::kShowMessage)->isChecked());
    auto* position = Control<QComboBox>(page, CVideoTextPage::kMessagePos);
    // Nine positions form three rows of three, read from the upper left: index 0 is the first
    // corner, 4 the centre and 8 the last corner.
    ASSERT_EQ(position->count(), 9);
    EXPECT_EQ(position->itemText(0), "Upper-Left");
    EXPECT_EQ(position->itemText(4), "Centre");
    EXPECT_EQ(position->itemText(8), "Lower-Right");
    EXPECT_EQ(Control<QComboBox>(page, CVideoTextPage::kSnapSize)->currentText(), "(320 x 240)");
    EXPECT_FALSE(Control<QComboBox>(page, CVideoTextPage::kPreEvent)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(page, CVideoTextPage::kRecordMotion)->isEnabled());
    // OK without any edit must write back what was loaded. The message survives though its box is
    // unticked, and the 0 survives though the list of seconds has no entry for it.
    Click(CSetDlgCamEdit::kOk);
    EXPECT_EQ(Cams()[0].m_strCaptionMessage, "Back gate");
    EXPECT_EQ(Cams()[0].m_nPreEventSeconds, 0);
}

// Frames with a bright square at `x` on black: a moving square is motion, the same frame again none.
Frame Square(int x) {
    // The frame is 64 wide and the square 20, so x has to lie between 0 and 44 for the square to
    // stay within its rows.
    Frame f(64, 48);
    for (int y = 10; y < 30; ++y)
        for (int i = x; i < x + 20; ++i) {
            // Three bytes per pixel, given equal values so that the square is grey. The motion
            // preview test depends on that: a red mark would make red and green differ.
            uint8_t* p = f.TopRow(y) + i * 3;
            p[0] = p[1] = p[2] = 200;
        }
    return f;
}

TEST_F(CamEdit, TheMotionPreviewComparesUnmarkedFramesAndStopsWhenItsTabIsLeft) {
    AddCameras({"Door"});
    Cams()[0].m_nSensitivity = 0;  // "1%"
    Open(0, "motion");
    CMotionPage* page = dlg->MotionPage();
    EXPECT_TRUE(page->PreviewRunning());
    // The preview's own frames would mix with the ones fed below and change both the comparison
    // and the count of alarms.
    page->StopPreview();  // the test feeds the frames
    auto* ratio = Control<QLineEdit>(page, CMotionPage::kRatio);
    // The first frame has nothing to be compared with. The second differs in the square's old
    // place and in its new one, 2 x 400 of 3072 pixels or about 26% before filtering, far above
    // the 1% set here.
    page->PreviewFrame(Square(0));
    page->PreviewFrame(Square(30));  // compared: the square moved
    EXPECT_FALSE(ratio->text().isEmpty());
    EXPECT_TRUE(ratio->text().endsWith("%"));
    EXPECT_EQ(alarms, 1);
    const QString shown = ratio->text();
    // A still scene: the red marks of the last frame are not motion.
    for (int i = 0; i < 4; ++i) page->PreviewFrame(Square(30));
    EXPECT_EQ(alarms, 1);
    // A still frame leaves the last ratio on show and does not replace it with zero.
    EXPECT_EQ(ratio->text(), shown);
    const QImage still = page->PreviewPicture();
    ASSERT_FALSE(still.isNull());
    // The square covers x 30 to 49 and y 10 to 29, so this point lies well inside it.
    const QRgb inside = still.pixel(40, 20);
    EXPECT_EQ(qRed(inside), qGreen(inside)) << "no red mark on a still picture";

    // Started again because it was stopped above; otherwise leaving the tab would have nothing to
    // stop.
    page->StartPreview();
    Click(CSetDlgCamEdit::kTabBasic);
    EXPECT_FALSE(page->PreviewRunning());
    EXPECT_TRUE(dlg->BasicPage()->PreviewRunning());
    // The scheduler tab shows no preview, so both have to be at rest.
    Click(CSetDlgCamEdit::kTabScheduler);
    EXPECT_FALSE(page->PreviewRunning());
    EXPECT_FALSE(dlg->BasicPage()->PreviewRunning());
}

// A 100 x 100 black frame with white blocks in its corners: a w x h block in a corner keeps
// (w - 1) x (h - 1) moving pixels after the 3 x 3 minimum filter.
Frame Corners(std::initializer_list<std::pair<int, int>> blocks) {
    Frame f(100, 100);
    int corner = 0;
    for (const auto& [w, h] : blocks) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The first block grows from the top left corner and a second one from the bottom
                // right, by mirroring both coordinates: x 0 becomes column 99. A third block would
                // fall on the second, so at most two make sense.
                const int px = corner == 0 ? x : 99 - x, py = corner == 0 ? y : 99 - y;
                uint8_t* p = f.TopRow(py) + px * 3;
                p[0] = p[1] = p[2] = 255;
            }
        ++corner;
    }
    return f;
}

TEST_F(CamEdit, TheMotionPreviewSoundsOnlyAboveTheSensitivity) {
    // In a 41 x 41 corner block the last row and column have black neighbours and are filtered
    // out, which leaves 40 x 40 = 1600 of 10000 pixels, or 16.000%. A 2 x 2 block leaves 1 pixel,
    // so both together give 1601, or 16.010%. The alarm needs a ratio strictly above the 16%
    // limit, so the first row is silent and the second sounds.
    const struct {
        std::initializer_list<std::pair<int, int>> blocks;
        const char* ratio;
        int alarms;
    } rows[] = {
        {{{41, 41}}, "16.000%", 0},          // 1600 of 10000 pixels: at "16%", not above it
        {{{41, 41}, {2, 2}}, "16.010%", 1},  // one pixel more
        {{{2, 2}}, "0.010%", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ratio);
        Cams().clear();
        alarms = 0;
        AddCameras({"Door"});
        Open(0, "motion");  // sensitivity 15: "16%"
        CMotionPage* page = dlg->MotionPage();
        page->StopPreview();
        // A black frame comes first as the reference, so that exactly the white blocks count as
        // changed.
        page->PreviewFrame(Frame(100, 100));
        page->PreviewFrame(Corners(row.blocks));
        EXPECT_EQ(Control<QLineEdit>(page, CMotionPage::kRatio)->text(), row.ratio);
        EXPECT_EQ(alarms, row.alarms);
    }
}

TEST_F(CamEdit, TheBasicPreviewTurnsTheDevicePictureByTheChosenViewType) {
    AddCameras({"Door"});
    frame = Frame(64, 48);
    // Pixels are stored blue, green, red, so byte 2 is the red one.
    uint8_t* topLeft = frame.TopRow(0);
    topLeft[2] = 255;  // one red pixel at the top left
    Open(0);
    CCamBasicPage* page = dlg->BasicPage();
    // The preview fills in its own time, so the test waits for a picture before reading pixels.
    ASSERT_TRUE(WaitUntil([&] { return !page->PreviewPicture().isNull(); }));
    EXPECT_EQ(qRed(page->PreviewPicture().pixel(0, 0)), 255);
    QTest::mouseClick(Control<QRadioButton>(page, CCamBasicPage::kTopDownMirror), Qt::LeftButton);
    // The turn mirrors both axes, which takes (0, 0) of the 64 x 48 picture to (63, 47).
    ASSERT_TRUE(WaitUntil([&] { return qRed(page->PreviewPicture().pixel(63, 47)) == 255; }));
    // The old corner must be dark again, which shows that the pixel moved and was not just copied.
    EXPECT_EQ(qRed(page->PreviewPicture().pixel(0, 0)), 0);
}

TEST_F(CamEdit, AnIpCameraSetUpOnTheBasicTabShowsItsPictures) {
    // A small HTTP server on this machine stands for the camera and answers each request with the
    // same JPEG, red on the left and blue on the right.
    TinyCamera camera(
        [](int fd) { Send(fd, "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + TestJpeg()); });
    AddCameras({"Door", "Gate"});
    Cams()[1].m_strType = "ipcamera";
    Cams()[1].m_strDeviceName.clear();
    Cams()[1].m_nDeviceIndex = -1;
    // The starting address has another path than the one typed below, so a request for /snap.jpg
    // can come from the typed address alone.
    Cams()[1].m_strUrl = "127.0.0.1/nothing-here";
    Open(1);
    CCamBasicPage* page = dlg->BasicPage();
    // For an IP camera the device box gives way to the URL box.
    EXPECT_FALSE(Control<QWidget>(page, CCamBasicPage::kDevice)->isVisible());
    EXPECT_TRUE(Control<QWidget>(page, CCamBasicPage::kUrl)->isVisible());
    // The address as typed: host and path from the URL box, the port from its own box.
    auto* url = Control<QLineEdit>(page, CCamBasicPage::kUrl);
    url->clear();
    QTest::keyClicks(url, "http://127.0.0.1/snap.jpg");
    auto* port = Control<QLineEdit>(page, CCamBasicPage::kPort);
    port->clear();
    QTest::keyClicks(port, QString::number(camera.Port()));
    EXPECT_TRUE(ApplyEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !page->PreviewPicture().isNull(); }));
    const QImage picture = page->PreviewPicture();
    // At the preview's size, scaled on the fetch thread.
    EXPECT_EQ(picture.size(), Control<QWidget>(page, CCamBasicPage::kPreview)->size());
    // Sampled an eighth of the width in from either side, away from the border between the
    // colours. The limit is 200 and not 255 because JPEG and scaling shift the values a little.
    EXPECT_GT(qRed(picture.pixel(picture.width() / 8, picture.height() / 2)), 200);       // red on the left
    EXPECT_GT(qBlue(picture.pixel(picture.width() * 7 / 8, picture.height() / 2)), 200);  // blue on the right
    bool asked = false;
    // rfind with position 0 tests whether the request starts with the text. The blank after the
    // path keeps a longer path from matching.
    for (const std::string& request : camera.Requests())
        asked = asked || request.rfind("GET /snap.jpg ", 0) == 0;
    EXPECT_TRUE(asked);
    Click(CSetDlgCamEdit::kOk);
    // The address is stored as typed, without the port, which has a field of its own.
    EXPECT_EQ(Cams()[1].m_strUrl, "http://127.0.0.1/snap.jpg");
    EXPECT_EQ(Cams()[1].m_nIpPort, camera.Port());
    EXPECT_EQ(Cams()[1].m_strType, "ipcamera");
}

// ipFrame stays empty here, so the fetch callback delivers nothing and the picture has to come
// from the camera itself. It is asked for just when the camera is both "Available" and enabled;
// each of the other rows breaks one of the two conditions.
TEST_F(CamEdit, TheMotionTabShowsOnePictureOfAnEnabledAvailableIpCamera) {
    TinyCamera camera([](int fd) { Send(fd, "HTTP/1.0 200 OK\r\n\r\n" + TestJpeg()); });
    const struct {
        const char* status;
        int enabled;
        bool shown;
    } rows[] = {{"Available", 1, true}, {"Not Found", 1, false}, {"Available", 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.status) + " " + std::to_string(row.enabled));
        Cams().clear();
        AddCameras({"Door", "Gate"});
        CCameraData& gate = Cams()[1];
        gate.m_strType = "ipcamera";
        gate.m_strDeviceName.clear();
        gate.m_nDeviceIndex = -1;
        gate.m_strUrl = "http://127.0.0.1:" + std::to_string(camera.Port()) + "/snap.jpg";
        gate.m_strStatus = row.status;
        gate.m_bEnabled = row.enabled;
        // The server outlives the rows, so its count of requests includes earlier ones and is
        // compared with this starting value.
        const size_t asked = camera.Requests().size();
        Open(1, "motion");
        CMotionPage* page = dlg->MotionPage();
        if (row.shown) {
            ASSERT_TRUE(WaitUntil([&] { return !page->PreviewPicture().isNull(); }));
            EXPECT_GT(qRed(page->PreviewPicture().pixel(10, page->PreviewPicture().height() / 2)), 200);
        } else {
            // That no request is made can be shown only by giving one the time to arrive.
            QTest::qWait(300);
            EXPECT_TRUE(page->PreviewPicture().isNull());
            EXPECT_EQ(camera.Requests().size(), asked);
        }
        Click(CSetDlgCamEdit::kCancel);
    }
}

// A listed IP camera's motion preview runs on the engine's pictures of it, asked for by the camera's
// index at every step; a camera that is not shown asks for nothing.
TEST_F(CamEdit, TheMotionPreviewOfAListedIpCameraAsksTheEngineForItsPictures) {
    AddCameras({"Door", "Gate"});
    CCameraData& gate = Cams()[1];
    gate.m_strType = "ipcamera";
    gate.m_strDeviceName.clear();
    gate.m_nDeviceIndex = -1;
    // An unusual size, so that a picture of 40 x 30 can be told from the fixture's 64 x 48 device
    // frame.
    ipFrame = Frame(40, 30);
    for (size_t i = 0; i < ipFrame.data.size(); i += 3) ipFrame.data[i + 2] = 200;  // red, in BGR
    Open(1, "motion");
    CMotionPage* page = dlg->MotionPage();
    // Two requests are awaited, since one alone would not show that the preview keeps asking.
    ASSERT_TRUE(WaitUntil([&] { return fetched.size() >= 2 && !page->PreviewPicture().isNull(); }));
    EXPECT_EQ(fetched.front(), 1);
    EXPECT_EQ(page->PreviewPicture().size(), QSize(40, 30));
    EXPECT_GT(qRed(page->PreviewPicture().pixel(20, 15)), 150);
    Click(CSetDlgCamEdit::kTabBasic);
    EXPECT_FALSE(page->PreviewRunning()) << "the preview stops with its tab";
    Click(CSetDlgCamEdit::kCancel);

    gate.m_bEnabled = 0;
    // Emptied after the first dialog has been cancelled and before the next opens, so any entry
    // found below was made for the disabled camera.
    fetched.clear();
    Open(1, "motion");
    EXPECT_FALSE(dlg->MotionPage()->PreviewRunning());
    EXPECT_TRUE(fetched.empty());
}

// The motion tab's statics are drawn straight on its light skin, in a colour that reads on it: no
// plate of another colour stands behind any of them, the notes included.
TEST_F(CamEdit, TheMotionTabsTextsStandOnItsSkin) {
    AddCameras({"Door"});
    Open(0, "motion");
    CMotionPage* page = dlg->MotionPage();
    const QImage shot = page->grab().toImage();
    int checked = 0;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        // One pixel inside the label's corner, where the ground is expected to show and not a
        // letter.
        const QPoint corner = label->geometry().topLeft() + QPoint(1, 1);
        const QColor c = shot.pixelColor(corner);
        // The three channel differences from (245, 243, 243) are added up and may reach 12: (241,
        // 239, 239) gives 4 + 4 + 4 and just passes.
        EXPECT_LE(std::abs(c.red() - 245) + std::abs(c.green() - 243) + std::abs(c.blue() - 243), 12)
            << label->text().toStdString() << " stands on " << c.name().toStdString();
        EXPECT_GE(TextContrast(shot.copy(label->geometry())), 4.5) << label->text().toStdString();
        ++checked;
    }
    // Keeps the test from passing without having looked at anything, should the labels be hidden
    // or empty.
    EXPECT_GE(checked, 10);
}

// Buttons whose places are fixed: the IP camera's "Start Preview" and the FTP page's Test.
TEST_F(CamEdit, FixedButtonsStandWhereTheySitOnTheSkin) {
    AddCameras({"Door", "Gate"});
    Cams()[1].m_strType = "ipcamera";
    Open(1, "alerttype");
    auto* alerts = static_cast<CAlertTypePage*>(dlg->Page("alerttype"));
    // The FTP page is selected before it is asked for below. The basic page is measured while its
    // tab is not on show, which works because its button's place is fixed.
    alerts->SelectAlertPage("ftp");
    const struct {
        QWidget* page;
        int id;
        QRect place;
    } rows[] = {
        {dlg->BasicPage(), CCamBasicPage::kStartPreview, {400, 265, 76, 24}},
        {alerts->AlertPage("ftp"), CFtpAlertPage::kTest, {275, 177, 76, 24}},
    };
    for (const auto& row : rows) {
        auto* button = FindControl<QWidget>(row.page, row.id);
        ASSERT_NE(button, nullptr) << row.id;
        EXPECT_EQ(button->geometry(), row.place) << row.id;
    }
}

TEST_F(CamEdit, TypedNumbersAreTakenOnlyWhenTheyReadAsWholeInt32) {
    // 20 is the value a new camera starts with, and it stays whenever the text is refused. Blanks
    // around a number are accepted. 2147483648 is one more than the largest int32, "12abc" has a
    // tail that is no number, and an empty text is no number either.
    const struct {
        const char* typed;
        int32_t stored;
    } rows[] = {{"45", 45}, {" 7 ", 7}, {"-3", -3}, {"2147483648", 20}, {"12abc", 20}, {"", 20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        Cams().clear();
        AddCameras({"Door"});
        Open(0, "motion");
        // Sets the whole text at once, which also covers the empty one, for which there would be
        // no keys to press.
        Control<QComboBox>(dlg->MotionPage(), CMotionPage::kVideoDelay)->setEditText(row.typed);
        Click(CSetDlgCamEdit::kOk);
        EXPECT_EQ(Cams()[0].m_nVideoDelay, row.stored);
    }
}

TEST_F(CamEdit, InWizardModeOkChecksTheNewCameraAndLeavesTheListAlone) {
    AddCameras({"Door"});
    // A copy of the listed camera, so it is valid in itself and the name, which differs only in
    // case, is what the first OK objects to.
    CCameraData fresh = Cams()[0];
    fresh.m_strName = "door";
    fresh.m_strDeviceName = "Test Pattern 2";
    OpenWizardMode(fresh);
    EXPECT_EQ(dlg->windowTitle(), "Camera Settings");
    EXPECT_FALSE(dlg->CameraList()->isVisible());
    EXPECT_FALSE(FindControl<QWidget>(dlg.get(), CSetDlgCamEdit::kApply)->isVisible());
    EXPECT_FALSE(FindControl<QWidget>(dlg.get(), CSetDlgCamEdit::kDefault)->isVisible());
    // The check against the listed names runs although the new camera has no index of its own.
    Click(CSetDlgCamEdit::kOk);
    ASSERT_EQ(boxes.size(), 1u);  // the listed camera's name, in another case
    EXPECT_TRUE(dlg->isVisible());
    TypeName("Gate");
    Click(CSetDlgCamEdit::kOk);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The accepted camera is handed over through the working copy. The list, the hub and the
    // settings file stay untouched, as the checks below show; adding the camera is left to the
    // caller.
    EXPECT_EQ(dlg->WorkingCopy().m_strName, "Gate");
    ASSERT_EQ(Cams().size(), 1u);
    EXPECT_EQ(Cams()[0].m_strName, "Door");
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(store->m_strFilePath)));
}

// "Door" is being edited and "Shed" is not available, so "Yard" is the one camera whose device is
// reported as used.
TEST_F(CamEdit, TheBasicTabListsTheDevicesOtherAvailableCamerasUse) {
    AddCameras({"Door", "Yard", "Shed"});
    Cams()[2].m_strStatus = "Not Found";
    Open(0);
    auto* used = Control<QTreeWidget>(dlg->BasicPage(), CCamBasicPage::kUsedList);
    ASSERT_EQ(used->topLevelItemCount(), 1);
    EXPECT_EQ(used->topLevelItem(0)->text(0), "Test Pattern 2 is used by Yard");
    // The box offers the devices no other camera holds, the camera's own shown.
    auto* box = Control<QComboBox>(dlg->BasicPage(), CCamBasicPage::kDevice);
    EXPECT_EQ(box->currentText(), "Test Pattern 1");
    EXPECT_EQ(box->findText("Test Pattern 2"), -1);
    EXPECT_FALSE(box->isEnabled());
}

// The visible "Local camera" radio is already checked for a local camera: clicking it changes no kind
// and must keep the device, for this camera and for every camera loaded after it.
TEST_F(CamEdit, ClickingTheCheckedKindKeepsTheDeviceOfEveryCamera) {
    AddCameras({"Door", "Yard"});
    Open(0);
    auto* local = Control<QRadioButton>(dlg->BasicPage(), CCamBasicPage::kLocal);
    QTest::mouseClick(local, Qt::LeftButton);
    Pump();
    EXPECT_TRUE(local->isChecked());
    EXPECT_EQ(dlg->WorkingCopy().m_strDevicePath, "testpattern:1");
    EXPECT_EQ(dlg->WorkingCopy().m_strDeviceName, "Test Pattern 1");
    // Switch to the second camera through the list, then come back to the first.
    for (int row : {1, 0}) {
        QTreeWidgetItem* item = dlg->CameraList()->topLevelItem(row);
        dlg->CameraList()->setCurrentItem(item);
        // A real click in the middle of the row, so the switch goes through the list's own click
        // handling.
        QTest::mouseClick(dlg->CameraList()->viewport(), Qt::LeftButton, {},
                          dlg->CameraList()->visualItemRect(item).center());
        Pump();
        // Makes sure the switch took place before the device is checked; otherwise the values of
        // the wrong camera would be compared.
        ASSERT_EQ(dlg->WorkingCopy().m_strName, Cams()[static_cast<size_t>(row)].m_strName);
        EXPECT_EQ(dlg->WorkingCopy().m_strDevicePath, "testpattern:" + std::to_string(row + 1));
        EXPECT_EQ(dlg->WorkingCopy().m_strDeviceName, "Test Pattern " + std::to_string(row + 1));
    }
    Click(CSetDlgCamEdit::kOk);
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    // The file is checked too, since an emptied device would reach it through the working copies
    // stored on each switch and on OK.
    const auto saved = Reload();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(saved->m_sysData.m_cameras[i].m_strDevicePath, "testpattern:" + std::to_string(i + 1));
        EXPECT_EQ(saved->m_sysData.m_cameras[i].m_strDeviceName, "Test Pattern " + std::to_string(i + 1));
    }
}

// A real change of kind still lets the device go: local to IP and back leaves a camera with no
// device for the user to choose anew; loading it again empties nothing.
TEST_F(CamEdit, ARealChangeOfKindEmptiesTheDeviceOnlyOnce) {
    AddCameras({"Door", "Yard"});
    Open(0);
    CCamBasicPage* page = dlg->BasicPage();
    // Two real changes of kind in a row: the first leaves the local device behind, and the second
    // does not bring it back.
    Control<QRadioButton>(page, CCamBasicPage::kNetwork)->click();
    Control<QRadioButton>(page, CCamBasicPage::kLocal)->click();
    Pump();
    EXPECT_EQ(dlg->WorkingCopy().m_strType, "webcam");
    EXPECT_EQ(dlg->WorkingCopy().m_strDevicePath, "");
    EXPECT_EQ(dlg->WorkingCopy().m_strDeviceName, "");
    // The page has just been through a change of kind. Loading another camera must not carry the
    // emptying over, so the list's own entry is checked.
    page->Load(Cams()[1]);
    EXPECT_EQ(Cams()[1].m_strDevicePath, "testpattern:2");
}

// The wizard's own customise dialog shows the same radio over a camera that is not listed yet.
TEST_F(CamEdit, InWizardModeClickingLocalKeepsTheChosenDevice) {
    AddCameras({"Door"});
    CCameraData fresh = Cams()[0];
    fresh.m_strName = "Gate";
    fresh.m_strDeviceName = "Test Pattern 2";
    fresh.m_strDevicePath = "testpattern:2";
    // AddCameras described one device for its one camera. The second is entered by hand and the
    // count raised before opening, so that the dialog knows the device the new camera uses.
    devices[1].displayName = "Test Pattern 2";
    devices[1].path = "testpattern:2";
    deviceCount = 2;
    OpenWizardMode(fresh);
    QTest::mouseClick(Control<QRadioButton>(dlg->BasicPage(), CCamBasicPage::kLocal), Qt::LeftButton);
    Click(CSetDlgCamEdit::kOk);
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->WorkingCopy().m_strDevicePath, "testpattern:2");
    EXPECT_EQ(dlg->WorkingCopy().m_strDeviceName, "Test Pattern 2");
}

TEST_F(CamEdit, DefaultResetsTheWorkingCopyButItsNameAndDevice) {
    AddCameras({"Door"});
    Cams()[0].m_nSensitivity = 40;
    Cams()[0].m_strCaptionMessage = "x";
    Open(0);
    // The reset asks first; the question is recorded in `boxes` and the reset goes ahead, as the
    // value 15 in place of 40 shows.
    Click(CSetDlgCamEdit::kDefault);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quarvel Webcam Message: Do you want to reset the settings of camera Door?");
    EXPECT_EQ(dlg->WorkingCopy().m_nSensitivity, 15);
    EXPECT_EQ(dlg->WorkingCopy().m_strName, "Door");
    EXPECT_EQ(dlg->WorkingCopy().m_strDeviceName, "Test Pattern 1");
    EXPECT_EQ(Cams()[0].m_nSensitivity, 40);  // nothing reaches the list before Apply
    Click(CSetDlgCamEdit::kCancel);
    EXPECT_EQ(Cams()[0].m_nSensitivity, 40);
}

}  // namespace

namespace {

// KV_SCREENS_DIR takes precedence; without it the folder lies beside the build's binary folder.
// KV_BIN_DIR has to be a string literal, as it is joined to the rest at compile time. The folder
// is made if it is missing, and a failure to make it shows up when a picture can't be saved.
QString ScreensDir() {
    QString dir = qEnvironmentVariable("KV_SCREENS_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(KV_BIN_DIR "/../screens");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Every tab, with a local and with an IP camera: each shown text fits its control, and a picture of
// the tab goes to the screens folder for a person to look at.
TEST_F(CamEdit, EveryTabShowsItsTextsWholeAndIsWrittenAsAPicture) {
    AddCameras({"Door", "Gate"});
    Cams()[1].m_strType = "ipcamera";
    Cams()[1].m_strUrl = "127.0.0.1/snap.jpg";
    for (int camera : {0, 1}) {
        for (const char* key : CSetDlgCamEdit::kTabKeys) {
            SCOPED_TRACE(std::string(key) + " camera " + std::to_string(camera));
            Open(camera, key);
            for (QWidget* w : dlg->findChildren<QWidget*>()) {
                // The pages of the other tabs are children of the dialog as well, but hidden, and
                // are measured in their own round.
                if (!w->isVisible()) continue;
                QString text;
                int room = w->width();
                if (auto* label = qobject_cast<QLabel*>(w)) {
                    // A wrapped label can always break its lines, so what counts is whether the
                    // height needed at its present width fits.
                    if (label->wordWrap()) {
                        EXPECT_LE(label->heightForWidth(label->width()), label->height())
                            << label->text().toStdString();
                        continue;
                    }
                    text = label->text();
                    // The margin takes up room on both sides of the text.
                    room -= 2 * label->margin();
                    if (!text.isEmpty()) {
                        EXPECT_LE(label->fontMetrics().horizontalAdvance(text), room) << text.toStdString();
                    }
                } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
                           qobject_cast<QGroupBox*>(w)) {
                    // The size hint covers the tick or radio mark as well as the text, which the
                    // text's width alone would not.
                    EXPECT_LE(w->sizeHint().width(), w->width())
                        << w->property("text").toString().toStdString()
                        << w->property("title").toString().toStdString();
                }
            }
            // Skinned buttons too: their captions are drawn inside their pictures.
            EXPECT_EQ(ClippedTexts(dlg.get()), std::vector<std::string>{});
            const QImage picture = dlg->grab().toImage();
            // Gives names such as camera-settings-local-basic.png, one for each pair of camera and
            // tab, so no tab overwrites another's picture.
            const QString name = QString("camera-settings-%1-%2.png").arg(camera == 0 ? "local" : "ip", key);
            EXPECT_TRUE(picture.save(ScreensDir() + "/" + name));
            // The alert tab has pages of its own; they are gone through once, with the local
            // camera.
            if (camera != 0 || std::string(key) != "alerttype") continue;
            auto* alerts = static_cast<CAlertTypePage*>(dlg->Page("alerttype"));
            for (const char* alert : {"sound", "video", "email", "run", "url", "client", "snap", "ftp"}) {
                SCOPED_TRACE(alert);
                alerts->SelectAlertPage(alert);
                EXPECT_EQ(ClippedTexts(dlg.get()), std::vector<std::string>{});
                EXPECT_TRUE(dlg->grab().toImage().save(ScreensDir() + "/" +
                                                       QString("camera-settings-alert-%1.png").arg(alert)));
            }
        }
    }
}

// The camera list reads black on white over the programs' dark look: a row that is not selected,
// the header, and the camera picture on its rows.
TEST_F(CamEdit, TheCameraListIsBlackOnWhiteWithItsPictureShowing) {
    AddCameras({"Door", "Gate"});
    Open(0);
    auto* list = Control<QTreeWidget>(dlg.get(), CSetDlgCamEdit::kCameraList);
    ASSERT_NE(list, nullptr);
    auto light = [](QRgb c) { return qRed(c) >= 230 && qGreen(c) >= 230 && qBlue(c) >= 230; };

    // Row 1, because the dialog is opened on camera 0 and that row is the selected one.
    const QRect rowRect = list->visualRect(list->model()->index(1, 0));
    const QImage row = list->viewport()->grab(rowRect).toImage();
    const TextLook rowLook = LookOfText(row);
    // The row has to be pure white, while the header further down may be any light shade with each
    // channel at 230 or more.
    EXPECT_EQ(rowLook.background, qRgb(255, 255, 255)) << "row " << std::hex << rowLook.background;
    EXPECT_GE(rowLook.contrast, 15.0) << "the name is black";
    // The camera picture stands out of the white at the row's start.
    const int iconSide = list->iconSize().height();
    const QImage icon = row.copy(0, 0, iconSide + 8, row.height());
    EXPECT_GE(LookOfText(icon).contrast, 3.0) << "the camera picture fades into the white";

    QHeaderView* header = list->header();
    ASSERT_TRUE(header->isVisible());
    const TextLook headerLook =
        LookOfText(header->grab(QRect(0, 0, header->sectionSize(0), header->height())).toImage());
    EXPECT_TRUE(light(headerLook.background)) << "header " << std::hex << headerLook.background;
    EXPECT_GE(headerLook.contrast, 10.0) << "the header's title is dark";
}

}  // namespace
