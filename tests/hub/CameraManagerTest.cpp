#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "camerasettings/SetDlgCamMan.h"
#include "peers/FfProbe.h"
#include "tests/kit/ScriptedDisk.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {
namespace fs = std::filesystem;

class CameraManager : public HubFixture {
protected:
    // Starts a hub with `n` cameras and opens the manager.
    CSetDlgCamMan* Open(int n, const std::function<void(CCameraData&)>& edit = {}) {
        ConfigureTestCameras(n, edit);
        Start();
        EXPECT_EQ(hub->SendMessage(UWM_CAMERA_MANAGER), 0);  // returns while the dialog is open
        return Manager();
    }
    CSetDlgCamMan* Manager() const { return hub->findChild<CSetDlgCamMan*>(); }
    void Press(QWidget* dialog, int id) {
        auto* button = FindControl<CSkinButtonBase>(dialog, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    static void Select(CSetDlgCamMan* dlg, int row) {
        dlg->List()->clearSelection();
        if (row >= 0) dlg->List()->topLevelItem(row)->setSelected(true);
    }
    static std::string Cell(CSetDlgCamMan* dlg, int row, int column) {
        return dlg->List()->topLevelItem(row)->text(column).toStdString();
    }
    std::vector<std::string> CameraNames() const {
        std::vector<std::string> names;
        for (const auto& c : hub->m_store.m_sysData.m_cameras) names.push_back(c.m_strName);
        return names;
    }
    // The names the hub's display slots show, in slot order.
    std::vector<std::string> SlotNames() const {
        std::vector<std::string> names;
        const auto& cams = hub->m_store.m_sysData.m_cameras;
        for (int s = 0; s < kSlotCount; ++s) {
            const int c = hub->State().slotCamera[s];
            if (c >= 0 && c < static_cast<int>(cams.size()))
                names.push_back(cams[static_cast<size_t>(c)].m_strName);
        }
        return names;
    }
};

TEST_F(CameraManager, ListsEveryCameraWithItsTexts) {
    auto* dlg = Open(3, [](CCameraData& c) {
        c.m_strDeviceDesc = "desc " + c.m_strName;
        c.m_strAddedTime = "2026-01-02 03:04";
        if (c.m_strName == "cam2") {
            c.m_strType = "ipcamera";
            c.m_strUrl = "192.168.1.20";
        }
        if (c.m_strName == "cam3") c.m_bEnabled = 0;
    });
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Camera Manager");
    QTreeWidget* list = FindControl<QTreeWidget>(dlg, CSetDlgCamMan::kList);
    ASSERT_EQ(list, dlg->List());
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QStringList headers = {"No.",  "Camera Name", "Type",        "Detail Information",
                                 "View", "Status",      "Created Time"};
    for (int c = 0; c < headers.size(); ++c) EXPECT_EQ(list->headerItem()->text(c), headers[c]);
    struct Row {
        const char* number;
        const char* name;
        const char* type;
        const char* detail;
        const char* view;
    };
    const Row rows[] = {{"1", "cam1", "webcam", "desc cam1", "Yes"},
                        {"2", "cam2", "ipcamera", "192.168.1.20", "Yes"},
                        {"3", "cam3", "webcam", "desc cam3", "No"}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Cell(dlg, r, 0), rows[r].number);
        EXPECT_EQ(Cell(dlg, r, 1), rows[r].name);
        EXPECT_EQ(Cell(dlg, r, 2), rows[r].type);
        EXPECT_EQ(Cell(dlg, r, 3), rows[r].detail);
        EXPECT_EQ(Cell(dlg, r, 4), rows[r].view);
        EXPECT_EQ(Cell(dlg, r, 5), hub->m_store.m_sysData.m_cameras[static_cast<size_t>(r)].m_strStatus);
        EXPECT_EQ(Cell(dlg, r, 6), "2026-01-02 03:04");
    }
    for (int id : {CSetDlgCamMan::kAdd, CSetDlgCamMan::kEdit, CSetDlgCamMan::kDelete, CSetDlgCamMan::kClose,
                   CSetDlgCamMan::kUp, CSetDlgCamMan::kDown})
        EXPECT_NE(FindControl<CSkinButtonBase>(dlg, id), nullptr) << id;
}

TEST_F(CameraManager, DeletingTheSecondOfThreeRemovesExactlyItAndTheSlotsFollow) {
    auto* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(SlotNames(), (std::vector<std::string>{"cam1", "cam2", "cam3"}));
    Select(dlg, 1);
    Press(dlg, CSetDlgCamMan::kDelete);
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"cam1", "cam3"}));
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"cam1", "cam3"}));
    ASSERT_EQ(dlg->List()->topLevelItemCount(), 2);
    EXPECT_EQ(Cell(dlg, 1, 1), "cam3");
    EXPECT_EQ(Cell(dlg, 1, 0), "3");  // numbers stay until the list is filled again
    // Deleting the new second row after that must take cam3, not a camera the old table named.
    Select(dlg, 1);
    Press(dlg, CSetDlgCamMan::kDelete);
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"cam1"}));
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"cam1"}));
}

