// The bound on an exit: the process ends with code 0 whatever holds it, its last words included.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/app/Clock.h"
#include "platform/app/ExitSignals.h"

namespace {

using namespace std::chrono_literals;

// Last words held by the disk that held the exit (a log on a share that stopped answering): the
// process still ends, with code 0, not by a timer's signal.
TEST(ExitWatchdogTest, LastWordsThatNeverEndStillLeaveWithCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitWatchdog watchdog;
            watchdog.Arm(100ms, [](ExitWatchdog::Cut cut) {
                std::fprintf(stderr, "cut %s\n", cut == ExitWatchdog::Cut::Late ? "late" : "by a signal");
                std::this_thread::sleep_for(1h);
            });
            watchdog.Begin();
            std::this_thread::sleep_for(1h);
        },
        ::testing::ExitedWithCode(0), "cut late");
}

TEST(ExitWatchdogTest, TheEndIsKnownOnceTheExitBegins) {
    ExitWatchdog watchdog;
    EXPECT_FALSE(watchdog.End());
    watchdog.Arm(1h, {});
    EXPECT_FALSE(watchdog.End()) << "not begun";
    const auto before = BootClock::now();
    watchdog.Begin();
    const auto end = watchdog.End();
    ASSERT_TRUE(end);
    EXPECT_GE(*end, before + 1h);
    EXPECT_LE(*end, BootClock::now() + 1h);
    watchdog.Begin();  // begun already: the end stays
    EXPECT_EQ(watchdog.End(), end);
    watchdog.Disarm();
}

}  // namespace
