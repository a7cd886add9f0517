#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/recording/DiskSpaceGuard.h"
#include "tests/kit/FakeClock.h"
#include "tests/kit/TempFolder.h"

namespace {

constexpr int64_t kMB = 1024;  // in KB

// A recording goes on only with room above the minimum for some seconds of it: a disk that
// another program frees by a few hundred kilobytes at a time does not start a file each time.
TEST(DiskSpaceGuard, ARecordingGoesOnOnlyWithRoomForSomeSecondsOfItAboveTheMinimum) {
    const int64_t megabytePerSecond = 1024 * 1024;
    const struct {
        const char* name;
        int64_t freeKB, minKB, bytesPerSecond;
        bool room;
    } cases[] = {
        {"unknown free space", -1, 0, 0, false},
        {"a full disk", 0, 0, 0, false},
        {"a few hundred kilobytes freed", 300, 0, 0, false},
        {"room for a rate not known yet", 2 * kMB, 0, 0, true},
        {"room for a second of the recording", 2 * kMB, 0, megabytePerSecond, false},
        {"room for some seconds of the recording", 11 * kMB, 0, megabytePerSecond, true},
        {"the same room, above a minimum", 11 * kMB, 5 * kMB, megabytePerSecond, false},
        {"room above the minimum", 20 * kMB, 5 * kMB, megabytePerSecond, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskSpaceGuard::HasRoom(c.freeKB, c.minKB, c.bytesPerSecond), c.room) << c.name;
}

class DiskSpaceGuardResume : public ::testing::Test {
protected:
    // Tries to resume `after` seconds on, with `freeKB` free above a 1 MB minimum, at wall-clock
    // second `nowSeconds`.
    std::vector<DiskSpaceGuard::Stopped> Resume(int after, int64_t freeKB, int64_t nowSeconds = 1000) {
        now += std::chrono::seconds(after);
        return guard.Resume(freeKB, kMB, nowSeconds);
    }
    BootClock::time_point now = BootClock::time_point{} + std::chrono::hours(1);
    DiskSpaceGuard guard{[this] { return now; }};
};

// The stopped recordings are tried every few seconds, all together once the disk has room for
// all of them, and once only.
TEST_F(DiskSpaceGuardResume, StoppedRecordingsGoOnTogetherOnceTheDiskHasRoomForAll) {
    guard.Stop({0, RecordPurpose::Manual, 900, INT64_MAX, 0, 512 * 1024});
    guard.Stop({1, RecordPurpose::Motion, 950, 2000, 5, 512 * 1024});
    EXPECT_TRUE(Resume(1, 100 * kMB).empty()) << "before the first try is due";
    EXPECT_TRUE(Resume(2, 8 * kMB).empty()) << "room for one of them only";
    EXPECT_TRUE(Resume(1, 100 * kMB).empty()) << "tried again before its time";
    const auto due = Resume(2, 12 * kMB);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].purpose, RecordPurpose::Manual);
    EXPECT_EQ(due[1].slot, 1);
    EXPECT_EQ(due[1].since, 950);
    EXPECT_EQ(due[1].what, 5u);
    EXPECT_TRUE(Resume(3, 100 * kMB).empty()) << "started once";
}

// A clip whose time ran out while the disk was short ends there; the person's stop holds.
TEST_F(DiskSpaceGuardResume, ClipsPastTheirTimeAndRecordingsThePersonStoppedDoNotGoOn) {
    const struct {
        const char* name;
        int64_t endsAt;
        bool forgotten;
        size_t resumed;
    } cases[] = {
        {"a clip within its time", 1100, false, 1},
        {"a clip whose time is over", 1000, false, 0},
        {"a recording the person stopped", INT64_MAX, true, 0},
    };
    for (const auto& c : cases) {
        DiskSpaceGuard fresh{[this] { return now; }};
        fresh.Stop({3, RecordPurpose::Scheduler, 900, c.endsAt, 1, 0});
        if (c.forgotten) fresh.Forget(3, RecordPurpose::Scheduler);
        EXPECT_EQ(fresh.Holds(3, RecordPurpose::Scheduler), !c.forgotten) << c.name;
        now += DiskSpaceGuard::kResumeInterval;
        EXPECT_EQ(fresh.Resume(100 * kMB, kMB, 1000).size(), c.resumed) << c.name;
        EXPECT_FALSE(fresh.Holds(3, RecordPurpose::Scheduler)) << c.name;
    }
}

TEST(DiskSpaceGuard, TheNoticeIsToldOnceARun) {
    DiskSpaceGuard guard;
    EXPECT_TRUE(guard.TakeNotice());
    EXPECT_FALSE(guard.TakeNotice());
    EXPECT_FALSE(guard.TakeNotice());
}

