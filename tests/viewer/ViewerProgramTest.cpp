// The real kelview program: it starts with its own program folder and ends on SIGTERM through its
// exit sequence, which saves its settings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/media/AviReader.h"
#include "tests/apps/ProgramRun.h"
#include "tests/peers/FfProbe.h"
#include "tests/viewer/ViewerTestDir.h"
#include "viewer/AviFileWriter.h"
#include "viewer/SysDataStore.h"

namespace fs = std::filesystem;

namespace {
// Runs the real program as a child process, each test in its own folder. A test gives the program
// its folder through Env, waits for the main window's folders to appear, then ends it with signals
// and reads its exit code, its error output and the files it left.
class ViewerProgramTest : public ViewerTestDir {
protected:
    // Also creates the runtime folder it names. Because that folder lies inside the program
    // folder, two viewers with different program folders share neither.
    std::map<std::string, std::string> Env(const fs::path& programDir) {
        fs::create_directories(programDir / "run");
        return {{"KELVIEW_PROGRAM_DIR", programDir.string()},
                {"XDG_RUNTIME_DIR", (programDir / "run").string()},
                {"KELVANE_AUTO_ANSWER", "ok"}};
    }
    // The main window makes the data folders when it is built, after the signals are taken over.
    static bool WaitForMainWindow(const fs::path& programDir) {
        // The folder is a sign of the window only if it did not exist before the start; otherwise
        // this returns at once.
        return WaitUntil([&] { return fs::is_directory(programDir / "video_output"); },
                         std::chrono::seconds(30));
    }
    // Signals until the program ends: the first may come before its main window exists.
    static int TerminateAndWait(ProgramRun& run) {
        // At most 100 rounds of 300 ms, so about 30 seconds before giving up.
        for (int i = 0; i < 100; ++i) {
            run.Signal(SIGTERM);
            int code = run.Wait(std::chrono::milliseconds(300));
            // Wait gives -1 while the program still runs; anything else is its exit code.
            if (code != -1) return code;
        }
        // Still running after all rounds: -1 fails the callers' check for 0.
        return -1;
    }
};

TEST_F(ViewerProgramTest, SigtermSavesItsOwnSettings) {
    StageProgramFolder(Dir());
    kelview::CSysDataStore before((Dir() / "SysData.dat").string());
    before.m_sysData.m_General.m_strServerAddress = "10.9.8.7";
    before.m_sysData.m_nViewNumber = 1;
    ASSERT_EQ(before.SaveOrLoad(1), 1);
    // Removed so that its return shows the main window has been built.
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
    // A temporary file left here would mean that the save was not carried through to its end.
    EXPECT_FALSE(fs::exists(Dir() / "SysData.dat.tmp"));
}

// A viewer killed while it recorded leaves its file without an index, its headers up to two seconds
// behind: the next start finishes it, so players show its true length.
TEST_F(ViewerProgramTest, ARecordingAKillCutIsFinishedAtTheNextStart) {
    StageProgramFolder(Dir());
    const fs::path videos = Dir() / "video_output";
    fs::create_directories(videos);
    const std::string file = (videos / "1-cut.avi").string();
    // The recording runs in a child process so that SIGKILL ends only that one. No destructor runs
    // there, so the writer gets no chance to complete the file.
    const pid_t recorder = ::fork();
    ASSERT_GE(recorder, 0);
    if (recorder == 0) {  // a recording as the viewer makes it, ended by a kill
        kelview::CAviFileWriter writer;
        writer.SetCodec("Microsoft Video 1", 0x4356534D, 0x73646976);
        writer.InitFrameFormat(64, 48);
        writer.SetFileName(file);
        // The child leaves through _exit with a code of its own for each failed step, which skips
        // the test program's exit handlers; the parent prints the code.
        if (writer.Open() != 0) ::_exit(2);
        Frame frame(64, 48);
        for (int i = 0; i < 37; ++i) {
            // Gives each frame its own grey; the last is 36 * 6 = 216, so the value never wraps in
            // a byte.
            std::fill(frame.data.begin(), frame.data.end(), static_cast<uint8_t>(i * 6));
            if (writer.AddFrame(frame) != 0) ::_exit(3);
        }
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    // Waits until the child is gone, so the file is in its final cut state before it is opened.
    ASSERT_EQ(::waitpid(recorder, &status, 0), recorder);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    // Proves the starting point: if the reader could open the file already, the later success
    // would show nothing.
    AviReader cut;
    ASSERT_FALSE(cut.Open(file)) << "the kill left it without an index";

    ProgramRun run("kelview", Env(Dir()), (Dir() / "stderr.txt").string());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForMainWindow(Dir()));
    // The video folder was made by this test, so its presence does not show how far the program
    // has come; the message does.
    ASSERT_TRUE(
        WaitUntil([&] { return run.Stderr().find("left unfinished is finished") != std::string::npos; },
                  std::chrono::seconds(30)))
        << run.Stderr();
    EXPECT_EQ(TerminateAndWait(run), 0);
    // 37 frames in 3.7 seconds means 10 frames per second.
    EXPECT_NE(run.Stderr().find("kelview: The video file " + file +
                                " that the last run left unfinished is finished: 37 frames, 3.7 seconds."),
              std::string::npos)
        << run.Stderr();
    AviReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(file, &error)) << error;
    EXPECT_EQ(reader.MainHeader().totalFrames, 37u);
    // nb_frames is the count the file states, while nb_read_frames comes from decoding the stream;
    // both must be 37 for headers and content to agree.
    const auto probe =
        peers::ProbeEntries(file, "-count_frames -show_entries stream=nb_frames,nb_read_frames");
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
    EXPECT_EQ(probe.at("nb_frames"), "37");
    EXPECT_EQ(probe.at("nb_read_frames"), "37");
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
    // A wait of zero only polls: -1 means still running, while a viewer that had refused to start
    // would give its exit code.
    EXPECT_EQ(first.Wait(std::chrono::milliseconds(0)), -1) << first.Stderr();
    EXPECT_EQ(second.Wait(std::chrono::milliseconds(0)), -1) << second.Stderr();
    EXPECT_EQ(TerminateAndWait(first), 0);
    EXPECT_EQ(TerminateAndWait(second), 0);
}

TEST_F(ViewerProgramTest, MissingShapeFileEndsWithAMessageAndSavesNothing) {
    // The folder is not staged here, so the shape file is absent. The program has to end by itself
    // with code 0, as no signal is sent.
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
