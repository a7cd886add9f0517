#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app/QueuedCall.h"
#include "tests/kit/WaitUntil.h"

namespace {
QCoreApplication* App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Each post's value is written, plainly, just before the post and read by its call: the worker
// is still running and is not joined until every call ran, so nothing but the post orders the
// two (a ThreadSanitizer build reports the reads otherwise).
TEST(QueuedCall, EachPostRunsOnTheOwnerThreadAndSeesWhatThePosterWroteBeforeIt) {
    App();
    std::array<int, 3> values{};
    std::vector<int> seen;
    std::vector<QThread*> threads;
    QueuedCall call([&] {
        threads.push_back(QThread::currentThread());
        seen.push_back(values[seen.size()]);
    });
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = 10 * static_cast<int>(i) + 7;
            call.Post();
        }
        while (!finished) std::this_thread::yield();
    });
    const bool ran = WaitUntil([&] { return seen.size() == values.size(); });
    finished = true;
    worker.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(seen, (std::vector<int>{7, 17, 27}));
    for (QThread* t : threads) EXPECT_EQ(t, App()->thread());
}

TEST(QueuedCall, APostToAnObjectThatIsGoneNeverRuns) {
    App();
    int runs = 0;
    auto call = std::make_unique<QueuedCall>([&] { ++runs; });
    std::thread([&] { call->Post(); }).join();
    call.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}
}  // namespace
