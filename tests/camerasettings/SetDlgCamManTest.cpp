/*
 * Drives the camera manager dialog through its buttons while a lambda plays the hub, recording
 * each message and choosing its return value. Open fills the store first and then builds the
 * dialog on it; the tests select rows, press buttons and compare the list, the recorded messages
 * and the store. A move reorders just the rows until Close writes the order to the store, so a row
 * number and a camera's place in the store can differ.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "camerasettings/SetDlgCamMan.h"
#include "core/SysDataStore.h"
#include "ui/UiTestApp.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {
using Sent = std::tuple<uint32_t, uint64_t, int64_t>;

// The manager against a scripted hub: `answer` decides what each message returns.
class CamManAlone : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UiApp(); }
    // Appends to whatever the store already holds, so a test that opens twice must clear the
    // cameras in between. The assignment below then replaces the earlier dialog.
    void Open(int cameras) {
        for (int i = 1; i <= cameras; ++i) {
            CCameraData cam;
            cam.m_strName = "cam" + std::to_string(i);
            cam.m_strType = "webcam";
            store.m_sysData.m_cameras.push_back(cam);
        }
        dlg = std::make_unique<CSetDlgCamMan>(
            [this](uint32_t m, uint64_t w, int64_t l) {
                sent.emplace_back(m, w, l);
                // With no answer set, the hub returns kHubDone to each message, so a test scripts
                // only the refusals and side effects it needs.
                return answer ? answer(m) : kHubDone;
            },
            store, [] { return std::array<int, CSetDlgCamMan::kSlots>{}; }, nullptr);
        // Anything sent while the dialog was built is dropped, so sent holds just what the test's
        // own presses cause.
        sent.clear();
    }
    void Press(int id) {
        QTest::mouseClick(FindControl<CSkinButtonBase>(dlg.get(), id), Qt::LeftButton);
        QApplication::processEvents();
    }
    // A negative row only clears the selection, which is how the tests get a dialog with nothing
    // selected.
    void Select(int row) {
        dlg->List()->clearSelection();
        if (row >= 0) dlg->List()->topLevelItem(row)->setSelected(true);
    }
    int SelectedRow() const {
        auto items = dlg->List()->selectedItems();
        return items.isEmpty() ? -1 : dlg->List()->indexOfTopLevelItem(items.front());
    }
    std::string Name(int row) const { return dlg->List()->topLevelItem(row)->text(1).toStdString(); }

    CSysDataStore store{"/nonexistent/SysData.dat"};
    std::vector<Sent> sent;
    std::function<int64_t(uint32_t)> answer;
    // Declared last and so destroyed first, while the store and the members its hub lambda uses
    // still exist.
    std::unique_ptr<CSetDlgCamMan> dlg;
};

// Edit names the row's camera by its index in the camera list (wParam 1), also after moves.
TEST_F(CamManAlone, EditSendsTheRowsCameraIndexAndRefillsOnlyWhenTheHubShowedTheDialog) {
    Open(3);
    Select(0);
    Press(CSetDlgCamMan::kDown);                         // rows: cam2 cam1 cam3
    store.m_sysData.m_cameras[0].m_strName = "renamed";  // as the settings dialog would
    answer = [](uint32_t m) { return m == UWM_CAMERA_BASIC_SETTING ? kHubRefused : kHubDone; };
    sent.clear();
    Select(1);
    Press(CSetDlgCamMan::kEdit);
    // cam1 stands in row 1 but is still m_cameras[0], because the move is pending. A refusal also
    // means that no UWM_CAMERAS_CHANGED follows.
    EXPECT_EQ(sent, (std::vector<Sent>{{UWM_CAMERA_BASIC_SETTING, 1, 0}}));
    EXPECT_EQ(Name(1), "cam1") << "a refused edit leaves the list";
    EXPECT_EQ(SelectedRow(), 1);

    // Back to kHubDone for each message: the same press now sends the second message and the
    // refill picks up the new name.
    answer = {};
    sent.clear();
    Press(CSetDlgCamMan::kEdit);
    EXPECT_EQ(sent, (std::vector<Sent>{{UWM_CAMERA_BASIC_SETTING, 1, 0}, {UWM_CAMERAS_CHANGED, 0, 0}}));
    EXPECT_EQ(Name(0), "cam2") << "the refill keeps the pending order";
    EXPECT_EQ(Name(1), "renamed");
    EXPECT_EQ(SelectedRow(), 1);

    sent.clear();
    Select(-1);
    Press(CSetDlgCamMan::kEdit);
    EXPECT_TRUE(sent.empty());
}

// After the wizard added a camera the row selected before is selected again, or, with none selected,
// the new camera's row (the last); the pending order is kept and Close applies it with the addition.
TEST_F(CamManAlone, AddReselectsThePreviousRowAndKeepsPendingMoves) {
    const struct {
        bool selectBefore;
        // Row 1 is cam1, moved there by Down; row 2 is the new camera, which the refill puts after
        // the two rows in pending order.
        int selectedAfter;
    } rows[] = {{true, 1}, {false, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.selectBefore);
        // Without this the second round would start with the three cameras that Close left behind.
        store.m_sysData.m_cameras.clear();
        Open(2);
        Select(0);
        Press(CSetDlgCamMan::kDown);  // rows: cam2 cam1, the second selected
        if (!row.selectBefore) Select(-1);
        answer = [this](uint32_t m) {
            if (m != UWM_ADD_CAMERA) return kHubDone;
            CCameraData cam;
            cam.m_strName = "new";
            store.m_sysData.m_cameras.push_back(cam);
            // The hub refreshes the dialog from inside its own answer, so the list is refilled
            // while the Add press is still being handled.
            dlg->RefreshAndSelect();
            return kHubDone;
        };
        Press(CSetDlgCamMan::kAdd);
        ASSERT_EQ(dlg->List()->topLevelItemCount(), 3);
        EXPECT_EQ(Name(0), "cam2");
        EXPECT_EQ(Name(2), "new");
        EXPECT_EQ(SelectedRow(), row.selectedAfter);
        Press(CSetDlgCamMan::kClose);
        ASSERT_EQ(store.m_sysData.m_cameras.size(), 3u);
        EXPECT_EQ(store.m_sysData.m_cameras[0].m_strName, "cam2");
        EXPECT_EQ(store.m_sysData.m_cameras[2].m_strName, "new");
        answer = {};
    }
}

TEST_F(CamManAlone, ACancelledAddChangesNothing) {
    Open(2);
    Select(1);
    answer = [](uint32_t m) { return m == UWM_ADD_CAMERA ? kHubRefused : kHubDone; };
    Press(CSetDlgCamMan::kAdd);
    // One message only: a refused add must not be announced with UWM_CAMERAS_CHANGED.
    EXPECT_EQ(sent, (std::vector<Sent>{{UWM_ADD_CAMERA, 0, 0}}));
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 2);
    EXPECT_EQ(SelectedRow(), 1);
}

}  // namespace
