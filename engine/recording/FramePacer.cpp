#include "engine/recording/FramePacer.h"

#include <algorithm>

FramePacer::FramePacer(Clock::time_point start, int fps) : m_start(start), m_fps(std::max(fps, 1)) {}

int FramePacer::Take(Clock::time_point now) {
    if (now < m_start) return 0;
    const int64_t elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_start).count();
    // Frame k covers [k / fps, (k + 1) / fps): it is due once its period has begun.
    const int64_t due = elapsedNs * m_fps / 1'000'000'000 + 1;
    int64_t owed = due - m_written - m_dropped;
    if (owed <= 0) return 0;
    if (owed > kMaxOwed) {
        m_dropped += owed - kMaxOwed;
        owed = kMaxOwed;
    }
    const int n = static_cast<int>(std::min<int64_t>(owed, kMaxPerStep));
    m_written += n;
    m_repeated += n - 1;
    return n;
}
