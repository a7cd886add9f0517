#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "engine/housekeeping/BackupWorker.h"
#include "tests/kit/WaitUntil.h"

namespace {
using namespace std::chrono_literals;

// A backup held in a system call that does not return (a hung share): it hears no stop.
struct Held {
    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
    std::atomic<bool> ended{false};
    std::atomic<int> ownerCalls{0};  // calls that reached the owner
    std::atomic<int> refused{0};     // calls the worker did not run
};

BackupWorker::Job HeldJob(const std::shared_ptr<Held>& held) {
    return [held](std::stop_token, const std::function<void(const std::string&)>& log,
                  const BackupWorker::OwnerCall& owner) {
        log("copying");
        owner([&] { ++held->ownerCalls; });
        held->entered = true;
        while (!held->released) std::this_thread::yield();
        log("late line");
        if (!owner([&] { ++held->ownerCalls; })) ++held->refused;
        held->ended = true;
    };
}

TEST(BackupWorker, ABackupThatHeedsTheStopEndsWithinTheBound) {
    std::atomic<int> notices{0};
    BackupWorker worker([&] { ++notices; });
    ASSERT_TRUE(worker.Start([](std::stop_token stop, const auto& log, const auto&) {
        while (!stop.stop_requested()) std::this_thread::yield();
        log("stopped");
    }));
    EXPECT_FALSE(worker.Wait(10ms));  // still running
    EXPECT_TRUE(worker.Stop(30s));
    EXPECT_FALSE(worker.Running());
    EXPECT_EQ(worker.TakeLines(), std::vector<std::string>{"stopped"});
    EXPECT_TRUE(worker.Start([](std::stop_token, const auto&, const auto&) {}));  // the next one may run
    EXPECT_TRUE(worker.Wait(30s));
}

// A backup that does not end in time is left: the owner goes on at once and is told nothing more,
// the backup no longer reaches what the owner lent it, and no backup starts beside it.
TEST(BackupWorker, AnAbandonedBackupNeitherHoldsNorTellsItsOwner) {
    const auto held = std::make_shared<Held>();
    auto notices = std::make_shared<std::atomic<int>>(0);
    {
        BackupWorker worker([notices] { ++*notices; });
        ASSERT_TRUE(worker.Start(HeldJob(held)));
        ASSERT_TRUE(WaitUntil([&] { return held->entered.load(); }));
        EXPECT_FALSE(worker.Stop(50ms));
        EXPECT_TRUE(worker.Stopping());
        EXPECT_EQ(worker.TakeLines(), std::vector<std::string>{"copying"});
        worker.Abandon();
        const int told = *notices;
        EXPECT_FALSE(worker.Start([](std::stop_token, const auto&, const auto&) {}));
        held->released = true;  // the share answers at last
        ASSERT_TRUE(WaitUntil([&] { return held->ended.load(); }));
        EXPECT_TRUE(worker.TakeLines().empty());
        EXPECT_EQ(*notices, told);
        EXPECT_EQ(held->ownerCalls, 1);
        EXPECT_EQ(held->refused, 1);
    }  // destroyed without waiting for the thread it left
}
}  // namespace
