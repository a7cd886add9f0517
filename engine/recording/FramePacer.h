#pragma once
#include <chrono>
#include <cstdint>

#include "platform/app/Clock.h"

// Keeps a recording's frame count in step with the clock, so the file plays as long as it was
// recorded at the rate it declares. Frame k is taken once its period [k / fps, (k + 1) / fps) has
// passed, with the picture of that moment; the end takes the frames of the time left, rounded to
// the nearest period. A step that comes late takes the frames it missed (the recorder repeats its
// picture); an extra step in the same frame period takes none. Not thread-safe: one recording
// thread uses it.
class FramePacer {
public:
    using Clock = BootClock;
    // At most this many frames are taken in one step, so a stall does not turn into a burst.
    static constexpr int kMaxPerStep = 10;
    // Frames owed beyond this are given up (dropped) rather than caught up.
    static constexpr int kMaxOwed = 50;

    // A recording of `fps` frames a second (at least 1) whose first frame is due at `start`.
    FramePacer(Clock::time_point start, int fps);

    // The frames to write at `now` (0 to kMaxPerStep); they count as written.
    int Take(Clock::time_point now);
    // The last frames, when the recording ends at `now`: at least one frame in all.
    int TakeFinal(Clock::time_point now);

    int Fps() const { return m_fps; }
    int64_t Written() const { return m_written; }
    // Frames taken beyond one per step: pictures repeated to make up for a late step.
    int64_t Repeated() const { return m_repeated; }
    int64_t Dropped() const { return m_dropped; }

private:
    int TakeDue(int64_t due, int maxNow, bool step);

    Clock::time_point m_start;
    int m_fps;
    int64_t m_written = 0;
    int64_t m_repeated = 0;
    int64_t m_dropped = 0;
};
