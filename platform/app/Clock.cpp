/*
 * Reads the system's clocks, with a replaceable source for the wall clock alone. The atomic flag
 * lets ordinary calls skip the mutex that guards the replacement.
 */
#include "platform/app/Clock.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {
std::mutex g_mutex;
std::function<int64_t()> g_clock;
std::atomic<bool> g_overridden{false};
}  // namespace

int64_t NowSeconds() {
    if (g_overridden.load(std::memory_order_acquire)) {
        // The replacement runs under the lock, so it must not call NowSeconds or SetClockForTest
        // itself.
        std::lock_guard lock(g_mutex);
        // Tested again because a reset may come between the flag and the lock.
        if (g_clock) return g_clock();
    }
    return static_cast<int64_t>(std::time(nullptr));
}

void SetClockForTest(std::function<int64_t()> clock) {
    std::lock_guard lock(g_mutex);
    g_clock = std::move(clock);
    g_overridden.store(static_cast<bool>(g_clock), std::memory_order_release);
}

BootClock::time_point BootClock::now() noexcept {
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);  // cannot fail on Linux
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

std::chrono::nanoseconds ThreadCpuTime() noexcept {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}
