#include <gtest/gtest.h>

#include <vector>

#include "engine/recording/FramePacer.h"

namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

struct Step {
    std::chrono::milliseconds at;  // since the recording started
    int frames;                    // the pacer hands out
};

TEST(RecordingPacer, FrameCountFollowsTheClock) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        int64_t repeated, dropped;
    } cases[] = {
        {"punctual steps write one frame each", {{40ms, 1}, {140ms, 1}, {240ms, 1}, {340ms, 1}}, 0, 0},
        {"a second step in the same period writes none",
         {{40ms, 1}, {90ms, 0}, {140ms, 1}, {199ms, 0}},
         0,
         0},
        {"a late step makes up the frames it missed", {{40ms, 1}, {450ms, 4}, {460ms, 0}, {540ms, 1}}, 3, 0},
        {"a step before the start writes none", {{-5ms, 0}, {0ms, 1}}, 0, 0},
        // After a 10 s stall 100 frames are owed: 50 are given up, the rest come 10 a step.
        {"a long stall is caught up in bounded bursts",
         {{0ms, 1}, {10000ms, 10}, {10001ms, 10}, {10002ms, 10}, {10003ms, 10}, {10004ms, 10}, {10005ms, 0}},
         45,
         50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point start{};
        FramePacer pacer(start + 1h, 10);  // away from the clock's epoch, so "before" exists
        int64_t total = 0;
        for (const Step& s : c.steps) {
            EXPECT_EQ(pacer.Take(start + 1h + s.at), s.frames) << s.at.count() << " ms";
            total += s.frames;
        }
        EXPECT_EQ(pacer.Written(), total);
        EXPECT_EQ(pacer.Repeated(), c.repeated);
        EXPECT_EQ(pacer.Dropped(), c.dropped);
    }
}

TEST(RecordingPacer, JitteredAndMissedStepsKeepTheDeclaredRate) {
    const Clock::time_point start = Clock::time_point{} + 1h;
    FramePacer pacer(start, 10);
    // Five seconds of steps 100 ms apart, each up to 45 ms off, every seventh one missed.
    const int jitter[] = {0, 45, -40, 35, 10, -45, 30, 40, -30, 20};
    for (int i = 0; i < 50; ++i)
        if (i % 7 != 6) pacer.Take(start + std::chrono::milliseconds(100 * i + 50 + jitter[i % 10]));
    EXPECT_EQ(pacer.Written(), 50);
    EXPECT_EQ(pacer.Dropped(), 0);
}

}  // namespace
