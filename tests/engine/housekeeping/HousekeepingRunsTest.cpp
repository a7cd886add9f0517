// The housekeeping runs: which files retention and the backup take, and how the exit's backup keeps
// to its deadline.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/HelperFunc.h"
#include "engine/housekeeping/HousekeepingRuns.h"
#include "tests/engine/housekeeping/HousekeepingFiles.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/WaitUntil.h"

namespace {
using namespace std::chrono_literals;
using Clock = BootClock;

class HousekeepingRunsTest : public HousekeepingFiles {
protected:
    void SetUp() override {
        HousekeepingFiles::SetUp();
        std::tm local{};
        CHelperFunc::LocalTime(kNow, local);
        day = CHelperFunc::FormatDate(local);
        data.m_general.m_strVideoFolder = Folder("video");
        data.m_general.m_strSnapshotFolder = Folder("snap");
        data.m_general.m_strLogFolder = Folder("log");
        std::filesystem::create_directories(dir / "dest");
        data.m_backup.m_strDestFolder = Folder("dest");
        data.m_backup.m_bEnabled = 1;
        settingsFile = Make("SysData.dat", 0, "settings");
    }
    // The runs, their lines noted, with the writers' and the merges' files as the test says.
    std::unique_ptr<HousekeepingRuns> Runs(HousekeepingRuns::Now now = {}) {
        HousekeepingRuns::Host host;
        host.log = [this](const std::string& line) { log.push_back(line); };
        host.heldFiles = [this] { return held; };
        host.busyFiles = [this] { return busy; };
        return std::make_unique<HousekeepingRuns>(
            host, [this](const std::string&) { return freeKB; }, std::move(now));
    }
    std::string Copied(const std::string& name) const { return "dest/" + day + "/" + name; }
    bool Logged(const std::string& text) const {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::string day, settingsFile;
    CSysData data;
    std::vector<std::string> held, busy, log;
    int64_t freeKB = 1 << 30;
};

// The backup leaves a file a recording still writes (asked as each file comes) and those a merge
// reads or writes; every other file is taken.
TEST_F(HousekeepingRunsTest, TheBackupLeavesWhatWritersAndMergesHold) {
    const std::string recording = Make("video/recording.avi", 0, "rec");
    const std::string clip = Make("video/clip.avi", kDay, "clip");
    Make("video/done.avi", kDay, "done");
    Make("snap/1.jpg", kDay, "snap");
    held = {recording};
    busy = {Folder("video/../video/clip.avi")};  // another spelling of the same file
    auto runs = Runs();
    runs->RunBackup(data, settingsFile);
    ASSERT_TRUE(WaitUntil([&] { return !runs->BackupRunning(); }));
    runs->TakeBackupLines();
    EXPECT_TRUE(Exists(Copied("done.avi")));
    EXPECT_TRUE(Exists(Copied("1.jpg")));
    EXPECT_FALSE(Exists(Copied("recording.avi")));
    EXPECT_FALSE(Exists(Copied("clip.avi"))) << clip;
}

// At the exit: a backup when the settings ask for it, ended by the deadline or given up with a line;
// nothing when not asked for. The deadline reads on the runs' clock, here ten seconds ahead of the
// boot clock: one passed on it is passed, whatever the boot clock says.
TEST_F(HousekeepingRunsTest, TheExitsBackupKeepsToItsDeadline) {
    const struct {
        int enabled, atExit;
        bool hung;  // the destination takes no byte
        std::chrono::milliseconds deadlineIn;
        bool copied, givenUp;
    } cases[] = {
        {1, 1, false, 1h, true, false},   {1, 0, false, 1h, false, false}, {0, 1, false, 1h, false, false},
        {1, 1, true, 300ms, false, true}, {1, 1, true, -1s, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", at exit " << c.atExit << ", hung "
                                        << c.hung << ", deadline in " << c.deadlineIn.count() << " ms");
        log.clear();
        std::filesystem::remove_all(dir / "dest");
        std::filesystem::create_directories(dir / "dest");
        Make("video/done.avi", kDay, "done");
        data.m_backup.m_bEnabled = c.enabled;
        data.m_backup.m_bAtExit = c.atExit;
        // Never destroyed: a backup thread given up still reads it while the process ends.
        static ScriptedDisk::Disk& gate = *new ScriptedDisk::Disk;
        gate.open = !c.hung;
        const Clock::time_point now = Clock::now() + 10s;
        auto runs = Runs([now] { return now; });
        runs->SetBackupFileWrapper(ScriptedDisk::Wrapper(gate));
        const auto before = Clock::now();
        runs->BackUpAtExit(data, settingsFile, now + c.deadlineIn);
        if (c.hung) {
            EXPECT_LT(Clock::now() - before, 5s);
        }
        EXPECT_EQ(Exists(Copied("done.avi")), c.copied);
        EXPECT_EQ(Logged("The backup did not end in time at the exit; it is left unfinished."), c.givenUp);
        runs.reset();
        gate.open = true;
        EXPECT_TRUE(WaitUntil([] { return gate.waiting == 0; }));
    }
}

// Start-up retention takes only what its options ask for: old files by age, the oldest while the disk
// is short, old logs in the log folder.
TEST_F(HousekeepingRunsTest, RetentionTakesWhatItsOptionsAskFor) {
    const struct {
        int oldVideos, oldSnaps, oldestVideos, oldLogs;
        int64_t freeKB;
        std::map<std::string, bool> left;
    } cases[] = {
        {0, 0, 0, 0, 1 << 30, {{"video/old.avi", true}, {"snap/old.jpg", true}, {"log/old.txt", true}}},
        {1, 0, 0, 0, 1 << 30, {{"video/old.avi", false}, {"video/new.avi", true}, {"snap/old.jpg", true}}},
        {0, 1, 0, 0, 1 << 30, {{"video/old.avi", true}, {"snap/old.jpg", false}, {"snap/new.jpg", true}}},
        {0, 0, 1, 0, 0, {{"video/old.avi", false}, {"video/new.avi", false}, {"snap/old.jpg", true}}},
        {0, 0, 1, 0, 1 << 30, {{"video/old.avi", true}, {"video/new.avi", true}}},
        {0, 0, 0, 1, 1 << 30, {{"log/old.txt", false}, {"log/new.txt", true}, {"video/old.avi", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "age videos " << c.oldVideos << ", age snapshots " << c.oldSnaps << ", oldest videos "
                     << c.oldestVideos << ", logs " << c.oldLogs << ", free " << c.freeKB << " KB");
        for (const char* name : {"video/old.avi", "snap/old.jpg", "log/old.txt"}) Make(name, 40 * kDay);
        for (const char* name : {"video/new.avi", "snap/new.jpg", "log/new.txt"}) Make(name, kDay / 2);
        CGeneralData& g = data.m_general;
        g.m_bDeleteOldVideos = c.oldVideos;
        g.m_bDeleteOldSnaps = c.oldSnaps;
        g.m_nVideoMaxAgeDays = g.m_nSnapMaxAgeDays = g.m_nLogMaxAgeDays = 30;
        g.m_bDeleteOldestVideos = c.oldestVideos;
        g.m_bDeleteOldestSnaps = 0;
        g.m_nVideoDeleteBelowMB = 100;
        g.m_bDeleteOldLogs = c.oldLogs;
        freeKB = c.freeKB;
        auto runs = Runs();
        runs->ApplyAgeRetention(g);
        runs->ApplyFreeSpaceRetention(g, Folder("log"));
        for (const auto& [name, left] : c.left) EXPECT_EQ(Exists(name), left) << name;
    }
}

}  // namespace
