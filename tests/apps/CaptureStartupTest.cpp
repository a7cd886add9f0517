/*
 * Runs the real program against a prepared settings file and checks what it leaves on disk. The
 * test first saves three cameras, two that exist as test patterns and one that does not, then
 * starts the program on that folder. It waits for the start line in the log, sends SIGTERM and
 * expects exit code 0. Only then does it read the settings and the log back, since the exit
 * sequence writes to both.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apps/ProgramRun.h"
#include "core/SysDataStore.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// kelvane with two test-pattern cameras configured: they come up live, and a SIGTERM runs the
// exit sequence that saves the settings and writes the log.
TEST(KelvaneWithCameras, StartsLiveAndSigtermRunsTheExitSequence) {
    const TempFolder folder("kv-cams");
    const fs::path root = folder.Path();
    const fs::path prog = root / "prog";
    StageProgramFolder(prog);
    fs::create_directories(root / "run");
    setenv("KELVANE_PROGRAM_DIR", prog.c_str(), 1);  // the records create their folders here
    {
        // The enclosing block ends this store before the program starts on the same file.
        CSysDataStore store((prog / "SysData.dat").string());
        for (int i = 1; i <= 2; ++i) {
            CCameraData cam;
            cam.m_strType = "webcam";
            cam.m_strName = "cam" + std::to_string(i);
            cam.m_strDeviceName = "Test Pattern " + std::to_string(i);
            cam.m_strDevicePath = "testpattern:" + std::to_string(i);
            cam.m_nDeviceIndex = 5;  // stale: found again by its path
            store.m_sysData.m_cameras.push_back(cam);
        }
        CCameraData gone;
        gone.m_strType = "webcam";
        gone.m_strName = "unplugged";
        gone.m_strDevicePath = "/dev/video99";
        store.m_sysData.m_cameras.push_back(gone);
        store.m_sysData.m_general.m_bWelcomeAtStart = 0;
        ASSERT_TRUE(store.SaveOrLoad(true));
    }
    ProgramRun run("kelvane",
                   {{"KELVANE_PROGRAM_DIR", prog.string()},
                    {"XDG_RUNTIME_DIR", (root / "run").string()},
                    {"KELVANE_TEST_CAMERAS", "2"},
                    {"KELVANE_AUTO_ANSWER", "ok"}},
                   (root / "err.txt").string());
    ASSERT_TRUE(run.Started());
    // SIGTERM ends a process that has no handler for it, so wait until one is installed. The
    // second condition stops the wait early if the program has already ended.
    ASSERT_TRUE(WaitUntil([&] { return run.Catches(SIGTERM) || run.Wait(0ms) != -1; }, 60s));
    const auto logText = [&] {
        std::string text;
        // With an error code, a log folder that does not exist yet reads as empty text instead of
        // throwing, and the wait simply polls again.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(prog / "log", ec)) text += ReadText(entry.path());
        return text;
    };
    // Started up, its cameras found: the log's first line is out.
    ASSERT_TRUE(WaitUntil(
        [&] { return logText().find("*** Quarvel Pendravel 10.1 Starts ***") != std::string::npos; }, 60s));
    EXPECT_EQ(run.Wait(0ms), -1) << "still running: " << run.Stderr();
    run.Signal(SIGTERM);
    ASSERT_EQ(run.Wait(60s), 0) << run.Stderr();

    CSysDataStore saved((prog / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    const auto& cams = saved.m_sysData.m_cameras;
    // Must be an ASSERT: the checks below index three entries.
    ASSERT_EQ(cams.size(), 3u);
    EXPECT_EQ(cams[0].m_strStatus, "Available");
    // Saved as 5 for both cameras; 0 here and 1 below show that the index was looked up again from
    // the device path.
    EXPECT_EQ(cams[0].m_nDeviceIndex, 0);
    EXPECT_EQ(cams[1].m_strStatus, "Available");
    EXPECT_EQ(cams[1].m_nDeviceIndex, 1);
    EXPECT_EQ(cams[2].m_strStatus, "Not Found");

    std::string log;
    for (const auto& entry : fs::directory_iterator(prog / "log")) log += ReadText(entry.path());
    EXPECT_NE(log.find("*** Quarvel Pendravel 10.1 Starts ***"), std::string::npos) << log;
    EXPECT_NE(log.find("*** Quarvel Pendravel 10.1 Exits ***"), std::string::npos) << log;
}
}  // namespace
