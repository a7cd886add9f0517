// The exit as a signal drives it: the settings come first, whatever a disk holds afterwards.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "hub/HubExit.h"
#include "hub/HubFixture.h"
#include "platform/app/ExitSignals.h"
#include "tests/kit/NoDescriptorsLeft.h"
#include "tests/kit/ScriptedDisk.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ExitHubTest : public HubFixture {};

// A second SIGTERM while a disk that does not finish a recording holds the exit ended the process
// with the settings unsaved: the save came after the recordings' end. Real signals, through the
// program's own handler; the exit is run in a child (its bound ends the whole process).
TEST_F(ExitHubTest, ASecondSignalWhileADiskHoldsARecordingFindsTheSettingsSaved) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShareFolderWithDeathTestChild();
    ConfigureTestCameras(1);
    const std::string marker = (dir / "changed while running").string();
    EXPECT_EXIT(
        {
            Start();
            hub->SetExitBounds(10s, 20s);
            if (!InstallExitSignals([this] { HubExit::OnSignal(*hub); })) std::abort();
            auto gate = std::make_shared<ScriptedDisk::Disk>();
            hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Manual,
                                                      [gate](const std::string& path, std::string* error) {
                                                          return ScriptedDisk::Opener(*gate)(path, error);
                                                      });
            hub->SendMessage(UWM_START_RECORD, 0, 0);
            FramesRecorded(5);
            gate->closable = false;  // for good
            hub->m_store.m_sysData.m_backup.m_strDestFolder = marker;
            std::jthread again([gate] {
                if (WaitUntil([&] { return gate->closing > 0; }, 30s)) ::kill(::getpid(), SIGTERM);
            });
            ::kill(::getpid(), SIGTERM);
            for (;;) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        },
        ::testing::ExitedWithCode(0),
        "kelvane: The exit was asked for again; the program ends without waiting");
    CSysDataStore saved((dir / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_backup.m_strDestFolder, marker);
}

// A bound that cannot be set up (no descriptor left for its pipe) left the exit unbounded without a
// word. It is said in the log, after the start line when it was asked for before the start. The
// descriptors are taken in a child, whose limit is its own.
TEST_F(ExitHubTest, AnExitThatCannotBeBoundedIsSaidInTheLog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool beforeStart : {true, false}) {
        SCOPED_TRACE(beforeStart ? "before the start" : "after the start");
        EXPECT_EXIT(
            {
                hub = std::make_unique<CMainDlg>();
                if (!beforeStart && !hub->OnInitDialog()) std::abort();
                bool bounded = true;
                {
                    NoDescriptorsLeft none;
                    bounded = hub->SetExitBounds(10s, 20s);
                }
                if (beforeStart && !hub->OnInitDialog()) std::abort();
                const auto& lines = hub->m_store.m_sysData.m_logLines.Lines();
                const auto starts = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                    return line.find(" Starts ***") != std::string::npos;
                });
                for (auto line = starts; line != lines.end(); ++line)
                    std::fprintf(stderr, "log: %s\n", line->c_str());
                std::fprintf(stderr, "bounded: %d\n", bounded ? 1 : 0);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0),
            "kelvane: The exit could not be given its time bound \\(Too many open files\\)(.|\n)*"
            "log: [^\n]* Starts \\*\\*\\*\n(.|\n)*log: [^\n]*The exit could not be given its time bound "
            "\\(Too many open files\\); a disk that does not answer can hold it\\.(.|\n)*bounded: 0");
    }
}

}  // namespace
