#pragma once
// The seconds NowSeconds gives while the object lives, set by the test; the real clock again when it
// goes, also when an assertion ends the test early. Atomic: the program's own threads (a web server's,
// a writer's) read the clock while the test moves it.
#include <atomic>
#include <cstdint>

#include "platform/app/Clock.h"

class FakeClock {
public:
    explicit FakeClock(int64_t now) : m_now(now) {
        SetClockForTest([this] { return m_now.load(); });
    }
    ~FakeClock() { SetClockForTest({}); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(int64_t now) { m_now = now; }
    void Advance(int64_t seconds) { m_now += seconds; }

private:
    std::atomic<int64_t> m_now;
};