// The deleted camera's slot, and the later slots whose cameras move up, stop what they run
// before the slots are mapped again: no recording goes on with another camera's frames.
TEST_F(CameraManager, DeletingARecordingCameraStopsItsSlotAndTheSlotsThatMove) {
    auto* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    for (int s : {1, 2}) ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, s), kHubDone);
    ASSERT_EQ(hub->SendMessage(UWM_START_ALERT, 0, 1), kHubDone);
    ASSERT_EQ(hub->SendMessage(UWM_START_ALERT, 0, 0), kHubDone);
    ASSERT_TRUE(FramesRecorded(3));
    Select(dlg, 1);
    Press(dlg, CSetDlgCamMan::kDelete);
    ASSERT_EQ(CameraNames(), (std::vector<std::string>{"cam1", "cam3"}));
    for (int s = 0; s < kSlotCount; ++s) EXPECT_EQ(hub->State().slotRecording[s], 0) << s;
    EXPECT_EQ(hub->State().slotAlertOn[1], 0);
    EXPECT_EQ(hub->State().slotAlertOn[0], 1) << "an earlier slot keeps its camera and its services";
    for (const char* line : {"Stop video recording of the camera - cam2 successfully.",
                             "Stop video recording of the camera - cam3 successfully.",
                             "Stop alert services for the camera - cam2 successfully."})
        EXPECT_TRUE(WaitUntil([&] { return Logged(line); }))
            << line;  // a stop's line once its file is finished
    // The view's buttons follow: slot 1 (now cam3) can start a recording again.
    EXPECT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 1), kHubDone);
    EXPECT_TRUE(Logged("Start to record video for the camera:cam3 successfully."));
}

TEST_F(CameraManager, DeleteDoesNothingWhenCancelledOrWithoutASelection) {
    auto* dlg = Open(2);
    ASSERT_NE(dlg, nullptr);
    Select(dlg, 0);
    setenv("KELVANE_AUTO_ANSWER", "cancel", 1);
    testing::internal::CaptureStderr();
    Press(dlg, CSetDlgCamMan::kDelete);
    const std::string asked = testing::internal::GetCapturedStderr();
    EXPECT_NE(asked.find("messagebox: [question: ok cancel] kelvane: Do you want to delete this camera?\n"),
              std::string::npos)
        << asked;
    setenv("KELVANE_AUTO_ANSWER", "ok", 1);
    Select(dlg, -1);
    Press(dlg, CSetDlgCamMan::kDelete);
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"cam1", "cam2"}));
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 2);
}

TEST_F(CameraManager, MovesReorderTheCameraListOnlyOnClose) {
    struct Case {
        int cameras;
        int row;
        int button;
        std::vector<std::string> order;
        int selected;
    };
    const Case cases[] = {
        {3, 0, CSetDlgCamMan::kDown, {"cam2", "cam1", "cam3"}, 1},
        {3, 1, CSetDlgCamMan::kUp, {"cam2", "cam1", "cam3"}, 0},
        {3, 0, CSetDlgCamMan::kUp, {"cam3", "cam2", "cam1"}, 2},    // the first row wraps to the last
        {3, 2, CSetDlgCamMan::kDown, {"cam3", "cam2", "cam1"}, 0},  // the last row wraps to the first
        {1, 0, CSetDlgCamMan::kUp, {"cam1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.button));
        TearDown();
        SetUp();
        auto* dlg = Open(c.cameras);
        ASSERT_NE(dlg, nullptr);
        Select(dlg, c.row);
        Press(dlg, c.button);
        EXPECT_EQ(dlg->List()->indexOfTopLevelItem(dlg->List()->selectedItems().value(0)), c.selected);
        for (int r = 0; r < c.cameras; ++r) {
            EXPECT_EQ(Cell(dlg, r, 1), c.order[static_cast<size_t>(r)]);
            EXPECT_EQ(Cell(dlg, r, 0), std::to_string(r + 1));
        }
        EXPECT_EQ(CameraNames()[0], "cam1");  // not yet
        Press(dlg, CSetDlgCamMan::kClose);
        EXPECT_TRUE(WaitUntil([&] { return Manager() == nullptr; }));
        EXPECT_EQ(CameraNames(), c.order);
        EXPECT_EQ(SlotNames(), c.order);
    }
}

TEST_F(CameraManager, DeleteAfterAMoveTakesTheCameraShownInThatRow) {
    auto* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    Select(dlg, 0);
    Press(dlg, CSetDlgCamMan::kDown);  // rows: cam2 cam1 cam3
    Select(dlg, 1);
    Press(dlg, CSetDlgCamMan::kDelete);
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"cam2", "cam3"}));
    Select(dlg, 1);
    Press(dlg, CSetDlgCamMan::kUp);  // rows: cam3 cam2
    Press(dlg, CSetDlgCamMan::kClose);
    EXPECT_TRUE(WaitUntil([&] { return Manager() == nullptr; }));
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"cam3", "cam2"}));
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"cam3", "cam2"}));
}

