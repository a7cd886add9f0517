#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <type_traits>

#include "platform/app/Clock.h"

namespace {
using namespace std::chrono_literals;

std::chrono::nanoseconds BootTime() {
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Time counted from boot has an epoch no other clock shares: a time point of it that passed for a
// steady_clock one would be compared with steady_clock's now without a word from the compiler.
TEST(BootClock, ItsTimePointsAreATypeOfTheirOwn) {
    using Boot = decltype(BootClock::now());
    EXPECT_FALSE((std::is_same_v<Boot, std::chrono::steady_clock::time_point>));
    EXPECT_FALSE((std::is_convertible_v<Boot, std::chrono::steady_clock::time_point>));
    EXPECT_FALSE((std::is_convertible_v<std::chrono::steady_clock::time_point, Boot>));
    EXPECT_TRUE(std::chrono::is_clock_v<BootClock>);
    EXPECT_TRUE(BootClock::is_steady);
}

// It reads the boot clock, which goes on while the machine sleeps.
TEST(BootClock, CountsFromBoot) {
    const auto before = BootTime();
    const auto now = BootClock::now().time_since_epoch();
    const auto after = BootTime();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

// The waits of the standard library take its deadlines as they are, and never end one early.
TEST(BootClock, WaitsEndNoEarlierThanItsDeadlines) {
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock lock(mutex);
    const auto deadline = BootClock::now() + 30ms;
    while (cv.wait_until(lock, deadline) != std::cv_status::timeout) {
    }
    EXPECT_GE(BootClock::now(), deadline);

    std::promise<void> never;
    const auto later = BootClock::now() + 30ms;
    EXPECT_EQ(never.get_future().wait_until(later), std::future_status::timeout);
    EXPECT_GE(BootClock::now(), later);
}
}  // namespace
