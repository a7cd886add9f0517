// The split and multi views with the real hub: what only the two together show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "apps/ProgramRun.h"
#include "core/SysDataStore.h"
#include "hub/MainDlg.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestPatternCamera.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageButton.h"
#include "ui/views/PaneView.h"

namespace fs = std::filesystem;

namespace {
// Each test gets a real hub in a temporary program folder. The environment and SysData.dat have to
// be in place before the hub is created, because it starts from them.
class PaneViewHub : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        StageProgramFolder(dir);
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
        // Two test-pattern cameras.
        setenv("KELVANE_TEST_CAMERAS", "2", 1);
        CSysDataStore store((dir / "SysData.dat").string());
        for (int i = 1; i <= 2; ++i) {
            CCameraData cam = TestPatternCamera(i);
            store.m_sysData.m_cameras.push_back(cam);
        }
        // Keeps the welcome dialog from opening at the start, so the tests begin on the plain hub.
        store.m_sysData.m_general.m_bWelcomeAtStart = 0;
        ASSERT_TRUE(store.SaveOrLoad(true));
        hub = std::make_unique<CMainDlg>();
        ASSERT_TRUE(hub->OnInitDialog()) << hub->LastMessage();
    }
    // The hub is null when SetUp failed early. Events still queued after it has gone are processed
    // while the folder exists.
    void TearDown() override {
        if (hub) hub->ExitApp();
        hub.reset();
        QApplication::processEvents();
        unsetenv("KELVANE_TEST_CAMERAS");
    }

    // Gives null both when the hub refuses the switch and when the new view is not a pane view.
    // Callers fetch the pointer again after each switch, as the view may be another object.
    CPaneView* SwitchTo(int viewNumber) {
        if (hub->SendMessage(UWM_SET_VIEW_MODE, 1, viewNumber) != kHubDone) return nullptr;
        return dynamic_cast<CPaneView*>(hub->CurrentView());
    }

    // Declared before `hub`, so it is destroyed after it and the folder outlasts the program that
    // uses it.
    TempFolder temp{"kv-paneview"};
    fs::path dir;
    std::unique_ptr<CMainDlg> hub;
};

TEST_F(PaneViewHub, DelayedSnapshotCountsDownInItsPaneThenGivesTheButtonBack) {
    CPaneView* view = SwitchTo(4);  // "4v": panes show slots 0 and 1
    ASSERT_NE(view, nullptr);
    // With two cameras in four panes, the panes left over hold -1.
    ASSERT_EQ(view->PaneSlots(), (std::vector<int>{0, 1, -1, -1}));
    auto* snap = FindControl<CSkinImageButton>(view, view->PaneButtonId(1, CPaneView::kSnapshot));
    // isVisibleTo asks whether the button would show if the view did, so the check also works when
    // the window itself is not on screen.
    ASSERT_TRUE(snap && snap->isVisibleTo(view));

    ASSERT_EQ(hub->SendMessage(UWM_DELAY_SNAPSHOT_5S, 0, 1), kHubDone);
    EXPECT_FALSE(snap->isVisibleTo(view));
    // The ticks are sent by hand, so the test need not wait five seconds. Four of them show 04
    // down to 01; the fifth, below, ends the delay, clears the text and brings the button back.
    for (const char* left : {"04", "03", "02", "01"}) {
        hub->SendMessage(UWM_COUNTDOWN_TICK);
        EXPECT_EQ(view->TextAt({128, 256}), left);
        EXPECT_FALSE(snap->isVisibleTo(view));
    }
    hub->SendMessage(UWM_COUNTDOWN_TICK);
    EXPECT_EQ(hub->State().delayPending[HubSlotState::kDelaySnapshot][1], 0);
    EXPECT_TRUE(snap->isVisibleTo(view));
    EXPECT_EQ(view->TextAt({128, 256}), "");
    // Pane 0's snapshot was never touched.
    EXPECT_TRUE(FindControl<QWidget>(view, view->PaneButtonId(0, CPaneView::kSnapshot))->isVisibleTo(view));
}

TEST_F(PaneViewHub, SwitchingToASixteenCameraGridStopsTheTour) {
    CPaneView* view = SwitchTo(6);
    ASSERT_NE(view, nullptr);
    // The tour has to be running first, or the final check for 0 would pass without proving
    // anything.
    QTest::mouseClick(FindControl<QWidget>(view, 1948), Qt::LeftButton);
    ASSERT_EQ(hub->State().cycling, 1);
    // Another grid with a tour keeps it running.
    view = SwitchTo(7);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(hub->State().cycling, 1);
    EXPECT_TRUE(FindControl<QWidget>(view, 1949)->isVisibleTo(view));
    view = SwitchTo(8);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(hub->State().cycling, 0);
}

TEST_F(PaneViewHub, LiveFramesPaintIntoTheSplitAndMultiPanes) {
    for (int n : {3, 6}) {
        SCOPED_TRACE(n);
        CPaneView* view = SwitchTo(n);
        ASSERT_NE(view, nullptr);
        // Frames arrive on their own time, so the grab waits until both slots have a picture; an
        // earlier one could catch black panes.
        ASSERT_TRUE(
            WaitUntil([&] { return !view->PictureOfSlot(0).isNull() && !view->PictureOfSlot(1).isNull(); }));
        const QImage shot = view->grab().toImage();
        for (int pane : {0, 1}) {
            const QRect r = view->PaneRect(pane);
            // Counts the sampled points that are not black, taking every eighth pixel both ways. A
            // pane of 320 by 240 would give 40 by 30, or 1200 points, so asking for more than 20
            // tolerates a dark picture but not an empty pane. QRect's bottom and right are
            // inclusive, hence the <=.
            int lit = 0;
            for (int y = r.top(); y <= r.bottom(); y += 8)
                for (int x = r.left(); x <= r.right(); x += 8)
                    lit += shot.pixelColor(x, y) != QColor(Qt::black);
            EXPECT_GT(lit, 20) << "pane " << pane << " shows its camera";
        }
    }
}
}  // namespace