// A new order moves what runs with its camera: a slot that shows another camera after Close stops
// what it ran, logged, and it starts again in the camera's new slot; a slot that keeps its camera
// keeps its services running.
// The log tells a moved camera's recording in the order it went: its stop, said once its file is
// finished, comes before its start in the new slot, however long the disk takes.
TEST_F(CameraManager, AMovedRecordingLogsItsStopBeforeItsRestart) {
    auto* dlg = Open(2);
    ASSERT_NE(dlg, nullptr);
    const auto gate = std::make_shared<ScriptedDisk::Disk>();
    hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Manual,
                                              [gate](const std::string& path, std::string* error) {
                                                  return ScriptedDisk::Opener(*gate)(path, error);
                                              });
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    gate->closable = false;
    Select(dlg, 0);
    Press(dlg, CSetDlgCamMan::kDown);  // rows: cam2 cam1
    Press(dlg, CSetDlgCamMan::kClose);
    // The old file's close waits at the gate meanwhile.
    const bool closed = WaitUntil([&] { return Manager() == nullptr && gate->closing == 1; });
    gate->closable = true;
    ASSERT_TRUE(closed);
    ASSERT_EQ(hub->State().slotRecording[1], 1) << "cam1 records in its new slot";

    const std::string start = "|Start to record video for the camera:cam1 successfully.";
    const std::string stop = "|Stop video recording of the camera - cam1 successfully.";
    std::vector<std::string> told;  // cam1's recording lines, in log order
    ASSERT_TRUE(WaitUntil([&] {
        told.clear();
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            for (const std::string& text : {start, stop})
                if (line.size() >= text.size() &&
                    line.compare(line.size() - text.size(), text.size(), text) == 0)
                    told.push_back(text);
        return told.size() == 3;
    }));
    EXPECT_EQ(told, (std::vector<std::string>{start, stop, start}));
}

TEST_F(CameraManager, WhatRunsFollowsACameraThatAMoveTakesToAnotherSlot) {
    auto* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    for (int s : {0, 2}) ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, s), kHubDone);
    ASSERT_EQ(hub->SendMessage(UWM_START_ALERT, 0, 1), kHubDone);
    const fs::path videos = hub->m_store.m_sysData.m_general.m_strVideoFolder;
    const auto recordings = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(videos)) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(recordings().size(), 2u);
    ASSERT_TRUE(FramesRecorded(3));
    Select(dlg, 0);
    Press(dlg, CSetDlgCamMan::kDown);  // rows: cam2 cam1 cam3
    EXPECT_EQ(hub->State().slotRecording[0], 1) << "nothing moves before Close";
    Press(dlg, CSetDlgCamMan::kClose);
    ASSERT_TRUE(WaitUntil([&] { return Manager() == nullptr; }));
    ASSERT_EQ(SlotNames(), (std::vector<std::string>{"cam2", "cam1", "cam3"}));

    EXPECT_EQ(hub->State().slotRecording[0], 0) << "slot 0 shows cam2 now";
    EXPECT_EQ(hub->State().slotRecording[1], 1) << "cam1 records in its new slot";
    EXPECT_EQ(hub->State().slotRecording[2], 1);
    EXPECT_EQ(hub->State().slotAlertOn[0], 1) << "cam2's alerts follow it to slot 0";
    EXPECT_EQ(hub->State().slotAlertOn[1], 0);
    for (const char* line : {"Stop video recording of the camera - cam1 successfully.",
                             "Stop alert services for the camera - cam2 successfully."})
        EXPECT_TRUE(WaitUntil([&] { return Logged(line); })) << line;
    EXPECT_FALSE(Logged("Stop video recording of the camera - cam3")) << "cam3 kept its slot";
    EXPECT_FALSE(Logged("Stop video recording of the camera - cam2")) << "cam2 never recorded";
    // cam1's first file is finished, and its recording goes on in a file of its own.
    ASSERT_TRUE(WaitUntil([&] { return recordings().size() == 3u; }));
    EXPECT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 1), kHubDone);
    EXPECT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 2), kHubDone);
    for (const std::string& file : recordings()) {
        const auto probe = peers::ProbeVideo(file);
        EXPECT_EQ(probe.count("error"), 0u) << file;
    }
}

