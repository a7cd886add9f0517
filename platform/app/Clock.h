#pragma once
#include <cstdint>
#include <functional>

// Seconds since 1970 (UTC). Every "now" of the programs comes from here, so tests can fix it.
int64_t NowSeconds();

// Test seam: replaces the clock until reset with an empty function. Not for production code.
void SetClockForTest(std::function<int64_t()> clock);
