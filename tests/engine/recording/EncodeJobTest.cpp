#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "engine/recording/EncodeJob.h"

namespace {

// Captures that may throw when moved: the job keeps them on the heap so its own moves never throw.
struct ThrowingMove {
    std::shared_ptr<int> token;
    int* runs;
    ThrowingMove(std::shared_ptr<int> t, int* r) : token(std::move(t)), runs(r) {}
    ThrowingMove(const ThrowingMove&) = default;
    ThrowingMove(ThrowingMove&& other) noexcept(false) : token(std::move(other.token)), runs(other.runs) {}
    void operator()() const { ++*runs; }
};

// A job runs its callable wherever it was moved, leaves nothing behind when moved from, and
// releases what it captured when reset, reassigned or destroyed, inline or on the heap alike.
TEST(EncodeJob, RunsWhereMovedAndReleasesItsCaptures) {
    struct Case {
        const char* name;
        std::function<EncodeJob(std::shared_ptr<int> token, int* runs)> make;
    };
    const Case cases[] = {
        {"small",
         [](std::shared_ptr<int> token, int* runs) { return EncodeJob([token, runs] { ++*runs; }); }},
        {"too large to sit inline",
         [](std::shared_ptr<int> token, int* runs) {
             std::array<char, 2 * EncodeJob::kInlineSize> pad{};
             return EncodeJob([token, runs, pad] { *runs += 1 + pad[0]; });
         }},
        {"throws when moved", [](std::shared_ptr<int> token,
                                 int* runs) { return EncodeJob(ThrowingMove(std::move(token), runs)); }},
        {"a std::function",
         [](std::shared_ptr<int> token, int* runs) {
             return EncodeJob(std::function<void()>([token, runs] { ++*runs; }));
         }},
    };
    for (const Case& c : cases) {
        int runs = 0;
        auto token = std::make_shared<int>(0);
        const std::weak_ptr<int> held = token;

        EncodeJob first = c.make(std::move(token), &runs);
        ASSERT_TRUE(first) << c.name;
        EncodeJob second(std::move(first));
        EXPECT_FALSE(first) << c.name;
        second();
        EXPECT_EQ(runs, 1) << c.name;
        EXPECT_EQ(held.use_count(), 1) << c.name << ": a move left a copy behind";

        EncodeJob third;
        third = std::move(second);
        EXPECT_FALSE(second) << c.name;
        third();
        EXPECT_EQ(runs, 2) << c.name;
        third.Reset();
        EXPECT_FALSE(third) << c.name;
        EXPECT_TRUE(held.expired()) << c.name << ": Reset kept the captures";

        // Assigned over and destroyed.
        auto other = std::make_shared<int>(0), last = std::make_shared<int>(0);
        const std::weak_ptr<int> otherHeld = other, lastHeld = last;
        {
            EncodeJob job = c.make(std::move(other), &runs);
            job = EncodeJob([] {});
            EXPECT_TRUE(otherHeld.expired()) << c.name << ": assignment kept the old captures";
            job = c.make(std::move(last), &runs);
        }
        EXPECT_TRUE(lastHeld.expired()) << c.name << ": destruction kept the captures";
        EXPECT_EQ(runs, 2) << c.name;
    }
}

}  // namespace
