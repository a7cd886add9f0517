// The real kelview program: it starts with its own program folder and ends on SIGTERM through its
// exit sequence, which saves its settings.
#include <gtest/gtest.h>

#include "tests/apps/ProgramRun.h"
#include "tests/viewer/ViewerTestDir.h"
#include "viewer/SysDataStore.h"

namespace fs = std::filesystem;

namespace {
class ViewerProgramTest : public ViewerTestDir {
protected:
    std::map<std::string, std::string> Env(const fs::path& programDir) {
        fs::create_directories(programDir / "run");
        return {{"KELVIEW_PROGRAM_DIR", programDir.string()},
                {"XDG_RUNTIME_DIR", (programDir / "run").string()},
                {"KELVANE_AUTO_ANSWER", "ok"}};
    }
    // The main window makes the data folders when it is built, after the signals are taken over.
    static bool WaitForMainWindow(const fs::path& programDir) {
        return WaitUntil([&] { return fs::is_directory(programDir / "video_output"); },
                         std::chrono::seconds(30));
    }
    // Signals until the program ends: the first may come before its main window exists.
    static int TerminateAndWait(ProgramRun& run) {
        for (int i = 0; i < 100; ++i) {
            run.Signal(SIGTERM);
            int code = run.Wait(std::chrono::milliseconds(300));
            if (code != -1) return code;
        }
        return -1;
    }
};

TEST_F(ViewerProgramTest, SigtermSavesItsOwnSettings) {
    StageProgramFolder(Dir());
    kelview::CSysDataStore before((Dir() / "SysData.dat").string());
    before.m_sysData.m_General.m_strServerAddress = "10.9.8.7";
    before.m_sysData.m_nViewNumber = 1;
    ASSERT_EQ(before.SaveOrLoad(1), 1);
    fs::remove_all(Dir() / "video_output");

    ProgramRun run("kelview", Env(Dir()), (Dir() / "stderr.txt").string());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForMainWindow(Dir()));
    EXPECT_EQ(TerminateAndWait(run), 0) << run.Stderr();

    kelview::CSysDataStore after((Dir() / "SysData.dat").string());
    ASSERT_EQ(after.SaveOrLoad(0), 1);
    EXPECT_EQ(after.m_sysData.m_nViewNumber, 1);
    EXPECT_EQ(after.m_sysData.m_General.m_strServerAddress, "10.9.8.7");
    EXPECT_TRUE(fs::is_directory(Dir() / "snapshot_output"));
    EXPECT_FALSE(fs::exists(Dir() / "SysData.dat.tmp"));
}

TEST_F(ViewerProgramTest, TwoViewersRunSideBySide) {
    StageProgramFolder(Dir() / "a");
    StageProgramFolder(Dir() / "b");
    ProgramRun first("kelview", Env(Dir() / "a"), (Dir() / "stderr1.txt").string());
    ProgramRun second("kelview", Env(Dir() / "b"), (Dir() / "stderr2.txt").string());
    ASSERT_TRUE(first.Started() && second.Started());
    // Neither refuses to start: both are still running once both are up.
    ASSERT_TRUE(WaitForMainWindow(Dir() / "a"));
    ASSERT_TRUE(WaitForMainWindow(Dir() / "b"));
    EXPECT_EQ(first.Wait(std::chrono::milliseconds(0)), -1) << first.Stderr();
    EXPECT_EQ(second.Wait(std::chrono::milliseconds(0)), -1) << second.Stderr();
    EXPECT_EQ(TerminateAndWait(first), 0);
    EXPECT_EQ(TerminateAndWait(second), 0);
}

TEST_F(ViewerProgramTest, MissingShapeFileEndsWithAMessageAndSavesNothing) {
    ProgramRun run("kelview", Env(Dir()), (Dir() / "stderr.txt").string());
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(std::chrono::seconds(30)), 0);
    EXPECT_NE(run.Stderr().find("messagebox: [information: ok] Quarvel Lookwright Remote Client Message: "
                                "Cannot find the system file:" +
                                (Dir() / "LongStf.dat").string() +
                                ".Please check it or run the setup program again."),
              std::string::npos)
        << run.Stderr();
    EXPECT_FALSE(fs::exists(Dir() / "SysData.dat"));
}
}  // namespace
