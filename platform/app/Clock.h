#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

// Seconds since 1970 (UTC). Every "now" of the programs comes from here, so tests can fix it.
int64_t NowSeconds();

// Test seam: replaces the clock until reset with an empty function. Not for production code.
void SetClockForTest(std::function<int64_t()> clock);

// Monotonic time that goes on while the machine sleeps, so a suspend shows as the time it took.
// A steady_clock time point of its own epoch: compare it only with others from here.
std::chrono::steady_clock::time_point SinceBoot();
