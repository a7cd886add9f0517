/*
 * Drives a real hub window through its chooser, welcome and cover dialogs by posting hub messages
 * and clicking controls, then checks the hub's state, the recorded message boxes and the settings
 * file. Each test first writes its settings and device count with Configure, then creates the hub,
 * because start-up reads both. Most tests start the hub without its event loop, so anything that
 * happens later is awaited with WaitUntil. Two tests call Run instead, to cover behaviour that
 * depends on the loop or on how it ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "apps/ProgramRun.h"
#include "core/SysDataStore.h"
#include "hub/HubExit.h"
#include "hub/MainDlg.h"
#include "platform/app/MessageBox.h"
#include "tests/kit/MessageBoxes.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestPatternCamera.h"
#include "tests/kit/WaitUntil.h"
#include "ui/dialogs/CoverWnd.h"
#include "ui/dialogs/SelectViewDlg.h"
#include "ui/dialogs/WelcomeDlg.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/views/ViewBase.h"

namespace fs = std::filesystem;

namespace {
const char* kBoxTitle = "Quarvel Lookwright Message";

// A hub in a staged program folder of its own whose message boxes are recorded and answered OK.
class HubDialogs : public ::testing::Test {
protected:
    // The environment and the message box recorder are in place before any test creates a hub, so
    // start-up already works in the staged folder. Clearing the camera variable keeps a device
    // count from the surrounding environment out of the test.
    void SetUp() override {
        dir = temp.Path();
        StageProgramFolder(dir);
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        unsetenv("KELVANE_TEST_CAMERAS");
        RecordMessageBoxes(boxes);
    }
    // The order matters: the hub exits and is destroyed while boxes are still recorded, so a
    // question asked on exit gets its OK instead of waiting for a user. Pending events are handled
    // next, and only then is the presenter removed. The hub is null if a test stopped before
    // creating one.
    void TearDown() override {
        if (hub) hub->ExitApp();
        hub.reset();
        QApplication::processEvents();
        SetMessageBoxPresenter(nullptr);
        unsetenv("KELVANE_TEST_CAMERAS");
    }

    // The settings file: `cameras` configured test-pattern cameras (as many test devices present as
    // `devices`), the welcome option as given. `edit` may change the cameras before saving.
    void Configure(int cameras, int devices, int welcomeAtStart,
                   const std::function<void(std::vector<CCameraData>&)>& edit = {}) {
        // The device count is independent of the configured list: Configure(0, 2, 0) gives two
        // attached devices and no camera in the settings.
        setenv("KELVANE_TEST_CAMERAS", std::to_string(devices).c_str(), 1);
        CSysDataStore store((dir / "SysData.dat").string());
        for (int i = 1; i <= cameras; ++i) {
            CCameraData cam = TestPatternCamera(i);
            store.m_sysData.m_cameras.push_back(cam);
        }
        // Runs after the list is filled, so an edit may index any camera below `cameras`, and
        // before the save, so its changes reach the file the hub loads.
        if (edit) edit(store.m_sysData.m_cameras);
        store.m_sysData.m_general.m_bWelcomeAtStart = welcomeAtStart;
        ASSERT_TRUE(store.SaveOrLoad(true));
    }

    // Performs start-up only and returns without entering the hub's loop. Tests that must observe
    // start-up itself, or use Run, create the hub on their own instead.
    void Start() {
        hub = std::make_unique<CMainDlg>();
        ASSERT_TRUE(hub->OnInitDialog()) << hub->LastMessage();
    }

    // Finds the first visible dialog of type T among the hub's descendants, or null. Testing
    // visibility matters because a closed dialog stays a child until it is deleted.
    template <class T>
    T* Open() {
        for (T* dialog : hub->findChildren<T*>())
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }
    static CSkinImageHandButton* Button(QWidget* dialog, int id) {
        return FindControl<CSkinImageHandButton>(dialog, id);
    }
    // Refers to the hub's live list, so each call sees the current cameras; it needs a hub to
    // exist.
    const std::vector<CCameraData>& Cameras() const { return hub->m_store.m_sysData.m_cameras; }

    // Declared before the hub and so destroyed after it: the folder object outlives everything
    // that works in it.
    TempFolder temp{"kv-dialogs"};
    fs::path dir;
    std::unique_ptr<CMainDlg> hub;
    std::vector<std::string> boxes;
};

TEST_F(HubDialogs, ChooserSwitchesOnEveryClickAndStaysOpenOnTop) {
    Configure(1, 1, 0);
    Start();
    hub->show();
    ASSERT_EQ(hub->SendMessage(UWM_SELECT_VIEW), kHubDone);
    // A QPointer turns null when the dialog is deleted, so later checks can ask whether it is gone
    // without touching a dead object.
    QPointer<CSelectViewDlg> chooser = Open<CSelectViewDlg>();
    ASSERT_TRUE(chooser);
    EXPECT_NE(chooser->windowModality(), Qt::NonModal);

    // Each button id is paired with the layout key expected after its click; 2205, for example,
    // must lead to "3h".
    const std::pair<int, const char*> clicks[] = {{2205, "3h"}, {2208, "mult800-4"}, {2211, "stmini"}};
    for (const auto& [id, key] : clicks) {
        SCOPED_TRACE(key);
        QTest::mouseClick(Button(chooser, id), Qt::LeftButton);
        EXPECT_EQ(hub->LayoutKey(), key);
        ASSERT_NE(hub->CurrentView(), nullptr);
        EXPECT_TRUE(chooser->isVisible());
        // Activation comes back through window events, so it is awaited rather than read straight
        // after the click.
        EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == chooser; }))
            << "the chooser is back on top of the rebuilt main window";
    }
    EXPECT_TRUE(boxes.empty());

    // Runs only where a dimension falls short: 1280 x 720 enters because 720 is below 768, while
    // 1024 x 768 skips it.
    if (!(QApplication::primaryScreen()->size().width() >= 1024 &&
          QApplication::primaryScreen()->size().height() >= 768)) {
        // A layout the screen is too small for is refused by the hub; the chooser stays.
        QTest::mouseClick(Button(chooser, 2201), Qt::LeftButton);
        EXPECT_EQ(boxes,
                  std::vector<std::string>{std::string(kBoxTitle) +
                                           ": The resolution of the screen should be 1024*768 or better."});
        EXPECT_EQ(hub->LayoutKey(), "stmini");
        EXPECT_TRUE(chooser->isVisible());
    }

    QTest::mouseClick(Button(chooser, CSelectViewDlg::kCloseId), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return chooser.isNull(); }));
    EXPECT_EQ(hub->LayoutKey(), "stmini");
}

// Inside the running loop, as a user clicks: switching layouts rebuilds the window, and nothing
// but Exit ends the loop.
TEST_F(HubDialogs, LayoutsChosenInTheRunningProgramNeverEndIt) {
    Configure(1, 1, 0);
    // Start is not used here because Run below does the start-up itself before it enters the loop.
    hub = std::make_unique<CMainDlg>();
    std::vector<std::string> seen;
    bool chooserStayed = true, exitAsked = false;
    // Fires once the loop is running. The lambda uses the test's locals by reference, which is
    // sound because Run does not return until the loop has ended.
    QTimer::singleShot(200, hub.get(), [&] {
        hub->SendMessage(UWM_SELECT_VIEW);
        QPointer<CSelectViewDlg> chooser = Open<CSelectViewDlg>();
        // Without a chooser no exit is requested here, so the 30-second timer ends the loop and
        // exitAsked stays false, which fails the test.
        if (!chooser) return;
        for (int id : {2205, 2208, 2211}) {
            QTest::mouseClick(Button(chooser, id), Qt::LeftButton);
            // The rebuilt window may bring the chooser back a few events later on a busy machine.
            chooserStayed &= WaitUntil([&] { return !chooser.isNull() && chooser->isVisible(); },
                                       std::chrono::seconds(10));
            seen.push_back(hub->LayoutKey());
            if (chooser.isNull()) break;
        }
        // Exit only once every switch has run inside the loop.
        QTimer::singleShot(0, hub.get(), [&] {
            exitAsked = true;
            hub->ExitApp();
        });
    });
    QTimer::singleShot(30000, hub.get(), [&] { hub->ExitApp(); });  // a loop left running ends the test
    hub->Run();
    EXPECT_TRUE(exitAsked) << "the loop ended before Exit";
    EXPECT_EQ(seen, (std::vector<std::string>{"3h", "mult800-4", "stmini"}));
    EXPECT_TRUE(chooserStayed);
    // A second store reads the file back, so these checks see what the exit wrote and not the
    // hub's memory.
    CSysDataStore saved((dir / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_nViewMode, LayoutForKey("stmini").viewNumber);
    EXPECT_EQ(saved.m_sysData.m_cameras.size(), 1u);
}

TEST_F(HubDialogs, FirstStartWithoutCamerasWelcomesAndAddsEveryAttachedCamera) {
    Configure(0, 2, 0);  // the empty list opens the welcome dialog whatever the option says
    Start();
    EXPECT_TRUE(Cameras().empty()) << "start-up adds no camera to an empty list";
    // The dialog may open only after start-up has returned, so its appearance is awaited.
    ASSERT_TRUE(WaitUntil([&] { return Open<CWelcomeDlg>() != nullptr; }));
    QPointer<CWelcomeDlg> welcome = Open<CWelcomeDlg>();
    EXPECT_FALSE(hub->IsTimerSet(IDT_WELCOME));

    QTest::mouseClick(Button(welcome, CWelcomeDlg::kAddAllCameras), Qt::LeftButton);
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kBoxTitle) +
                                              ": The 2 new cameras have been added to the camera manager."});
    ASSERT_EQ(Cameras().size(), 2u);
    // Cameras fill the slots in order: camera 0 goes to slot 0 and camera 1 to slot 1, which
    // leaves slot 2 at -1, meaning empty.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Cameras()[i].m_strStatus, "Available");
        EXPECT_EQ(Cameras()[i].m_strName, "Test Pattern " + std::to_string(i + 1));
        EXPECT_EQ(hub->State().slotCamera[i], i);
    }
    EXPECT_EQ(hub->State().slotCamera[2], -1);
    EXPECT_EQ(hub->State().availableCameras, 2);
    EXPECT_TRUE(WaitUntil([&] { return welcome.isNull(); })) << "the welcome dialog closed";
    EXPECT_EQ(hub->m_store.m_sysData.m_general.m_bWelcomeAtStart, 0);

    // Both cameras are live in a layout that shows them side by side.
    ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, 6), kHubDone);
    ASSERT_TRUE(WaitUntil([&] {
        return !hub->CurrentView()->PictureOfSlot(0).isNull() &&
               !hub->CurrentView()->PictureOfSlot(1).isNull();
    }));

    // Nothing is left to add; the devices keep delivering.
    boxes.clear();
    EXPECT_EQ(hub->SendMessage(UWM_ADD_ALL_CAMERAS), kHubDone);
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kBoxTitle) +
                                              ": The 0 new cameras have been added to the camera manager."});
    EXPECT_EQ(Cameras().size(), 2u);
    EXPECT_EQ(hub->State().slotCamera[0], 0);
    EXPECT_EQ(hub->State().slotCamera[1], 1);
    // An image's cache key changes with its content, so a different key shows that a new picture
    // arrived without comparing pixels.
    const qint64 before = hub->CurrentView()->PictureOfSlot(1).cacheKey();
    EXPECT_TRUE(WaitUntil([&] { return hub->CurrentView()->PictureOfSlot(1).cacheKey() != before; }));
}

TEST_F(HubDialogs, ClosingTheWelcomeDialogKeepsItsChoiceUntilTheSettingsAreSaved) {
    Configure(1, 1, 1);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Open<CWelcomeDlg>() != nullptr; }));
    QPointer<CWelcomeDlg> welcome = Open<CWelcomeDlg>();
    EXPECT_TRUE(Button(welcome, CWelcomeDlg::kStartAlerts)->isVisible());

    // The close key does nothing while the welcome dialog is open.
    hub->close();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(welcome->isVisible());

    auto* check = FindControl<QCheckBox>(welcome, CWelcomeDlg::kShowAtStartup);
    ASSERT_TRUE(check->isChecked());
    // Clicks near the left edge, on the box itself, since a check box ignores clicks beyond its
    // indicator and label, where the centre of a wide one may lie.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, 10));
    QTest::mouseClick(Button(welcome, CWelcomeDlg::kClose), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return welcome.isNull(); }));
    EXPECT_EQ(hub->m_store.m_sysData.m_general.m_bWelcomeAtStart, 0);
    // Memory and file differ at this point: the hub already holds 0 while the file still holds the
    // 1 written by Configure.
    CSysDataStore saved((dir / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_general.m_bWelcomeAtStart, 1) << "nothing is written before the exit";

    hub->close();  // now it is the exit
    EXPECT_EQ(boxes, std::vector<std::string>{"kelvane: Would you exit Quarvel Pendravel 10.1 ?"});
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_general.m_bWelcomeAtStart, 0);
}

TEST_F(HubDialogs, WelcomeStepsReachTheHub) {
    Configure(2, 2, 1, [](std::vector<CCameraData>& cams) {
        // All alert kinds are cleared first, so the one flag set afterwards decides the result:
        // slot 0 stays 0 and slot 1 becomes 1.
        for (auto& cam : cams) cam.m_bMotionAlerts = cam.m_bPeriodAlerts = cam.m_bSchedulerAlerts = 0;
        cams[1].m_bPeriodAlerts = 1;  // only the second camera has a service to start
    });
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Open<CWelcomeDlg>() != nullptr; }));
    QTest::mouseClick(Button(Open<CWelcomeDlg>(), CWelcomeDlg::kStartAlerts), Qt::LeftButton);
    EXPECT_EQ(hub->State().slotAlertOn[0], 0);
    EXPECT_EQ(hub->State().slotAlertOn[1], 1);
    EXPECT_TRUE(WaitUntil([&] { return hub->findChildren<CWelcomeDlg*>().isEmpty(); }));

    // The view-mode step opens the chooser and leaves the layout to it.
    ASSERT_EQ(hub->SendMessage(UWM_WELCOME_WIZARD), kHubDone);
    QPointer<CWelcomeDlg> welcome = Open<CWelcomeDlg>();
    ASSERT_TRUE(welcome);
    QTest::mouseClick(Button(welcome, CWelcomeDlg::kSelectView), Qt::LeftButton);
    EXPECT_NE(Open<CSelectViewDlg>(), nullptr);
    EXPECT_EQ(hub->LayoutKey(), "st");
    EXPECT_TRUE(WaitUntil([&] { return welcome.isNull(); }));

    // A second welcome request replaces the one still open.
    hub->SendMessage(UWM_WELCOME_WIZARD);
    QPointer<CWelcomeDlg> first = Open<CWelcomeDlg>();
    hub->SendMessage(UWM_WELCOME_WIZARD);
    EXPECT_TRUE(WaitUntil([&] { return first.isNull(); }));
    // Counts hidden dialogs too, so the replaced one must have been deleted and not merely hidden.
    EXPECT_EQ(hub->findChildren<CWelcomeDlg*>().size(), 1);
}

// Watches the cover window's appearance and what start-up had done by then.
class CoverWatch : public QObject {
public:
    // The callback is copied into the member, because the lambda passed in is a temporary that is
    // gone once the constructor returns.
    explicit CoverWatch(const std::function<void()>& onShow) : m_onShow(onShow) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<CCoverWnd*>(watched)) m_onShow();
        // Returning false lets the event continue to its receiver, so watching does not alter
        // start-up.
        return false;
    }

private:
    std::function<void()> m_onShow;
};

TEST_F(HubDialogs, CoverWindowShowsWhileStartingAndIsGoneAfter) {
    Configure(1, 1, 0);
    hub = std::make_unique<CMainDlg>();
    int shown = 0, devicesAtShow = 0;
    bool viewAtShow = true;
    CoverWatch watch([&] {
        ++shown;
        devicesAtShow = hub->DeviceCount();
        viewAtShow = hub->CurrentView() != nullptr;
    });
    // A filter on the application object sees the events of every widget, which is needed because
    // the cover window does not exist yet.
    qApp->installEventFilter(&watch);
    // The result is kept and asserted only after the filter is removed, since a failed ASSERT
    // leaves the test at once.
    const bool started = hub->OnInitDialog();
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(started);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(devicesAtShow, -1) << "shown before the devices are enumerated";
    EXPECT_FALSE(viewAtShow);
    EXPECT_EQ(hub->DeviceCount(), 1);
    // Top-level widgets include hidden ones, so this proves that the cover was destroyed, not just
    // hidden.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<CCoverWnd*>(w), nullptr);
}

TEST_F(HubDialogs, AnExitAskedForWhileTheCoverShowsRunsOnceStartUpIsComplete) {
    Configure(1, 1, 0);
    hub = std::make_unique<CMainDlg>();
    // The request arrives in the middle of start-up, inside the cover's show event. The hub must
    // hold it until start-up is complete, as the StartedUp check below confirms.
    CoverWatch watch([&] { hub->ExitApp(); });  // as a signal handled while the cover is drawn
    qApp->installEventFilter(&watch);
    QTimer::singleShot(30000, hub.get(), [&] { hub->ExitApp(); });  // a loop left running ends the test
    const int result = hub->Run();
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(result, QDialog::Accepted) << "the run ends without entering its loop";
    EXPECT_TRUE(HubExit::StartedUp(*hub));
    EXPECT_FALSE(hub->IsViewTimerRunning());
    EXPECT_EQ(hub->CurrentView(), nullptr);
    EXPECT_TRUE(fs::exists(dir / "SysData.dat"));
    EXPECT_FALSE(hub->isVisible());
}
}  // namespace
