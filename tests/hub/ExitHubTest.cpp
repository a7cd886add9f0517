// The exit as a signal drives it: the settings come first, whatever a disk holds afterwards.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "hub/HubFixture.h"
#include "platform/app/ExitSignals.h"
#include "tests/engine/GatedDisk.h"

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
            InstallExitSignals([this] { hub->ExitOnSignal(); });
            auto gate = std::make_shared<GatedDisk::Gate>();
            hub->SetRecordFileOpener(RecordPurpose::Manual,
                                     [gate](const std::string& path, std::string* error) {
                                         return GatedDisk::Opener(*gate)(path, error);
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

}  // namespace
