#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/recording/EncodeWorkers.h"
#include "tests/engine/recording/WorkerGate.h"

namespace {

// However many threads take the lanes' turns, each lane's jobs run in the order posted and never
// two of them at once.
TEST(EncodeWorkers, ALanesJobsRunInTheOrderPostedOneAtATime) {
    constexpr int kJobs = 300;
    struct Record {
        std::shared_ptr<EncodeWorkers::Lane> lane = EncodeWorkers::NewLane();
        std::vector<int> ran;  // written by the lane's one running job
        std::atomic<int> inside{0}, most{0};
    };
    std::array<Record, 4> records;
    EncodeWorkers workers(4);
    for (int i = 0; i < kJobs; ++i)
        for (Record& r : records)
            workers.Post(r.lane, [&r, i] {
                const int now = ++r.inside;
                r.most = std::max(r.most.load(), now);
                std::this_thread::yield();  // gives a second thread the time to come in
                r.ran.push_back(i);
                --r.inside;
            });
    workers.DrainAll();
    std::vector<int> inOrder(kJobs);
    for (int i = 0; i < kJobs; ++i) inOrder[static_cast<size_t>(i)] = i;
    for (const Record& r : records) {
        EXPECT_EQ(r.ran, inOrder);
        EXPECT_EQ(r.most, 1);
    }
}

// One thread, held while the jobs are posted: the lanes waiting take turns a job each, in the order
// they first had a job waiting, and a lane with more goes behind the others.
TEST(EncodeWorkers, LanesTakeTurnsJobByJob) {
    struct Case {
        const char* posted;    // lane letter and job number, in the order posted
        const char* expected;  // the order they run
    };
    const Case cases[] = {
        {"A0 A1 A2 B0 B1 B2 C0", "A0 B0 C0 A1 B1 A2 B2"},
        {"A0 B0 A1 B1 A2", "A0 B0 A1 B1 A2"},
        {"A0 A1 B0 C0 C1 C2 B1", "A0 B0 C0 A1 B1 C1 C2"},
        {"A0 A1 A2 A3", "A0 A1 A2 A3"},
        {"A0 B0 C0 D0 E0 F0 G0 H0 I0 J0 A1 J1", "A0 B0 C0 D0 E0 F0 G0 H0 I0 J0 A1 J1"},
    };
    for (const Case& c : cases) {
        WorkerGate gate;
        EncodeWorkers workers(1);
        workers.Post(EncodeWorkers::NewLane(), gate.Job());
        ASSERT_TRUE(gate.WaitHeld(1)) << c.posted;

        std::map<char, std::shared_ptr<EncodeWorkers::Lane>> lanes;
        std::vector<std::string> ran;  // written by the one thread
        std::istringstream posted(c.posted);
        for (std::string job; posted >> job;) {
            auto& lane = lanes[job[0]];
            if (!lane) lane = EncodeWorkers::NewLane();
            workers.Post(lane, [&ran, job] { ran.push_back(job); });
        }
        gate.Open();
        workers.DrainAll();
        std::string order;
        for (const std::string& job : ran) order += (order.empty() ? "" : " ") + job;
        EXPECT_EQ(order, c.expected) << c.posted;
    }
}

// What a job holds (a frame) is released by the time the lane counts as idle: when Drain or
// DrainAll returns, and when the workers are gone.
TEST(EncodeWorkers, AJobsCapturesAreReleasedBeforeItsLaneIsIdle) {
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<EncodeWorkers>&, const EncodeWorkers::Lane&)> wait;
    };
    const Case cases[] = {
        {"Drain", [](auto& workers, const auto& lane) { workers->Drain(lane); }},
        {"DrainAll", [](auto& workers, const auto&) { workers->DrainAll(); }},
        {"destructor", [](auto& workers, const auto&) { workers.reset(); }},
    };
    for (const Case& c : cases) {
        WorkerGate gate;
        auto workers = std::make_unique<EncodeWorkers>(2);
        const auto lane = EncodeWorkers::NewLane();
        workers->Post(lane, gate.Job());
        ASSERT_TRUE(gate.WaitHeld(1)) << c.name;
        std::atomic<int> ran{0};
        auto frame = std::make_shared<std::vector<uint8_t>>(64);
        const std::weak_ptr<std::vector<uint8_t>> held = frame;
        for (int i = 0; i < 3; ++i) workers->Post(lane, [frame, &ran] { ran += frame->size() == 64; });
        frame.reset();
        gate.Open();
        c.wait(workers, *lane);
        EXPECT_EQ(ran, 3) << c.name;
        EXPECT_TRUE(held.expired()) << c.name;
    }
}

}  // namespace
