#pragma once
// How many times longer than the plain and AddressSanitizer builds a test of this build may take
// for the same work: the ThreadSanitizer build sets KV_TEST_TIME_FACTOR in its tests' environment,
// 1 otherwise. A bound a test sets on how long something took is scaled by it; never a time the
// program itself keeps, nor a bound so far that the test would no longer tell the fault apart.
#include <cstdlib>

inline double TestTimeFactor() {
    static const double factor = [] {
        const char* text = std::getenv("KV_TEST_TIME_FACTOR");
        const double f = text ? std::atof(text) : 1.0;
        return f > 1.0 ? f : 1.0;
    }();
    return factor;
}
