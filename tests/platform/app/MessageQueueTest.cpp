/*
 * Exercises a message queue and a periodic thread across real threads. Sends from a worker thread
 * have to be handled on the thread that made the queue, so the tests wait with WaitUntil on that
 * thread before they join the worker. HeldCalls blocks delivery of queued calls, which lets a test
 * close the queue while a sender is still waiting. The periodic thread is then checked for its
 * ticks, for refusing a second start and for being gone after its stop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/app/MessageQueue.h"
#include "platform/app/PeriodicThread.h"
#include "tests/kit/CoreApp.h"
#include "tests/kit/WaitUntil.h"

namespace {
// Swallows the queued calls of the objects it filters, as an owner that never gets to them.
class HeldCalls : public QObject {
public:
    std::atomic<int> count{0};
    bool eventFilter(QObject*, QEvent* event) override {
        // Other events pass through untouched. Returning true for a queued call keeps Qt from
        // delivering it to its receiver.
        if (event->type() != QEvent::MetaCall) return false;
        ++count;
        return true;
    }
};

// Whether a thread of this process carries `name`.
bool ThreadNamed(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        // The kernel keeps at most 15 bytes of a thread's name here, so a longer `name` would
        // never match.
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) return true;
    }
    return false;
}

TEST(MessageQueue, SendFromAWorkerRunsOnTheOwnerThreadAndReturnsTheResult) {
    CoreApp();
    QThread* handlerThread = nullptr;
    MessageQueue q([&](uint32_t m, uint64_t w, int64_t l) -> int64_t {
        handlerThread = QThread::currentThread();
        // The two replies differ in kind: 0x88a gives a negative result, and 0x891 with 2 and 5
        // gives 7, which shows both parameters arrive.
        return m == 0x88a ? -1 : static_cast<int64_t>(w) + l;
    });
    std::atomic<int64_t> r1{0}, r2{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        r1 = q.SendMessage(0x88a, 0, 3);
        r2 = q.SendMessage(0x891, 2, 5);
        done = true;
    });
    // Joining first would hang: the worker waits for an answer that this thread has to produce.
    WaitUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(r1, -1);
    EXPECT_EQ(r2, 7);
    EXPECT_EQ(handlerThread, QThread::currentThread());
    EXPECT_EQ(q.SendMessage(0x891, 1, 1), 2);  // on the owner thread: at once
}

TEST(MessageQueue, PostedMessagesArriveInOrder) {
    CoreApp();
    std::vector<uint32_t> seen;
    MessageQueue q([&](uint32_t m, uint64_t, int64_t) -> int64_t {
        seen.push_back(m);
        return 0;
    });
    q.PostMessage(1);
    q.PostMessage(2);
    q.PostMessage(3);
    EXPECT_TRUE(seen.empty());
    WaitUntil([&] { return seen.size() == 3; });
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(MessageQueue, CloseReleasesAWaitingSenderAndDropsQueuedMessages) {
    CoreApp();
    int handled = 0;
    MessageQueue q([&](uint32_t, uint64_t, int64_t) -> int64_t { return ++handled; });
    // The owner is busy exiting: what the worker sends reaches it and is never handled.
    HeldCalls held;
    QCoreApplication::instance()->installEventFilter(&held);
    std::atomic<int64_t> result{0};
    std::thread worker([&] { result = q.SendMessage(5); });
    // Without this wait the close could come before the send, and no sender would be waiting to be
    // released.
    EXPECT_TRUE(WaitUntil([&] { return held.count > 0; }));  // the worker waits for its answer
    q.Close();
    worker.join();
    EXPECT_EQ(result, MessageQueue::kClosedResult);
    // The filter goes before the last post, so that `handled` staying 0 is due to the closed queue
    // and not to swallowed events.
    QCoreApplication::instance()->removeEventFilter(&held);
    q.PostMessage(6);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
}

TEST(PeriodicThread, TicksUntilStoppedAndStopJoins) {
    PeriodicThread t;
    std::atomic<int> ticks{0};
    ASSERT_TRUE(t.Start("test tick", std::chrono::milliseconds(5), [&] { ++ticks; }));
    EXPECT_FALSE(t.Start("again", std::chrono::milliseconds(5), [] {}));
    while (ticks < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t.Stop();
    EXPECT_FALSE(t.IsRunning());
    // This holds right after Stop only if Stop waits for the thread to end.
    EXPECT_FALSE(ThreadNamed("test tick")) << "the thread outlived its stop";
}
}  // namespace
