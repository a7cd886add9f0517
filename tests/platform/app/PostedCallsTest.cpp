#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app/PostedCalls.h"
#include "tests/kit/CoreApp.h"
#include "tests/kit/WaitUntil.h"

namespace {
// Each call reads, plainly, what its poster wrote just before posting it. The posting thread is
// not joined until every call ran, so only the post orders the two: a ThreadSanitizer build
// reports the reads when what orders them is out of its sight.
TEST(PostedCalls, CallsFromAnotherThreadRunInOrderOnTheOwnerAndSeeWhatThePosterWrote) {
    CoreApp();
    PostedCalls calls;
    std::array<int, 3> values{};
    std::vector<int> seen;
    std::vector<QThread*> threads;
    std::atomic<bool> finished{false};
    std::thread poster([&] {
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = 10 * static_cast<int>(i) + 7;
            calls.Post([&, i] {
                threads.push_back(QThread::currentThread());
                seen.push_back(values[i]);
            });
        }
        while (!finished) std::this_thread::yield();
    });
    const bool ran = WaitUntil([&] { return seen.size() == values.size(); });
    finished = true;
    poster.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(seen, (std::vector<int>{7, 17, 27}));
    for (QThread* t : threads) EXPECT_EQ(t, CoreApp()->thread());
}

TEST(PostedCalls, OnTheOwnerAPostOrRunRunsAtOnceAndAPostWaitsForTheEventLoop) {
    CoreApp();
    PostedCalls calls;
    std::vector<int> ran;
    calls.Post([&] { ran.push_back(1); });
    calls.PostOrRun([&] { ran.push_back(2); });
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_TRUE(WaitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
}

TEST(PostedCalls, CallsStillWaitingWhenTheObjectGoesAreDropped) {
    CoreApp();
    int runs = 0;
    auto calls = std::make_unique<PostedCalls>();
    std::thread([&] { calls->Post([&] { ++runs; }); }).join();
    calls.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}
}  // namespace
