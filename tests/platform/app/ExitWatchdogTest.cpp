// The bound on an exit: the process ends with code 0 whatever holds it, its last words included.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/app/Clock.h"
#include "platform/app/ExitSignals.h"

namespace {

using namespace std::chrono_literals;

// An application whose SIGTERM and SIGINT reach an armed watchdog, which tells how it cut the exit.
struct SignalledExit {
    SignalledExit() {
        InstallExitSignals([] {});
        watchdog.Arm(1h, [](ExitWatchdog::Cut cut) {
            std::fprintf(stderr, "cut %s\n", cut == ExitWatchdog::Cut::Late ? "late" : "by a signal");
        });
    }
    int argc = 1;
    char name[10] = "exit-test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    ExitWatchdog watchdog;
};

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

// Two signals a few milliseconds apart: the second comes before the exit has saved anything. It
// ends the process only once the exit has settled (the settings saved, the files finished), then
// at once.
TEST(ExitWatchdogTest, ASecondSignalWaitsForTheExitToSettle) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SignalledExit exit;
            ExitWatchdog& watchdog = exit.watchdog;
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::this_thread::sleep_for(300ms);
            std::fprintf(stderr, "settings saved, files finished\n");
            watchdog.Settled();
            std::this_thread::sleep_for(1h);
        },
        ::testing::ExitedWithCode(0), "settings saved, files finished\ncut by a signal");
}

// Once the exit has settled, what is left only waits: a second signal ends it at once.
TEST(ExitWatchdogTest, ASecondSignalAfterTheExitSettledEndsItAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SignalledExit exit;
            ExitWatchdog& watchdog = exit.watchdog;
            std::raise(SIGTERM);
            watchdog.Settled();
            std::raise(SIGTERM);
            std::this_thread::sleep_for(1h);
        },
        ::testing::ExitedWithCode(0), "cut by a signal");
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
