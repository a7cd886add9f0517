#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

// Seconds since 1970 (UTC). Every "now" of the programs comes from here, so tests can fix it.
int64_t NowSeconds();

// Test seam: replaces the clock until reset with an empty function. Not for production code.
void SetClockForTest(std::function<int64_t()> clock);

// The programs' one monotonic clock, for deadlines, time-outs, pacing and "how long since". It counts
// from boot and goes on while the machine sleeps, so a suspend shows as the time it took; it never
// steps with the wall clock. Its time points are a type of their own, so they cannot be mixed with
// another clock's by mistake. Waits (condition variables, futures) take them as they are.
struct BootClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<BootClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};

// The processor time the calling thread has used so far, for counters that tell where time goes.
std::chrono::nanoseconds ThreadCpuTime() noexcept;
