#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "engine/recording/RingQueue.h"

namespace {

// Steps of pushes (n > 0: push n) and pops (n < 0: pop -n) run against a deque: the queue hands
// back what was pushed, first in first out, however its ring wraps and grows.
TEST(RingQueue, HandsBackWhatWasPushedInOrderAcrossWrapsAndGrowth) {
    struct Case {
        const char* name;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"fills and empties", {8, -8}},
        {"wraps round", {6, -4, 5, -7}},
        {"grows while wrapped", {6, -4, 7, -9}},
        {"grows twice while wrapped", {7, -5, 30, -10, 12, -34}},
        {"one at a time", {1, -1, 1, -1, 1, 1, -2}},
    };
    for (const Case& c : cases) {
        RingQueue<int> queue;
        std::deque<int> expected;
        int next = 0;
        for (int step : c.steps) {
            for (int i = 0; i < step; ++i) {
                queue.Push(next);
                expected.push_back(next++);
            }
            for (int i = 0; i < -step; ++i) {
                ASSERT_FALSE(queue.Empty()) << c.name;
                EXPECT_EQ(queue.Pop(), expected.front()) << c.name;
                expected.pop_front();
            }
            EXPECT_EQ(queue.Size(), expected.size()) << c.name;
        }
        EXPECT_TRUE(queue.Empty()) << c.name;
    }
}

// The ring keeps the room it grew to, and what was popped is no longer held by it.
TEST(RingQueue, KeepsItsRoomAndNothingPopped) {
    RingQueue<std::shared_ptr<int>> queue;
    std::vector<std::weak_ptr<int>> popped;
    for (int i = 0; i < 20; ++i) queue.Push(std::make_shared<int>(i));
    const size_t room = queue.Capacity();
    ASSERT_GE(room, 20u);
    for (int round = 0; round < 3; ++round) {
        while (!queue.Empty()) popped.push_back(queue.Pop());
        for (const auto& p : popped) EXPECT_TRUE(p.expired());
        for (size_t i = 0; i < room; ++i) queue.Push(std::make_shared<int>(0));
        EXPECT_EQ(queue.Capacity(), room) << round;
    }
}

}  // namespace
