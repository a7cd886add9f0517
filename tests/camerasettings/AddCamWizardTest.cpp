/*
 * Drives the add-camera wizard from the choice of a device to Finish, with callbacks in place of a
 * hub and real captures. Open builds the wizard over the fixture's own state: captures are a set
 * of device numbers, hub messages are logged in order, and the settings dialog is a function that
 * answers at once or on request. ToSummary walks the steps by clicking the wizard's buttons, after
 * which a test looks at the store, the message log and the set. Flags such as failing must be set
 * before the step that reads them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "camerasettings/AddCamDevicePage.h"
#include "camerasettings/AddCamNamePage.h"
#include "camerasettings/AddCamPrefsPage.h"
#include "camerasettings/AddCamPreviewPage.h"
#include "camerasettings/AddCamSummaryPage.h"
#include "camerasettings/AddCamWizard.h"
#include "core/SysDataStore.h"
#include "ui/UiTestApp.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {
using Sent = std::tuple<uint32_t, uint64_t, int64_t>;

// The wizard against a scripted hub: three devices, captures that start unless told to fail.
class AddCamWizardAlone : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UiApp(); }
    void SetUp() override {
        ::setenv("KELVANE_AUTO_ANSWER", "yes", 1);
        // Table index and printed number differ by one: index 1 holds Desc 2, Cam 2 and path2,
        // which is what a test that chooses index 1 finds in the saved camera.
        for (int d = 0; d < 3; ++d) {
            devices[static_cast<size_t>(d)] = {"Desc " + std::to_string(d + 1),
                                               "Cam " + std::to_string(d + 1),
                                               "path" + std::to_string(d + 1)};
        }
        // One camera is already stored, so a camera the wizard adds lands at index 1.
        CCameraData cam;
        cam.m_strName = "cam1";
        cam.m_strType = "webcam";
        cam.m_strDeviceName = "Cam 1";
        store.m_sysData.m_cameras.push_back(cam);
    }
    void TearDown() override { ::unsetenv("KELVANE_AUTO_ANSWER"); }

    void Open() {
        // The three callbacks are, in order: is this device capturing, start it, and what is it
        // called. A start returns 1 and records the device, or returns 0 and records nothing while
        // failing is set.
        CAddCamWizard::Captures captures{
            [this](int d) { return running.count(d) > 0; },
            [this](int d) {
                if (failing) return 0;
                running.insert(d);
                return 1;
            },
            [this](int d) { return devices[static_cast<size_t>(d)].displayName; }};
        wizard = std::make_unique<CAddCamWizard>(
            [this](uint32_t m, uint64_t w, int64_t l) {
                sent.emplace_back(m, w, l);
                // A preview message with 1 as its last value ends that device's capture here.
                // Nothing else takes a device out of the set, so a test that finds one gone knows
                // this message was sent.
                if (m == UWM_WIZ_PREVIEW && l == 1) running.erase(static_cast<int>(w));
                return kHubDone;
            },
            store, devices, 3, std::move(captures),
            [this](const CCameraData& camera, int index, CAddCamWizard::CustomizeDone done) {
                customisedIndex = index;
                CCameraData edited = camera;
                edited.m_nSensitivity = 42;  // an edit of the settings dialog
                // Holding the dialog keeps done and the edited copy by value for later;
                // customiseOk is read when pendingDone runs, not when it is stored.
                if (holdDialog)
                    pendingDone = [done, edited, this] { done(customiseOk, edited); };
                else
                    done(customiseOk, edited);
            },
            nullptr);
    }
    void Press(int id) {
        QTest::mouseClick(FindControl<CSkinButtonBase>(wizard.get(), id), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Goes through steps 1 to 4 with device index 1 and the name Garden, and ends on step 5. With
    // customise set the last click also runs the customise callback, so holdDialog must be off or
    // the step check fails. That check ends only this helper, not the calling test.
    void ToSummary(bool customise) {
        auto* combo = FindControl<QComboBox>(wizard.get(), CAddCamDevicePage::kDeviceCombo);
        combo->setCurrentIndex(1);
        // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal
        // is sent by hand.
        emit combo->activated(1);
        Press(CAddCamWizard::kNext);
        Press(CAddCamWizard::kNext);
        FindControl<QLineEdit>(wizard.get(), CAddCamNamePage::kNameEdit)->setText("Garden");
        Press(CAddCamWizard::kNext);
        // Ids are the page's own: step 2 has a 1104 too.
        auto* page = FindControl<QWidget>(wizard.get(), CAddCamPrefsPage::kTemplateId);
        if (customise) FindControl<QRadioButton>(page, CAddCamPrefsPage::kCustomize)->click();
        Press(CAddCamWizard::kNext);
        ASSERT_EQ(wizard->Step(), 5);
    }
    std::string Summary() const {
        return FindControl<QPlainTextEdit>(wizard.get(), CAddCamSummaryPage::kSettings)
            ->toPlainText()
            .toStdString();
    }
    int Count(uint32_t message) const {
        int n = 0;
        for (const Sent& s : sent) n += std::get<0>(s) == message;
        return n;
    }

    CSysDataStore store{"/nonexistent/SysData.dat"};
    CaptureDeviceTable devices{};
    std::set<int> running;
    bool failing = false;
    bool customiseOk = true;
    bool holdDialog = false;  // the settings dialog stays open until pendingDone runs
    std::function<void()> pendingDone;
    int customisedIndex = -1;
    std::vector<Sent> sent;
    std::unique_ptr<CAddCamWizard> wizard;
};

// A Cancel in the settings dialog keeps the defaults: the dialog's edits do not reach the camera.
TEST_F(AddCamWizardAlone, CustomisingTakesTheDialogsEditsOnlyAfterItsOk) {
    struct Case {
        bool customise;
        bool ok;
        const char* summary;
        int sensitivity;
    };
    // 15 is the sensitivity of a camera that was not customised, 42 the callback's edit. In the
    // first case ok has no effect, because the dialog is not opened.
    const Case cases[] = {{false, true, "Default setting", 15},
                          {true, true, "customize the settings", 42},
                          {true, false, "use the default settings", 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        // Drops the camera the previous case added, so the new one is again at index 1 and the
        // size check of 2 holds.
        store.m_sysData.m_cameras.resize(1);
        customiseOk = c.ok;
        customisedIndex = -1;
        Open();
        ToSummary(c.customise);
        EXPECT_EQ(Summary(), c.summary);
        EXPECT_EQ(customisedIndex, c.customise ? 1 : -1) << "the index the new camera will take";
        Press(CAddCamWizard::kNext);
        EXPECT_EQ(wizard->result(), QDialog::Accepted);
        ASSERT_EQ(store.m_sysData.m_cameras.size(), 2u);
        EXPECT_EQ(store.m_sysData.m_cameras[1].m_nSensitivity, c.sensitivity);
        EXPECT_EQ(store.m_sysData.m_cameras[1].m_strName, "Garden");
    }
}

// The settings dialog runs without a nested loop: the wizard waits on step 4 until it ends.
TEST_F(AddCamWizardAlone, TheWizardWaitsForTheSettingsDialog) {
    holdDialog = true;
    Open();
    auto* combo = FindControl<QComboBox>(wizard.get(), CAddCamDevicePage::kDeviceCombo);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    Press(CAddCamWizard::kNext);
    Press(CAddCamWizard::kNext);
    Press(CAddCamWizard::kNext);
    auto* page = FindControl<QWidget>(wizard.get(), CAddCamPrefsPage::kTemplateId);
    FindControl<QRadioButton>(page, CAddCamPrefsPage::kCustomize)->click();
    Press(CAddCamWizard::kNext);
    ASSERT_TRUE(pendingDone);
    // Both buttons are pressed while the answer is pending. Neither may move the wizard, or the
    // late answer would arrive on the wrong step.
    Press(CAddCamWizard::kNext);
    Press(CAddCamWizard::kPrevious);
    EXPECT_EQ(wizard->Step(), 4);
    EXPECT_EQ(store.m_sysData.m_cameras.size(), 1u);
    pendingDone();
    EXPECT_EQ(wizard->Step(), 5);
    EXPECT_EQ(Summary(), "customize the settings");
    Press(CAddCamWizard::kNext);
    ASSERT_EQ(store.m_sysData.m_cameras.size(), 2u);
    EXPECT_EQ(store.m_sysData.m_cameras[1].m_nSensitivity, 42);
}

// Back from the summary and on again takes the current answers, and asks the dialog again.
TEST_F(AddCamWizardAlone, BackFromTheSummaryAndOnAgainTakesTheNewAnswers) {
    Open();
    ToSummary(true);
    Press(CAddCamWizard::kPrevious);
    EXPECT_EQ(FindControl<QWidget>(wizard.get(), CAddCamWizard::kNext)->property("text").toString(), "Next");
    Press(CAddCamWizard::kPrevious);
    FindControl<QLineEdit>(wizard.get(), CAddCamNamePage::kNameEdit)->setText("Shed");
    Press(CAddCamWizard::kNext);
    // The second answer is a Cancel. It changes the summary text but does not undo the 42 accepted
    // on the first pass.
    customiseOk = false;
    Press(CAddCamWizard::kNext);
    EXPECT_EQ(Summary(), "use the default settings");
    EXPECT_EQ(FindControl<QLineEdit>(wizard.get(), CAddCamSummaryPage::kName)->text(), "Shed");
    Press(CAddCamWizard::kNext);
    ASSERT_EQ(store.m_sysData.m_cameras.size(), 2u);
    EXPECT_EQ(store.m_sysData.m_cameras[1].m_strName, "Shed");
    EXPECT_EQ(store.m_sysData.m_cameras[1].m_nSensitivity, 42) << "the earlier customising stays";
}

// The previews run only while step 2 is shown; Finish selects the camera by its index.
TEST_F(AddCamWizardAlone, PreviewMessagesFollowTheSteps) {
    Open();
    ToSummary(false);
    // Whole messages are compared in order, so an extra, missing or swapped one fails. The log is
    // then emptied, which leaves the second comparison with what Finish alone sends.
    const std::vector<Sent> expected = {
        {UWM_WIZ_PREVIEW, 1, 0}, {UWM_WIZ_CAMERA_ADDED, 0, 1}, {UWM_WIZ_PREVIEW, 0, 0}};
    EXPECT_EQ(sent, expected);
    sent.clear();
    Press(CAddCamWizard::kNext);
    const std::vector<Sent> finish = {{UWM_CAMERAS_CHANGED, 0, 0}, {UWM_SELECT_CAMERA, 1, 1}};
    EXPECT_EQ(sent, finish);
    const CCameraData& cam = store.m_sysData.m_cameras[1];
    EXPECT_EQ(cam.m_strDevicePath, "path2");
    EXPECT_EQ(cam.m_strDeviceDesc, "Desc 2");
    EXPECT_EQ(running, (std::set<int>{1})) << "the new camera's capture goes on";
}

// A capture that cannot start: no preview, the wizard still finishes, nothing is selected.
TEST_F(AddCamWizardAlone, ACaptureThatFailsStillLetsTheWizardFinish) {
    // A start now returns 0. The camera is still stored, but neither the added nor the select
    // message goes out.
    failing = true;
    Open();
    ToSummary(false);
    EXPECT_EQ(Count(UWM_WIZ_CAMERA_ADDED), 0);
    EXPECT_TRUE(wizard->StartedCaptures().empty());
    Press(CAddCamWizard::kNext);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(store.m_sysData.m_cameras.size(), 2u);
    EXPECT_EQ(Count(UWM_SELECT_CAMERA), 0);
}

// Finish stops the captures started for devices that were chosen and given up.
TEST_F(AddCamWizardAlone, FinishStopsTheCapturesOfDevicesGivenUp) {
    Open();
    auto* combo = FindControl<QComboBox>(wizard.get(), CAddCamDevicePage::kDeviceCombo);
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    Press(CAddCamWizard::kNext);
    // Going back leaves capture 2 running. Finish ends it, not the change of device, which is why
    // both 1 and 2 are expected at the summary.
    Press(CAddCamWizard::kPrevious);
    ToSummary(false);
    ASSERT_EQ(running, (std::set<int>{1, 2}));
    Press(CAddCamWizard::kNext);
    EXPECT_EQ(running, (std::set<int>{1}));
    EXPECT_EQ(store.m_sysData.m_cameras[1].m_nDeviceIndex, 1);
}

// QDialog by default lets Enter press a default button, which could move or end the wizard. Both
// Enter keys are tried, one on the wizard itself and one in the name box, and step 1 must stay.
TEST_F(AddCamWizardAlone, EnterNeverEndsTheWizard) {
    Open();
    wizard->show();
    QTest::keyClick(wizard.get(), Qt::Key_Return);
    QTest::keyClick(FindControl<QLineEdit>(wizard.get(), CAddCamNamePage::kNameEdit), Qt::Key_Enter);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->Step(), 1);
}

}  // namespace
