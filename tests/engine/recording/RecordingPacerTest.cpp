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
        {"punctual steps write one frame each", {{40ms, 0}, {140ms, 1}, {240ms, 1}, {340ms, 1}}, 0, 0},
        {"a second step in the same period writes none",
         {{140ms, 1}, {190ms, 0}, {240ms, 1}, {299ms, 0}},
         0,
         0},
        {"a late step makes up the frames it missed", {{140ms, 1}, {550ms, 4}, {560ms, 0}, {640ms, 1}}, 3, 0},
        {"a step before the start writes none", {{-5ms, 0}, {0ms, 0}, {100ms, 1}}, 0, 0},
        // After a 10 s stall 100 frames are owed: 50 are given up, the rest come 10 a step.
        {"a long stall is caught up in bounded bursts",
         {{100ms, 1},
          {10100ms, 10},
          {10101ms, 10},
          {10102ms, 10},
          {10103ms, 10},
          {10104ms, 10},
          {10105ms, 0}},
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
    pacer.TakeFinal(start + 5000ms);
    EXPECT_EQ(pacer.Written(), 50);
    EXPECT_EQ(pacer.Dropped(), 0);
}

// A recording holds as many frames as its length, rounded to the nearest period: five seconds at
// 10 fps are 50 frames, never 51; even the shortest holds one.
TEST(RecordingPacer, TheEndTakesTheFramesOfItsLength) {
    const struct {
        std::chrono::milliseconds lastStep, end;
        int64_t total;
    } cases[] = {
        {4950ms, 5000ms, 50}, {4999ms, 5001ms, 50}, {4900ms, 4960ms, 50},
        {4900ms, 4940ms, 49}, {0ms, 30ms, 1},       {1000ms, 1003ms, 10},
    };
    for (const auto& c : cases) {
        const Clock::time_point start = Clock::time_point{} + 1h;
        FramePacer pacer(start, 10);
        for (auto t = 0ms; t <= c.lastStep; t += 100ms) pacer.Take(start + t);
        pacer.Take(start + c.lastStep);
        pacer.TakeFinal(start + c.end);
        EXPECT_EQ(pacer.Written(), c.total) << c.end.count() << " ms";
    }
}

}  // namespace