// A guard run by its tick over a disk whose free space the test sets, with the hub's side recorded.
class DiskSpaceGuardTick : public ::testing::Test {
protected:
    void SetUp() override {
        g.m_bVideoMinFree = 1;
        g.m_nVideoMinFreeMB = 5;
        g.m_strVideoFolder = "/v";
        DiskSpaceGuard::Host host;
        host.freeKB = [this](const std::string& folder) {
            folders.push_back(folder);
            return freeKB;
        };
        host.log = [this](const std::string& line) { log.push_back(line); };
        host.notice = [this](const std::string& text) { notices.push_back(text); };
        host.exiting = [this] { return exiting; };
        host.folderFailed = [this](const std::string&) { return folderFailed; };
        host.folderFaultText = [](const std::string& folder, const FolderFault& fault) {
            return folder + (fault.missing ? " cannot be made" : " cannot be written");
        };
        host.logFolderOnce = [this](const std::string&, const std::string& text) { log.push_back(text); };
        host.anyToStop = [this] { return !running.empty(); };
        host.running = [this] { return running; };
        host.stopAll = [this] {
            stoppedWhileStopping.push_back(guard.StoppingForSpace());
            for (const auto& r : running) guard.PersonStopped(r.slot);  // as OnStopRecord does
            running.clear();
        };
        host.resume = [this](const DiskSpaceGuard::Stopped& s) { resumed.push_back(s.slot); };
        host.resumed = [this] { ++refreshed; };
        guard.SetHost(std::move(host));
    }
    void Tick(std::chrono::seconds after, int64_t free) {
        now += after;
        freeKB = free;
        guard.Tick(g);
    }

    CGeneralData g;
    BootClock::time_point now = BootClock::time_point{} + std::chrono::hours(1);
    DiskSpaceGuard guard{[this] { return now; }};
    FakeClock wall{1000};
    int64_t freeKB = 100 * kMB;
    bool exiting = false, folderFailed = false;
    std::vector<DiskSpaceGuard::Stopped> running;
    std::vector<std::string> folders, log, notices;
    std::vector<bool> stoppedWhileStopping;
    std::vector<int> resumed;
    int refreshed = 0;
};

// One tick: only a known free space below a minimum that is on stops what runs, said first in the
// log and once in a box.
TEST_F(DiskSpaceGuardTick, ATickStopsWhatRunsOnlyBelowAMinimumThatIsOn) {
    const struct {
        const char* name;
        int minimumOn;
        int64_t freeKB;
        bool runs;
        bool stops;
    } cases[] = {
        {"the minimum off", 0, 0, true, false},
        {"an unknown free space", 1, -1, true, false},
        {"room above the minimum", 1, 5 * kMB, true, false},
        {"nothing running", 1, 4 * kMB, false, false},
        {"below the minimum", 1, 5 * kMB - 1, true, true},
    };
    for (const auto& c : cases) {
        SetUp();
        log.clear();
        notices.clear();
        stoppedWhileStopping.clear();
        g.m_bVideoMinFree = c.minimumOn;
        running.clear();
        if (c.runs) running.push_back({0, RecordPurpose::Manual, 0, INT64_MAX, 0, 0});
        Tick(std::chrono::seconds(1), c.freeKB);
        EXPECT_EQ(stoppedWhileStopping, c.stops ? std::vector<bool>{true} : std::vector<bool>{}) << c.name;
        EXPECT_FALSE(guard.StoppingForSpace()) << c.name;
        EXPECT_EQ(guard.Holds(0, RecordPurpose::Manual), c.stops)
            << c.name << ": the tick's stop is not the person's";
        EXPECT_EQ(log, c.stops
                           ? std::vector<std::string>{"Failed to record video because the free space is less "
                                                      "than 5 MB"}
                           : std::vector<std::string>{})
            << c.name;
        if (c.minimumOn) {
            EXPECT_EQ(folders.back(), "/v") << c.name;
        }
    }
    EXPECT_EQ(notices,
              std::vector<std::string>{"Video recording stopped: the free space of the folder /v is less "
                                       "than 5 MB. Free some space on the disk or check it, then start "
                                       "the recording again."});
}

// What the tick stopped starts again once the disk has room above the minimum for it, all of it
// together, then the view is refreshed once; a second stop tells no second box, and what the
// person stopped since stays stopped.
TEST_F(DiskSpaceGuardTick, WhatTheTickStoppedGoesOnOnceTheDiskHasRoomAboveTheMinimum) {
    running = {{0, RecordPurpose::Manual, 0, INT64_MAX, 0, 1 << 20},
               {1, RecordPurpose::Motion, 990, 1100, 1, 0}};
    Tick(std::chrono::seconds(0), 4 * kMB);
    ASSERT_EQ(stoppedWhileStopping.size(), 1u);
    Tick(DiskSpaceGuard::kResumeInterval, 6 * kMB);
    EXPECT_TRUE(resumed.empty()) << "above the minimum, short of ten seconds of the recordings";
    Tick(DiskSpaceGuard::kResumeInterval, 20 * kMB);
    EXPECT_EQ(resumed, (std::vector<int>{0, 1}));
    EXPECT_EQ(refreshed, 1);

    running = {{2, RecordPurpose::Manual, 0, INT64_MAX, 0, 0},
               {3, RecordPurpose::Manual, 0, INT64_MAX, 0, 0}};
    Tick(std::chrono::seconds(1), 1 * kMB);
    guard.PersonStopped(3);
    resumed.clear();
    Tick(DiskSpaceGuard::kResumeInterval, 100 * kMB);
    EXPECT_EQ(resumed, std::vector<int>{2});
    EXPECT_EQ(notices.size(), 1u) << "the box is told once a run";
}

