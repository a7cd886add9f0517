// The single view's delayed starts, counted down one tick a second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/DelayedStarts.h"

namespace {
// The owner's arrays and a journal of what the countdown told, one entry a call.
struct Delays {
    // Both arrays begin zeroed and are handed to the countdown below; the tests read `pending`
    // back as [action][slot] to see what it wrote there.
    DelayedStarts::Pending pending{};
    DelayedStarts::Seconds seconds{};
    // Stands in for the timer: the host's callbacks only flip it, and ticks come from the tests
    // calling Tick themselves.
    bool counting = false;
    std::vector<std::string> told;
    // Declared last, so that the arrays and the journal exist before it is built. The host's
    // callbacks hold this object's address, so a Delays must stay where it was made: a copy's
    // calls would land in the original's journal.
    DelayedStarts delays{pending, seconds, Host()};

    DelayedStarts::Host Host() {
        return {
            .refused = [this](int64_t slot) { told.push_back("refused " + std::to_string(slot)); },
            .startCountdown = [this] { counting = true; },
            .stopCountdown = [this] { counting = false; },
            .tellView =
                [this](DelayedStarts::Action a, int slot, bool on) {
                    // The action is written as its number, so "pending 2/15=1" is the monitor on
                    // slot 15 switched on.
                    told.push_back("pending " + std::to_string(a) + "/" + std::to_string(slot) + "=" +
                                   std::to_string(on));
                },
            .drawCount =
                [this](int left, const char* name, int slot) {
                    // Here the number before the slash is the seconds left, not the action:
                    // "monitor 1/15" is one second left on slot 15.
                    told.push_back(std::string(name) + " " + std::to_string(left) + "/" +
                                   std::to_string(slot));
                },
            .start =
                [this](DelayedStarts::Action a, int slot) {
                    told.push_back("start " + std::to_string(a) + "/" + std::to_string(slot));
                },
            .refreshView = [this] { told.push_back("refresh"); },
            .beep = [this](
                        int hz,
                        int ms) { told.push_back("beep " + std::to_string(hz) + "/" + std::to_string(ms)); },
        };
    }
    // The starts the next `ticks` ticks made, in order.
    std::vector<std::string> Starts(int ticks) {
        std::vector<std::string> starts;
        for (int t = 1; t <= ticks; ++t) {
            // Emptied before each tick, so a start is noted once, under the tick that made it; t
            // counts from this call, not from the request.
            told.clear();
            delays.Tick();
            for (const std::string& line : told)
                if (line.rfind("start ", 0) == 0) starts.push_back("t" + std::to_string(t) + " " + line);
        }
        return starts;
    }
};

TEST(DelayedStarts, EachDelayStartsItsActionWhenItsCountEnds) {
    using A = DelayedStarts::Action;
    const struct {
        const char* what;
        std::vector<std::pair<A, int>> requests;  // action, seconds, on slot 2
        std::vector<std::string> starts;          // within 25 ticks
    } cases[] = {
        {"a snapshot after 5 s", {{DelayedStarts::kSnapshot, 5}}, {"t5 start 3/2"}},
        {"a recording after 20 s", {{DelayedStarts::kRecord, 20}}, {"t20 start 1/2"}},
        // Ending in the same second, the alert goes first: it is the first the countdown visits.
        {"record and alert together",
         {{DelayedStarts::kRecord, 10}, {DelayedStarts::kAlert, 10}},
         {"t10 start 0/2", "t10 start 1/2"}},
        {"monitor and snapshot apart",
         {{DelayedStarts::kMonitor, 10}, {DelayedStarts::kSnapshot, 5}},
         {"t5 start 3/2", "t10 start 2/2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Delays d;
        for (auto [action, seconds] : c.requests) ASSERT_TRUE(d.delays.Request(action, seconds, 2));
        EXPECT_TRUE(d.counting);
        // The window outlasts the longest count, 20, by five ticks, so an action started twice or
        // late would show as well.
        EXPECT_EQ(d.Starts(25), c.starts);
        EXPECT_FALSE(d.counting) << "the countdown stops with the last count";
        for (auto [action, seconds] : c.requests) EXPECT_EQ(d.pending[action][2], 0);
    }
}

TEST(DelayedStarts, ASecondRequestCountsFromTheStartAgain) {
    Delays d;
    ASSERT_TRUE(d.delays.Request(DelayedStarts::kSnapshot, 10, 4));
    // Three of the ten seconds are used up here. Had the second request left the count running,
    // the start would come at t7 instead of t10.
    EXPECT_TRUE(d.Starts(3).empty());
    ASSERT_TRUE(d.delays.Request(DelayedStarts::kSnapshot, 10, 4));
    EXPECT_EQ(d.Starts(12), std::vector<std::string>{"t10 start 3/4"}) << "10 s after the second request";
}

TEST(DelayedStarts, TheViewIsToldDrawnAndRefreshedAndTheEndBeeps) {
    Delays d;
    ASSERT_TRUE(d.delays.Request(DelayedStarts::kMonitor, 2, 15));
    EXPECT_EQ(d.told, std::vector<std::string>{"pending 2/15=1"});
    EXPECT_EQ(d.pending[DelayedStarts::kMonitor][15], 1);
    d.told.clear();
    d.delays.Tick();
    EXPECT_EQ(d.told, std::vector<std::string>{"monitor 1/15"});
    d.told.clear();
    d.delays.Tick();
    // The whole order is held: the last count is drawn, the action starts, and only then is the
    // view told that nothing is pending.
    EXPECT_EQ(d.told, (std::vector<std::string>{"monitor 0/15", "start 2/15", "pending 2/15=0", "refresh",
                                                "beep 450/250"}));

    const struct {
        DelayedStarts::Action action;
        std::string name, beep;
    } tones[] = {{DelayedStarts::kAlert, "alert", "beep 300/300"},
                 {DelayedStarts::kRecord, "record", "beep 150/400"},
                 {DelayedStarts::kSnapshot, "snap", "beep 600/400"}};
    for (const auto& t : tones) {
        d.told.clear();
        ASSERT_TRUE(d.delays.Request(t.action, 1, 0));
        d.delays.Tick();
        // Entry 0 is the "pending" line the request itself made, so the draw of the first tick is
        // entry 1.
        EXPECT_EQ(d.told[1], t.name + " 0/0");
        EXPECT_EQ(d.told.back(), t.beep);
    }
}

TEST(DelayedStarts, ASlotOutOfRangeIsRefusedAndNothingCounts) {
    // Just below the range, just past it, and a value whose low 32 bits are zero: narrowed to an
    // int before the check, it would pass as slot 0.
    for (int64_t slot : {int64_t{-1}, int64_t{kSlotCount}, int64_t{1} << 40}) {
        Delays d;
        EXPECT_FALSE(d.delays.Request(DelayedStarts::kRecord, 10, slot));
        EXPECT_EQ(d.told, std::vector<std::string>{"refused " + std::to_string(slot)});
        EXPECT_FALSE(d.counting);
    }
}
}  // namespace
