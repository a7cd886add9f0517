#include <gtest/gtest.h>

#include "engine/recording/DiskSpaceGuard.h"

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

}  // namespace