// A start is refused below the minimum, or when the folder's free space cannot be read because
// the folder cannot be made; a snapshot below its own minimum or on an unknown disk.
TEST_F(DiskSpaceGuardTick, StartsAndSnapshotsAreRefusedForTheirDisk) {
    TempFolder temp{"kv-diskguard"};
    const std::string file = (temp.Path() / "a-file").string();
    std::ofstream(file) << "x";
    const struct {
        const char* name;
        int minimumOn;
        int64_t freeKB;
        std::string folder;
        bool refused;
        std::string notice;
    } cases[] = {
        {"the minimum off", 0, 0, "/v", false, ""},
        {"room enough", 1, 5 * kMB, "/v", false, ""},
        {"below the minimum", 1, 1, "/v", true,
         "Video recording could not start: the free space of the folder /v is less than 5 MB. Free some "
         "space on the disk or check it, then start the recording again."},
        {"a folder that can be written after all", 1, -1, temp.Path().string(), false, ""},
        {"a folder that cannot be made", 1, -1, file + "/videos", true,
         "Video recording could not start. " + file + "/videos cannot be made"},
    };
    for (const auto& c : cases) {
        guard = DiskSpaceGuard{[this] { return now; }};
        SetUp();
        notices.clear();
        log.clear();
        g.m_bVideoMinFree = c.minimumOn;
        g.m_strVideoFolder = c.folder;
        freeKB = c.freeKB;
        EXPECT_EQ(guard.RefuseRecording(g), c.refused) << c.name;
        EXPECT_EQ(notices, c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice})
            << c.name;
    }

    const struct {
        const char* name;
        int minimumOn, minMB;
        int64_t freeKB;
        bool refused;
    } snapshots[] = {
        {"the minimum off", 0, 5, 0, false},     {"room enough", 1, 5, 5 * kMB, false},
        {"below", 1, 5, 5 * kMB - 1, true},      {"an unknown free space", 1, 5, -1, true},
        {"a negative minimum", 1, -5, 0, false},
    };
    for (const auto& c : snapshots) {
        g.m_bSnapMinFree = c.minimumOn;
        g.m_nSnapMinFreeMB = c.minMB;
        g.m_strSnapshotFolder = "/s";
        freeKB = c.freeKB;
        EXPECT_EQ(guard.SnapshotBelowMinimum(g), c.refused) << c.name;
    }
}

// A writer that failed on its disk, or waits for it, is told in one box a run, naming how the disk
// failed; a folder that refuses every file has its own box, and leaving shows none.
TEST_F(DiskSpaceGuardTick, AFailedOrWaitingWritersDiskIsToldOnceARun) {
    const struct {
        const char* name;
        bool waits, started, box, exiting, folderFailed;
        int error;
        std::string notice;
    } cases[] = {
        {"a full disk", false, true, true, false, false, ENOSPC,
         "Video recording stopped: the disk of the folder /v is full. Free some space on the disk or check "
         "it, then start the recording again."},
        {"a failing disk at the start", false, false, true, false, false, EIO,
         "Video recording could not start: the disk of the folder /v cannot be written (Input/output "
         "error). Free some space on the disk or check it, then start the recording again."},
        {"the compressor's failure", false, true, true, false, false, 0, ""},
        {"no box asked", false, true, false, false, false, ENOSPC, ""},
        {"a folder with its own box", false, true, true, false, true, ENOSPC, ""},
        {"while leaving", false, true, true, true, false, ENOSPC, ""},
        {"a recording that waits", true, true, true, false, false, EDQUOT,
         "Video recording waits for its disk: the disk of the folder /v is full. The recording goes on in a "
         "new file once the disk takes it again, or stops after a minute. Free some space on the disk or "
         "check it."},
    };
    for (const auto& c : cases) {
        guard = DiskSpaceGuard{[this] { return now; }};
        SetUp();
        notices.clear();
        exiting = c.exiting;
        folderFailed = c.folderFailed;
        if (c.waits)
            guard.RecordingWaits("/v/1.avi", c.error);
        else
            guard.WriterFailed(c.started, "/v/1.avi", c.error, c.box);
        EXPECT_EQ(notices, c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice})
            << c.name;
        guard.ShowStopBox(true, "again");
        EXPECT_EQ(notices.size(), c.exiting ? 0u : 1u) << c.name << ": once a run";
    }
}

}  // namespace
