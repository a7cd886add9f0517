// The web server's log lines on their way to the thread that writes the log.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "netserver/http/WebLogQueue.h"
#include "tests/kit/WaitUntil.h"

namespace {
TEST(WebLogQueue, OneWakeABatchAndTheLinesInTheirOrder) {
    int wakes = 0;
    std::vector<std::string> written;
    WebLogQueue queue(
        {.wake = [&] { ++wakes; }, .write = [&](std::string line) { written.push_back(line); }});
    queue.Put("a");
    queue.Put("b");
    EXPECT_EQ(wakes, 1) << "the second line finds the first waiting";
    EXPECT_TRUE(written.empty()) << "nothing is written on the putting thread";
    queue.Drain();
    EXPECT_EQ(written, (std::vector<std::string>{"a", "b"}));
    queue.Drain();
    EXPECT_EQ(written.size(), 2u) << "a drain with nothing waiting writes nothing";
    queue.Put("c");
    EXPECT_EQ(wakes, 2) << "a line after the drain starts a new batch";
    queue.Drain();
    EXPECT_EQ(written.back(), "c");
}

// Serving threads put while the log's thread drains whenever it is woken: every line arrives once,
// each thread's in its order, and no batch is left without a wake.
TEST(WebLogQueue, LinesOfManyThreadsEachArriveOnceInTheirOrder) {
    constexpr int kThreads = 4, kLines = 2000;
    std::atomic<int> wakes{0};
    std::vector<std::string> written;
    WebLogQueue queue(
        {.wake = [&] { ++wakes; }, .write = [&](std::string line) { written.push_back(line); }});
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&queue, t] {
                for (int i = 0; i < kLines; ++i) queue.Put(std::to_string(t) + ":" + std::to_string(i));
            });
        int drained = 0;
        ASSERT_TRUE(WaitUntil([&] {
            if (wakes.load() > drained) {
                drained = wakes.load();
                queue.Drain();
            }
            return written.size() == static_cast<size_t>(kThreads * kLines);
        })) << written.size()
            << " lines arrived";
    }
    std::map<int, int> next;
    for (const std::string& line : written) {
        const int t = std::stoi(line.substr(0, line.find(':')));
        EXPECT_EQ(std::stoi(line.substr(line.find(':') + 1)), next[t]++) << line;
    }
}
}  // namespace