// The single view that showed a deleted camera moves to a camera still shown, or to an empty pane
// when none is left: the deleted camera's last picture does not stay on screen.
TEST_F(CameraManager, TheViewLeavesTheSlotOfADeletedCamera) {
    const struct {
        int cameras;
        int currentSlot;
        std::vector<int> deleteRows;
        int slotAfter;
    } cases[] = {
        {3, 2, {2}, 1},
        {2, 1, {1, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cameras);
        TearDown();
        SetUp();
        auto* dlg = Open(c.cameras);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(hub->SendMessage(UWM_SELECT_CAMERA, 0, c.currentSlot), kHubDone);
        ASSERT_TRUE(WaitUntil([&] { return !hub->CurrentView()->PictureOfSlot(c.currentSlot).isNull(); }));
        for (int row : c.deleteRows) {
            Select(dlg, row);
            Press(dlg, CSetDlgCamMan::kDelete);
        }
        Press(dlg, CSetDlgCamMan::kClose);
        ASSERT_TRUE(WaitUntil([&] { return Manager() == nullptr; }));
        EXPECT_EQ(hub->State().currentSlot, c.slotAfter);
        EXPECT_EQ(hub->CurrentView()->PaneSlots(), std::vector<int>{c.slotAfter});
        EXPECT_TRUE(hub->CurrentView()->PictureOfSlot(c.currentSlot).isNull());
        if (hub->State().slotCamera[c.slotAfter] < 0)
            EXPECT_TRUE(hub->CurrentView()->PictureOfSlot(c.slotAfter).isNull()) << "an empty pane";
        else
            EXPECT_TRUE(WaitUntil([&] { return !hub->CurrentView()->PictureOfSlot(c.slotAfter).isNull(); }));
    }
}

TEST_F(CameraManager, EscapeAndTheCloseBoxLeaveItOpenCloseEndsIt) {
    auto* dlg = Open(2);
    ASSERT_NE(dlg, nullptr);
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTest::keyClick(dlg, Qt::Key_Return);
    dlg->close();
    QApplication::processEvents();
    ASSERT_EQ(Manager(), dlg);
    EXPECT_TRUE(dlg->isVisible());
    // A camera switched off meanwhile leaves the hub's slots once the manager has closed.
    hub->m_store.m_sysData.m_cameras[0].m_bEnabled = 0;
    Press(dlg, CSetDlgCamMan::kClose);
    EXPECT_TRUE(WaitUntil([&] { return Manager() == nullptr; }));
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"cam2"}));
}

TEST_F(CameraManager, ADisabledCameraShowsNoAndHoldsNoSlot) {
    auto* dlg = Open(3, [](CCameraData& c) {
        if (c.m_strName == "cam2") c.m_bEnabled = 0;
    });
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Cell(dlg, 1, 4), "No");
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"cam1", "cam3"}));
    // Deleting the camera after it, which sits in slot 1, must not touch the disabled one.
    Select(dlg, 2);
    Press(dlg, CSetDlgCamMan::kDelete);
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"cam1", "cam2"}));
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"cam1"}));
}

TEST_F(CameraManager, ASecondOpenReplacesTheFirst) {
    Open(1);
    QPointer<CSetDlgCamMan> first = Manager();
    ASSERT_FALSE(first.isNull());
    hub->SendMessage(UWM_CAMERA_MANAGER);
    EXPECT_TRUE(WaitUntil([&] { return first.isNull(); }));
    EXPECT_NE(Manager(), nullptr);
}

}  // namespace
