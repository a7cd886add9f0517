/*
 * Drives the add-camera wizard through a running hub as a user would: pick a device, look at the
 * preview, name the camera, choose its settings, then finish or cancel. Controls are found by
 * number and clicked, and the tests then look at the hub's camera list, its running captures and
 * the recorded message boxes. A presenter set for each test stands in for the boxes and returns a
 * preset answer. Frames and closing windows need the event loop, so results are awaited with
 * WaitUntil. Finish changes the list in memory, and the settings file follows at exit.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <utility>
#include <vector>

#include "HubFixture.h"
#include "camerasettings/AddCamDevicePage.h"
#include "camerasettings/AddCamNamePage.h"
#include "camerasettings/AddCamPrefsPage.h"
#include "camerasettings/AddCamPreviewPage.h"
#include "camerasettings/AddCamSummaryPage.h"
#include "camerasettings/AddCamWizard.h"
#include "camerasettings/SetDlgCamEdit.h"
#include "camerasettings/SetDlgCamMan.h"
#include "platform/app/MessageBox.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

using Box = std::pair<std::string, std::string>;  // title, text

// One camera ("cam1" on Test Pattern 1) and two test-pattern devices, so device 2 is free.
class AddCamWizardTest : public HubFixture {
protected:
    // The presenter captures the fixture, so TearDown has to remove it before the members it
    // writes to are gone. It reads the answer when a box is raised, so a test can change the
    // answer between two clicks.
    void SetUp() override {
        HubFixture::SetUp();
        unsetenv("KELVANE_AUTO_ANSWER");
        SetMessageBoxPresenter(
            [this](const std::string& title, const std::string& text, MsgIcon, MsgButtons) {
                boxes.emplace_back(title, text);
                return answer;
            });
    }
    void TearDown() override {
        SetMessageBoxPresenter({});
        HubFixture::TearDown();
    }
    // The cameras and the device count are set before the hub starts. Devices count from zero in
    // the hub but from one in the test-pattern names: index 1 is "Test Pattern 2".
    void StartWith(int cameras, int devices) {
        ConfigureTestCameras(cameras);
        setenv("KELVANE_TEST_CAMERAS", std::to_string(devices).c_str(), 1);
        Start();
    }
    // Returns null once the wizard is destroyed, which is what the tests wait for after Finish or
    // Cancel.
    CAddCamWizard* Wizard() const { return hub->findChild<CAddCamWizard*>(); }
    // The message returns while the wizard is still open, so the test goes on to drive it. A
    // refusal here is not fatal; callers check the pointer themselves.
    CAddCamWizard* Open() {
        EXPECT_EQ(hub->SendMessage(UWM_ADD_CAMERA), kHubDone);
        return Wizard();
    }
    // The assertion leaves this helper only, not the calling test. A click on a disabled button
    // has no effect, so a step that is blocked shows up later as a wrong Step().
    void Press(QWidget* dialog, int id) {
        auto* button = FindControl<CSkinButtonBase>(dialog, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Picks device `index` of the combo as a user does from its list.
    static void PickDevice(CAddCamWizard* w, int index) {
        auto* combo = FindControl<QComboBox>(w, CAddCamDevicePage::kDeviceCombo);
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        // Setting the index in code does not raise activated, the signal for a choice made by the
        // user, so it is sent by hand.
        emit combo->activated(index);
    }
    // Runs the wizard from step 1 to `step` on device 2 with the name `name`.
    void RunTo(CAddCamWizard* w, int step, const std::string& name = "Front door") {
        if (step >= 2) {
            PickDevice(w, 1);
            Press(w, CAddCamWizard::kNext);
        }
        if (step >= 3) Press(w, CAddCamWizard::kNext);
        if (step >= 4) {
            FindControl<QLineEdit>(w, CAddCamNamePage::kNameEdit)->setText(QString::fromStdString(name));
            Press(w, CAddCamWizard::kNext);
        }
        if (step >= 5) Press(w, CAddCamWizard::kNext);
        ASSERT_EQ(w->Step(), step);
    }
    // One pixel format makes pictures from different labels comparable. A missing label or one
    // without a picture gives a null image, which the waits use as "no frame yet".
    QImage Frame(CAddCamWizard* w, int id) {
        auto* label = FindControl<QLabel>(w, id);
        return label ? label->pixmap().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }
    bool Shown(const std::string& text) const {
        for (const Box& b : boxes)
            if (b.second == text) return true;
        return false;
    }

    std::vector<Box> boxes;
    MsgAnswer answer = MsgAnswer::Yes;
};

TEST_F(AddCamWizardTest, RunToTheEndOnTheSecondDeviceAddsTheNamedCameraAndShowsIt) {
    StartWith(1, 2);
    ASSERT_EQ(hub->SendMessage(UWM_CAMERA_MANAGER), kHubDone);
    auto* manager = hub->findChild<CSetDlgCamMan*>();
    ASSERT_NE(manager, nullptr);
    Press(manager, CSetDlgCamMan::kAdd);
    CAddCamWizard* w = Wizard();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Add the camera");
    EXPECT_FALSE(FindControl<QWidget>(w, CAddCamWizard::kNext)->isEnabled()) << "nothing picked yet";
    EXPECT_FALSE(FindControl<QWidget>(w, CAddCamWizard::kPrevious)->isEnabled());
    ASSERT_FALSE(hub->IsCaptureRunning(1));

    RunTo(w, 2);
    EXPECT_TRUE(hub->IsCaptureRunning(1));
    // Step 2: the live picture in its four orientations, all from one frame.
    ASSERT_TRUE(WaitUntil([&] { return !Frame(w, 2195).isNull(); }));
    // No events run between these reads, so no new frame can slip in and the four labels can be
    // compared. mirrored takes horizontal, then vertical: 2193 is upside down, 2194 swaps left and
    // right, 2195 does both.
    const QImage normal = Frame(w, 2192);
    EXPECT_EQ(normal.size(), QSize(320, 240));
    EXPECT_EQ(Frame(w, 2193), normal.mirrored(false, true));
    EXPECT_EQ(Frame(w, 2194), normal.mirrored(true, false));
    EXPECT_EQ(Frame(w, 2195), normal.mirrored(true, true));
    EXPECT_TRUE(WaitUntil([&] { return Frame(w, 2192) != normal; })) << "the preview is live";
    auto* page = FindControl<QWidget>(w, CAddCamPreviewPage::kTemplateId);  // ids are per page
    // This choice comes out as "Mirror (Leftside right)" in the summary and as view type 2 in the
    // added camera.
    FindControl<QRadioButton>(page, CAddCamPreviewPage::kMirror)->click();

    Press(w, CAddCamWizard::kNext);
    EXPECT_EQ(FindControl<QLineEdit>(w, CAddCamNamePage::kNameEdit)->text(), "Test Pattern 2");
    FindControl<QLineEdit>(w, CAddCamNamePage::kNameEdit)->setText("Front door");
    Press(w, CAddCamWizard::kNext);
    Press(w, CAddCamWizard::kNext);
    ASSERT_EQ(w->Step(), 5);
    EXPECT_EQ(FindControl<QWidget>(w, CAddCamWizard::kNext)->property("text").toString(), "Finish");
    EXPECT_EQ(FindControl<QLineEdit>(w, CAddCamSummaryPage::kDevice)->text(), "Test Pattern 2");
    EXPECT_EQ(FindControl<QLineEdit>(w, CAddCamSummaryPage::kName)->text(), "Front door");
    EXPECT_EQ(FindControl<QLineEdit>(w, CAddCamSummaryPage::kViewType)->text(), "Mirror (Leftside right)");
    EXPECT_EQ(FindControl<QPlainTextEdit>(w, CAddCamSummaryPage::kSettings)->toPlainText(),
              "Default setting");

    Press(w, CAddCamWizard::kNext);  // Finish
    ASSERT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
    const auto& cams = hub->m_store.m_sysData.m_cameras;
    ASSERT_EQ(cams.size(), 2u);
    const CCameraData& cam = cams[1];
    EXPECT_EQ(cam.m_strName, "Front door");
    EXPECT_EQ(cam.m_strType, "webcam");
    EXPECT_EQ(cam.m_strDeviceName, "Test Pattern 2");
    EXPECT_EQ(cam.m_strDevicePath, "testpattern:2");
    EXPECT_EQ(cam.m_nDeviceIndex, 1);
    EXPECT_EQ(cam.m_nViewType, 2);
    EXPECT_EQ(cam.m_strStatus, "Available");
    EXPECT_EQ(cam.m_strAddedTime.size(), 16u) << cam.m_strAddedTime;
    EXPECT_TRUE(boxes.empty());

    // The manager lists it and selects again the row selected before Add; the hub shows the new
    // camera in a slot of its own, now.
    ASSERT_EQ(manager->List()->topLevelItemCount(), 2);
    EXPECT_EQ(manager->List()->topLevelItem(1)->text(1), "Front door");
    ASSERT_EQ(manager->List()->selectedItems().size(), 1);
    EXPECT_EQ(manager->List()->indexOfTopLevelItem(manager->List()->selectedItems()[0]), 0);
    EXPECT_EQ(hub->State().slotCamera[1], 1);
    EXPECT_EQ(hub->State().currentSlot, 1);
    ASSERT_TRUE(WaitUntil([&] { return !hub->CurrentView()->PictureOfSlot(1).isNull(); }));
    // A picture alone could be a single still; a second, different one shows that the slot is
    // live.
    const QImage shown = hub->CurrentView()->PictureOfSlot(1);
    EXPECT_TRUE(WaitUntil([&] { return hub->CurrentView()->PictureOfSlot(1) != shown; }));
}

// Cancel confirmed at any step adds nothing and stops the capture the wizard started.
// "Customize" opens the camera settings on the new camera; what is set there is what is added.
TEST_F(AddCamWizardTest, CustomizingOpensTheCameraSettingsOnTheNewCamera) {
    StartWith(1, 2);
    CAddCamWizard* w = Open();
    ASSERT_NE(w, nullptr);
    RunTo(w, 4);
    auto* prefs = FindControl<QWidget>(w, CAddCamPrefsPage::kTemplateId);  // ids are per page
    ASSERT_NE(prefs, nullptr);
    FindControl<QRadioButton>(prefs, CAddCamPrefsPage::kCustomize)->click();
    Press(w, CAddCamWizard::kNext);
    CSetDlgCamEdit* settings = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (settings = w->findChild<CSetDlgCamEdit*>()) && settings->isVisible(); }));
    EXPECT_EQ(settings->TabKey(), "basic");
    EXPECT_EQ(settings->WorkingCopy().m_strName, "Front door");
    EXPECT_EQ(settings->CameraList()->isVisible(), false) << "the new camera alone";
    // The edit is made on a copy and handed back before accept, which moves the wizard on to step
    // 5. The changed value stays out of the hub's list until Finish adds the camera.
    CCameraData edited = settings->WorkingCopy();
    edited.m_nSensitivity = 42;
    settings->SetWorkingCopy(edited);
    settings->accept();
    ASSERT_TRUE(WaitUntil([&] { return w->Step() == 5; }));
    EXPECT_EQ(FindControl<QPlainTextEdit>(w, CAddCamSummaryPage::kSettings)->toPlainText(),
              "customize the settings");
    EXPECT_EQ(hub->m_store.m_sysData.m_cameras.size(), 1u) << "nothing is added before Finish";
    Press(w, CAddCamWizard::kNext);  // Finish
    ASSERT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
    const auto& cams = hub->m_store.m_sysData.m_cameras;
    ASSERT_EQ(cams.size(), 2u);
    EXPECT_EQ(cams[1].m_strName, "Front door");
    EXPECT_EQ(cams[1].m_nSensitivity, 42);
}

TEST_F(AddCamWizardTest, CancelAtEachStepAddsNothingAndStopsWhatTheWizardStarted) {
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        // gtest has already run SetUp, so the loop tears that hub down first and builds a new one
        // for each step; gtest's own TearDown ends the last.
        TearDown();
        SetUp();
        StartWith(1, 2);
        CAddCamWizard* w = Open();
        ASSERT_NE(w, nullptr);
        RunTo(w, step);
        // Each round tries both outcomes: No to the button leaves the same wizard open, then Yes
        // after the Escape key closes it.
        answer = MsgAnswer::No;
        Press(w, CAddCamWizard::kCancel);
        ASSERT_EQ(Wizard(), w) << "No keeps the wizard open";
        answer = MsgAnswer::Yes;
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
        EXPECT_TRUE(Shown("Do you want to cancel the new camera wizard?"));
        EXPECT_EQ(hub->m_store.m_sysData.m_cameras.size(), 1u);
        EXPECT_FALSE(hub->IsCaptureRunning(1));
        EXPECT_TRUE(hub->IsCaptureRunning(0)) << "cam1's capture was not the wizard's";
    }
}

// The exit sequence drops an open wizard; it adds nothing and its capture stops with the rest.
TEST_F(AddCamWizardTest, ExitWithTheWizardOpenOnItsPreviewAddsNothing) {
    StartWith(1, 2);
    CAddCamWizard* w = Open();
    ASSERT_NE(w, nullptr);
    RunTo(w, 2);
    ASSERT_TRUE(WaitUntil([&] { return !Frame(w, 2192).isNull(); }));
    hub->ExitApp();
    EXPECT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
    EXPECT_FALSE(hub->IsCaptureRunning(1));
    // The file is read afresh after the exit, so this looks at what was written and not at the
    // hub's memory.
    CSysDataStore saved((dir / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_cameras.size(), 1u);
}

// Going back and choosing another device leaves two captures started: Cancel stops both, a
// capture that already ran for a camera is left alone.
TEST_F(AddCamWizardTest, CancelStopsExactlyTheCapturesTheWizardStarted) {
    StartWith(1, 3);
    CAddCamWizard* w = Open();
    ASSERT_NE(w, nullptr);
    // The wizard visits device 1, then 2, then 0. The first two were idle and are started by it;
    // device 0 was already running for cam1, so it is not among those to stop.
    PickDevice(w, 1);
    Press(w, CAddCamWizard::kNext);
    Press(w, CAddCamWizard::kPrevious);
    ASSERT_EQ(w->Step(), 1);
    EXPECT_TRUE(hub->IsCaptureRunning(1)) << "going back keeps the capture";
    PickDevice(w, 2);
    Press(w, CAddCamWizard::kNext);
    Press(w, CAddCamWizard::kPrevious);
    PickDevice(w, 0);  // cam1's device, running before the wizard
    Press(w, CAddCamWizard::kNext);
    ASSERT_TRUE(hub->IsCaptureRunning(1) && hub->IsCaptureRunning(2));
    Press(w, CAddCamWizard::kCancel);
    ASSERT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
    EXPECT_FALSE(hub->IsCaptureRunning(1));
    EXPECT_FALSE(hub->IsCaptureRunning(2));
    EXPECT_TRUE(hub->IsCaptureRunning(0));
}

// The preview switch and the capture stop take a device index from the message: bounded first.
TEST_F(AddCamWizardTest, PreviewMessagesRefuseDevicesOutOfRange) {
    StartWith(1, 2);
    struct Case {
        uint64_t wParam;
        int64_t lParam;
        int64_t result;
    };
    // wParam is the device, and lParam 1 asks for its capture to stop. All bits set would become
    // -1 as a signed int and pass a check of the upper bound alone. With lParam 0 the message is
    // accepted and cam1's capture goes on.
    const Case cases[] = {
        {16, 1, kHubRefused}, {~0ull, 1, kHubRefused}, {1, 0, kHubDone}, {0, 0, kHubDone}, {5, 7, kHubDone}};
    for (const Case& c : cases) EXPECT_EQ(hub->SendMessage(UWM_WIZ_PREVIEW, c.wParam, c.lParam), c.result);
    EXPECT_TRUE(hub->IsCaptureRunning(0));
    EXPECT_EQ(hub->SendMessage(UWM_WIZ_PREVIEW, 0, 1), kHubDone);
    EXPECT_FALSE(hub->IsCaptureRunning(0));
}

TEST_F(AddCamWizardTest, DeviceTextThatNamesNoDeviceIsRefused) {
    // With two devices present, pattern 9 does not exist, and "2x" guards against a match on the
    // beginning of a name.
    const std::vector<std::string> texts = {"", "   ", "Test Pattern 9", " Test Pattern 2x"};
    StartWith(1, 2);
    CAddCamWizard* w = Open();
    ASSERT_NE(w, nullptr);
    auto* combo = FindControl<QComboBox>(w, CAddCamDevicePage::kDeviceCombo);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        boxes.clear();
        combo->setCurrentIndex(-1);
        combo->setEditText(QString::fromStdString(text));
        // Called directly because Next is disabled while nothing is picked and a click might do
        // nothing.
        w->OnNext();
        EXPECT_EQ(w->Step(), 1);
        EXPECT_EQ(boxes, (std::vector<Box>{{"Quarvel Message",
                                            "Please select one video device for the new m_cameraNew."}}));
    }
    // A typed name of a present device, blanks around it, is taken.
    combo->setEditText("  Test Pattern 2 ");
    w->OnNext();
    EXPECT_EQ(w->Step(), 2);
    EXPECT_EQ(w->DeviceIndex(), 1);
}

TEST_F(AddCamWizardTest, NamesEmptyOrAlreadyUsedAreRefused) {
    struct Case {
        const char* name;
        const char* refusal;  // nullptr: accepted
    };
    // Names are compared without outer blanks and without regard to case, so "  CAM1 " collides
    // with cam1, while the blank inside "cam 1" makes it a different name. The check for an empty
    // name takes the text as typed.
    const Case cases[] = {
        {"", "The camera name cannot be empty."},
        {"cam1", "One camera already uses the same name."},
        {"  CAM1 ", "One camera already uses the same name."},
        {"cam 1", nullptr},
        {"   ", nullptr},  // blanks count as a name
    };
    StartWith(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAddCamWizard* w = Open();
        ASSERT_NE(w, nullptr);
        RunTo(w, 3);
        // Clears the question left by the previous round's Cancel, so the comparison below sees
        // this name's box alone.
        boxes.clear();
        FindControl<QLineEdit>(w, CAddCamNamePage::kNameEdit)->setText(c.name);
        Press(w, CAddCamWizard::kNext);
        if (c.refusal) {
            EXPECT_EQ(w->Step(), 3);
            EXPECT_EQ(boxes, (std::vector<Box>{{"Warning Message", c.refusal}}));
        } else {
            EXPECT_EQ(w->Step(), 4);
            EXPECT_TRUE(boxes.empty());
        }
        // Cancelling keeps accepted names out of the list, so each row is checked against cam1
        // alone.
        Press(w, CAddCamWizard::kCancel);
        ASSERT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
    }
}

TEST_F(AddCamWizardTest, SixtyFourCamerasAreRefusedSixtyThreeTakeOneMore) {
    const std::string full =
        "Fail to add the new m_cameraNew.The camera manager already contains 64 cameras.It is full. Please "
        "delete the unnecessary cameras from the camera manager first.";
    StartWith(1, 2);
    auto& cams = hub->m_store.m_sysData.m_cameras;
    // The list is filled directly, from 1 camera to 63, with the names extra1 to extra62. Each
    // entry is a copy made before push_back, which may move the vector's storage.
    while (cams.size() < 63) {
        CCameraData extra = cams[0];
        extra.m_strName = "extra" + std::to_string(cams.size());
        extra.m_strStatus = "Not Found";
        cams.push_back(extra);
    }
    CAddCamWizard* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(boxes.empty());
    RunTo(w, 5);
    Press(w, CAddCamWizard::kNext);
    ASSERT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
    ASSERT_EQ(cams.size(), 64u);

    // At 64 the message itself is refused and no wizard opens. The boxes were not cleared, so the
    // comparison also shows that adding the 64th camera raised no warning.
    EXPECT_EQ(hub->SendMessage(UWM_ADD_CAMERA), kHubRefused);
    EXPECT_EQ(Wizard(), nullptr);
    EXPECT_EQ(boxes, (std::vector<Box>{{"Warning Message", full}}));
    EXPECT_EQ(cams.size(), 64u);
}

// The wizard changes the settings in memory only; the exit saves them, and the next start finds the
// camera on its device.
TEST_F(AddCamWizardTest, AnAddedCameraIsSavedAtExitAndSurvivesARestart) {
    StartWith(1, 2);
    CAddCamWizard* w = Open();
    ASSERT_NE(w, nullptr);
    RunTo(w, 5, "Porch");
    CSysDataStore before((dir / "SysData.dat").string());
    Press(w, CAddCamWizard::kNext);
    ASSERT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
    // Loaded after Finish, although the store was made before it: the file must still hold the one
    // old camera.
    ASSERT_TRUE(before.SaveOrLoad(false));
    EXPECT_EQ(before.m_sysData.m_cameras.size(), 1u) << "Finish writes no file";
    hub->ExitApp();
    // The first hub is gone before the second starts, so the camera can come back only from what
    // was saved.
    hub.reset();
    QApplication::processEvents();

    Start();
    const auto& cams = hub->m_store.m_sysData.m_cameras;
    ASSERT_EQ(cams.size(), 2u);
    EXPECT_EQ(cams[1].m_strName, "Porch");
    EXPECT_EQ(cams[1].m_strDevicePath, "testpattern:2");
    EXPECT_EQ(cams[1].m_strStatus, "Available");
    EXPECT_EQ(hub->State().slotCamera[1], 1);
    ASSERT_EQ(hub->SendMessage(UWM_SELECT_CAMERA, 0, 1), kHubDone);
    EXPECT_TRUE(WaitUntil([&] { return !hub->CurrentView()->PictureOfSlot(1).isNull(); }));
}

TEST_F(AddCamWizardTest, SharingOffHidesUsedDevicesAndTheUsedListNamesTheirCameras) {
    StartWith(1, 2);
    CAddCamWizard* w = Open();
    ASSERT_NE(w, nullptr);
    auto* combo = FindControl<QComboBox>(w, CAddCamDevicePage::kDeviceCombo);
    auto* share = FindControl<QCheckBox>(w, CAddCamDevicePage::kShareCheck);
    auto* used = FindControl<QTreeWidget>(w, CAddCamDevicePage::kUsedList);
    ASSERT_TRUE(combo && share && used);
    EXPECT_TRUE(share->isChecked());
    EXPECT_EQ(combo->count(), 2);
    ASSERT_EQ(used->topLevelItemCount(), 1);
    EXPECT_EQ(used->topLevelItem(0)->text(0), "Test Pattern 1 is used by cam1");
    share->click();
    ASSERT_EQ(combo->count(), 1);
    // With the used device hidden, row 0 of the combo is device index 1, so a row no longer equals
    // the device index.
    EXPECT_EQ(combo->itemText(0), "Test Pattern 2");
}

// The welcome dialog's step-by-step button reaches the wizard; Finish closes the welcome dialog.
TEST_F(AddCamWizardTest, TheWelcomeDialogOpensTheWizardAndClosesAfterFinish) {
    StartWith(1, 2);
    ASSERT_EQ(hub->SendMessage(UWM_WELCOME_WIZARD), kHubDone);
    QWidget* welcome = hub->findChild<QDialog*>(ControlObjectName(1001));
    ASSERT_NE(welcome, nullptr);
    Press(welcome, 2199);
    CAddCamWizard* w = Wizard();
    ASSERT_NE(w, nullptr);
    RunTo(w, 5);
    Press(w, CAddCamWizard::kNext);
    ASSERT_TRUE(WaitUntil([&] { return Wizard() == nullptr; }));
    // The welcome dialog is awaited on its own, as it need not close in the same turn of the event
    // loop as the wizard.
    EXPECT_TRUE(WaitUntil([&] { return hub->findChild<QDialog*>(ControlObjectName(1001)) == nullptr; }));
    EXPECT_EQ(hub->m_store.m_sysData.m_cameras.size(), 2u);
}

}  // namespace
