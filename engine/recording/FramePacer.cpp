/*
 * Turns elapsed time into the count of frames due since the start, then takes what is neither
 * written nor dropped yet.
 */
#include "engine/recording/FramePacer.h"

#include <algorithm>

FramePacer::FramePacer(Clock::time_point start, int fps) : m_start(start), m_fps(std::max(fps, 1)) {}

int FramePacer::Take(Clock::time_point now) {
    if (now < m_start) return 0;
    const int64_t elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_start).count();
    return TakeDue(elapsedNs * m_fps / 1'000'000'000, kMaxPerStep, true);
}

int FramePacer::TakeFinal(Clock::time_point now) {
    const int64_t elapsedNs =
        now < m_start ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_start).count();
    // Adding half a second's worth rounds: 100 ms at 25 fps is 2.5 periods, so 3 are due here but
    // 2 in Take.
    const int64_t due = (elapsedNs * m_fps + 500'000'000) / 1'000'000'000;
    // Nothing comes after: all it owes. Its frames are the time since the last step, not a
    // step that came late.
    return TakeDue(std::max<int64_t>(due, 1), kMaxOwed, false);
}

int FramePacer::TakeDue(int64_t due, int maxNow, bool step) {
    int64_t owed = due - m_written - m_dropped;
    if (owed <= 0) return 0;
    // With 70 owed, 20 are dropped and 50 stay; a step takes 10 and leaves 40 for later.
    if (owed > kMaxOwed) {
        m_dropped += owed - kMaxOwed;
        owed = kMaxOwed;
    }
    const int n = static_cast<int>(std::min<int64_t>(owed, maxNow));
    m_written += n;
    if (step) m_repeated += n - 1;
    return n;
}
