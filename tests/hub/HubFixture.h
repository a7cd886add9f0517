#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "apps/ProgramRun.h"
#include "core/SysDataStore.h"
#include "hub/MainDlg.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestPatternCamera.h"
#include "tests/kit/WaitUntil.h"
#include "ui/toolkit/ControlId.h"
#include "ui/views/ViewBase.h"
#include "ui/views/ViewPlacement.h"

// A hub in a staged program folder of its own, optionally with test-pattern cameras configured.
class HubFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        StageProgramFolder(dir);
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
        unsetenv("KELVANE_TEST_CAMERAS");
    }
    void TearDown() override {
        unsetenv(kParentFolder);
        if (hub) hub->ExitApp();
        hub.reset();
        QApplication::processEvents();
        SetScreenSizeForTest({});
    }

    // The hub takes the screen to be of `size` (the large layouts need 1024 x 768) until the test ends.
    static void OnScreenOf(QSize size) { SetScreenSizeForTest(size); }

    // Writes a settings file with `n` test-pattern cameras and lists that many test devices;
    // `edit` may change each camera before it is saved.
    void ConfigureTestCameras(int n, const std::function<void(CCameraData&)>& edit = {}) {
        setenv("KELVANE_TEST_CAMERAS", std::to_string(n).c_str(), 1);
        CSysDataStore store((dir / "SysData.dat").string());
        for (int i = 1; i <= n; ++i) {
            CCameraData cam = TestPatternCamera(i);
            if (edit) edit(cam);
            store.m_sysData.m_cameras.push_back(cam);
        }
        store.m_sysData.m_general.m_bWelcomeAtStart = 0;
        ASSERT_TRUE(store.SaveOrLoad(true));
    }

    void Start() {
        hub = std::make_unique<CMainDlg>();
        ASSERT_TRUE(hub->OnInitDialog()) << hub->LastMessage();
    }

    // Waits until the recorder has handed `n` more frames to its writers; whether it did.
    bool FramesRecorded(int64_t n) {
        const int64_t goal = hub->m_recording.Recorder().Counters().written + n;
        return WaitUntil([&] { return hub->m_recording.Recorder().Counters().written >= goal; });
    }
    // Waits until device `device` has taken `n` more pictures, the hub running meanwhile: time
    // enough for what those frames would bring about; whether they came.
    bool FramesTaken(int n, int device = 0) {
        for (int i = 0; i < n; ++i) {
            const Frame last = hub->m_deviceFrames.Latest(device);
            if (!WaitUntil([&] { return hub->m_deviceFrames.Latest(device).data != last.data; }))
                return false;
        }
        return true;
    }

    // The child of a death test runs the test afresh, fixture and all: it takes the parent's
    // program folder, so the parent finds there what the child left. Call first in the test; the
    // parent's TearDown forgets it.
    void ShareFolderWithDeathTestChild() {
        if (const char* parent = std::getenv(kParentFolder)) {
            dir = parent;
            setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        } else {
            setenv(kParentFolder, dir.c_str(), 1);
        }
    }

    // Whether a log line holds `text`.
    bool Logged(const std::string& text) const {
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    template <class T>
    T* Control(int id) {
        return FindControl<T>(hub->CurrentView(), id);
    }

    static constexpr const char* kParentFolder = "KV_DEATH_TEST_PARENT_FOLDER";
    TempFolder temp{"kv-hub"};
    std::filesystem::path dir;
    std::unique_ptr<CMainDlg> hub;
};
