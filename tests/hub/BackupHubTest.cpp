// The backup in the real hub: it runs on the backup thread while the window goes on working, the
// exit stops one that runs, and the exit backs up when asked to.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include "HubFixture.h"
#include "core/HelperFunc.h"
#include "platform/app/Clock.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/ScriptedDisk.h"

namespace fs = std::filesystem;

namespace {
std::atomic<int64_t> g_now{0};

std::string ReadAll(const fs::path& path) {
    return ReadText(path);
}

// Counts the copies made of files named `name`, then holds them behind `gate`.
FileWrapper CountingWrapper(ScriptedDisk::Disk& gate, const std::string& name, std::atomic<int>& made) {
    return [&gate, name, &made](const std::string& path,
                                std::unique_ptr<WritableFile> file) -> std::unique_ptr<WritableFile> {
        if (fs::path(path).filename() == name) ++made;
        return ScriptedDisk::Wrapper(gate)(path, std::move(file));
    };
}
}  // namespace

class BackupHubTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        g_now = std::time(nullptr);
        SetClockForTest([] { return g_now.load(); });
        fs::create_directories(dir / "backup");
    }
    void TearDown() override {
        gate.open = true;  // a backup held by a failed test ends
        HubFixture::TearDown();
        SetClockForTest({});
    }

    // One camera and a daily backup due at the clock's minute, into dir/backup; `edit` changes the
    // settings further before the hub starts.
    void StartWithBackup(const std::function<void(CSysData&)>& edit = {}) {
        ConfigureTestCameras(1, [](CCameraData& cam) {
            cam.m_bMotionAlerts = 1;
            cam.m_bMotionSnap = 1;
            cam.m_nSensitivity = 0;
        });
        CSysDataStore store((dir / "SysData.dat").string());
        ASSERT_TRUE(store.SaveOrLoad(false));
        std::tm local{};
        ASSERT_TRUE(CHelperFunc::LocalTime(g_now, local));
        auto& b = store.m_sysData.m_backup;
        b.m_bEnabled = 1;
        b.m_nKind = 1;
        b.m_nDailyHour = local.tm_hour;
        b.m_nDailyMinute = local.tm_min;
        b.m_strDestFolder = (dir / "backup").string();
        b.m_bDataFile = 1;
        store.m_sysData.m_general.m_strVideoFolder = (dir / "video").string();
        store.m_sysData.m_general.m_strSnapshotFolder = (dir / "snap").string();
        if (edit) edit(store.m_sysData);
        ASSERT_TRUE(store.SaveOrLoad(true));
        fs::create_directories(dir / "video");
        Start();
        target = dir / "backup" / CHelperFunc::FormatDate(local);
    }
    // A video of `bytes` bytes, finished a day ago.
    fs::path Video(const std::string& name, size_t bytes) {
        const fs::path path = dir / "video" / name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'v');
        const int64_t then = g_now - 86400;
        struct timespec times[2] = {{then, 0}, {then, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }
    std::string LogFiles() const {
        std::string all;
        for (const auto& e : fs::directory_iterator(dir / "log"))
            if (e.path().extension() == ".txt") all += ReadAll(e.path());
        return all;
    }

    ScriptedDisk::Disk gate;
    fs::path target;
};

// A backup held on a disk that does not answer leaves the window working: motion alerts fire, and
// a tick meanwhile starts no second backup.
TEST_F(BackupHubTest, MotionAlertsFireWhileABackupIsHeld) {
    StartWithBackup();
    Video("done.avi", 1000);
    std::atomic<int> settingsCopies{0};
    // Copies are written under their temporary names.
    hub->SetBackupFileWrapper(CountingWrapper(gate, ".SysData.dat.tmp", settingsCopies));
    ASSERT_EQ(hub->SendMessage(UWM_START_ALERT, 0, 0), kHubDone);
    gate.open = false;

    hub->SendMessage(UWM_BACKUP_TICK);
    ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
    EXPECT_TRUE(WaitUntil([&] {
        hub->SendMessage(UWM_MOTION_TICK);
        return Logged("[Motion Detection] cam1-starts the taking snapshots alert.");
    }));
    hub->SendMessage(UWM_BACKUP_TICK);  // still due, but one runs
    EXPECT_TRUE(hub->BackupRunning());

    gate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return !hub->BackupRunning(); }));
    EXPECT_EQ(ReadAll(target / "done.avi"), std::string(1000, 'v'));
    EXPECT_TRUE(fs::exists(target / "SysData.dat"));
    EXPECT_EQ(settingsCopies, 1);
}

// The exit stops a backup inside the large file it copies and keeps no part of it.
TEST_F(BackupHubTest, ExitStopsARunningBackup) {
    StartWithBackup();
    const fs::path big = Video("big.avi", (8 << 20) + 1);
    hub->SetBackupFileWrapper(ScriptedDisk::Wrapper(gate));
    gate.open = false;
    hub->SendMessage(UWM_BACKUP_TICK);
    ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));

    // The gate opens once the exit has asked the backup to stop (or, failing that, after a minute).
    std::thread opener([&] {
        for (int i = 0; i < 60000 && !hub->BackupStopping(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate.open = true;
    });
    hub->ExitApp();
    opener.join();
    EXPECT_FALSE(hub->BackupRunning());
    EXPECT_FALSE(fs::exists(target / "big.avi"));
    EXPECT_EQ(fs::file_size(big), (8u << 20) + 1);
}

// A destination that never answers holds the exit no longer than the backup's bound: the settings
// were saved before it, and the backup is left unfinished with a line in the log.
TEST_F(BackupHubTest, ExitLeavesABackupWhoseDestinationDoesNotAnswer) {
    // Never destroyed: the backup thread the exit leaves behind writes through it to the end of the
    // process, past the static objects' destruction.
    static ScriptedDisk::Disk& hung = *new ScriptedDisk::Disk;
    hung.open = false;
    StartWithBackup([](CSysData& d) { d.m_backup.m_bAtExit = 1; });
    hub->SetExitBounds(std::chrono::milliseconds(500), std::chrono::milliseconds::zero());
    hub->SetBackupFileWrapper(ScriptedDisk::Wrapper(hung));
    Video("done.avi", 10);
    hub->m_store.m_sysData.m_backup.m_nHourlyMinute = 42;

    hub->ExitApp();
    EXPECT_EQ(hung.waiting, 1);
    const std::string log = LogFiles();
    const auto left = log.find("The backup did not end in time at the exit; it is left unfinished.");
    ASSERT_NE(left, std::string::npos) << log;
    EXPECT_GT(left, log.find(" Exits ***"));
    CSysDataStore saved((dir / "SysData.dat").string());
    ASSERT_TRUE(saved.SaveOrLoad(false));
    EXPECT_EQ(saved.m_sysData.m_backup.m_nHourlyMinute, 42);

    hub.reset();
    hung.open = true;
    EXPECT_TRUE(WaitUntil([] { return hung.waiting == 0; }));
}

// Backup at every exit: the exit backs up what the recordings finished, with the scheduled
// backup's lines; with the option clear or the backup off it does nothing.
TEST_F(BackupHubTest, ExitBacksUpWhenAskedTo) {
    const struct {
        int atExit, enabled;
        bool destination;
        bool backedUp, failureLogged;
    } cases[] = {
        {1, 1, true, true, false},   {1, 1, false, false, true}, {0, 1, true, false, false},
        {0, 1, false, false, false}, {1, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at exit " << c.atExit << ", enabled " << c.enabled
                                        << ", destination " << c.destination);
        StartWithBackup([&](CSysData& d) {
            d.m_backup.m_bAtExit = c.atExit;
            d.m_backup.m_bEnabled = c.enabled;
            if (!c.destination) d.m_backup.m_strDestFolder = "";
        });
        Video("done.avi", 10);
        ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
        hub->m_store.m_sysData.m_backup.m_nHourlyMinute = 42;  // an edit the exit saves
        hub->ExitApp();

        EXPECT_EQ(fs::exists(target / "done.avi"), c.backedUp);
        EXPECT_EQ(fs::exists(target / "SysData.dat"), c.backedUp);
        if (c.backedUp) {  // the settings just saved, edit included
            EXPECT_EQ(ReadAll(target / "SysData.dat"), ReadAll(dir / "SysData.dat"));
        }
        int recordings = 0;
        if (fs::exists(target))
            for (const auto& e : fs::directory_iterator(target))
                if (e.path().extension() == ".avi" && e.path().filename() != "done.avi") {
                    ++recordings;
                    EXPECT_EQ(fs::file_size(e.path()), fs::file_size(dir / "video" / e.path().filename()));
                }
        EXPECT_EQ(recordings, c.backedUp ? 1 : 0);  // the recording stopped by the exit, finished
        const std::string log = LogFiles();
        const auto failure = log.find("Backup failed: the destination folder is not set.");
        EXPECT_EQ(failure != std::string::npos, c.failureLogged);
        if (c.failureLogged) {  // it runs after the exit save
            EXPECT_GT(failure, log.find(" Exits ***"));
        }

        hub.reset();
        fs::remove_all(dir / "backup");
        fs::remove_all(dir / "video");
        fs::remove_all(dir / "log");
        fs::create_directories(dir / "backup");
    }
}
