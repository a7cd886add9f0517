// The bound on an exit: the process ends with code 0 whatever holds it, its last words included.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/app/Clock.h"
#include "platform/app/ExitSignals.h"
#include "tests/kit/NoDescriptorsLeft.h"

namespace {

using namespace std::chrono_literals;

// An application whose SIGTERM and SIGINT reach an armed watchdog, which tells how it cut the exit.
struct SignalledExit {
    SignalledExit() {
        EXPECT_TRUE(InstallExitSignals([] {}));
        EXPECT_TRUE(watchdog.Arm(1h, [](ExitWatchdog::Cut cut) {
            std::fprintf(stderr, "cut %s\n", cut == ExitWatchdog::Cut::Late ? "late" : "by a signal");
        }));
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
            if (!watchdog.Arm(100ms, [](ExitWatchdog::Cut cut) {
                    std::fprintf(stderr, "cut %s\n", cut == ExitWatchdog::Cut::Late ? "late" : "by a signal");
                    std::this_thread::sleep_for(1h);
                }))
                std::abort();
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
    ASSERT_TRUE(watchdog.Arm(1h, {}));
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

// Sets up the signals and a watchdog with no descriptor left, then again with them back; says how
// each went on standard error and ends the process.
[[noreturn]] void SetUpWithoutDescriptorsThenWith() {
    int argc = 1;
    char name[] = "exit-test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ExitWatchdog watchdog;
    int signalsError = 0;
    int boundError = 0;
    bool heard = true;
    bool bounded = true;
    {
        NoDescriptorsLeft none;
        heard = InstallExitSignals([] {}, &signalsError);
        bounded = watchdog.Arm(1h, {}, &boundError);
    }
    std::fprintf(stderr, "signals %d (%s), bound %d (%s)\n", heard, std::strerror(signalsError), bounded,
                 std::strerror(boundError));
    const bool signalsLater = InstallExitSignals([] {});
    const bool boundLater = watchdog.Arm(1h, {});
    std::fprintf(stderr, "later %d %d\n", signalsLater, boundLater);
    std::_Exit(0);
}

// With no descriptor left, neither the signals nor the bound can be set up: each says so, with the
// system's reason, and each works once descriptors are back. In a child: the limit is the process's.
TEST(ExitWatchdogTest, WithoutDescriptorsNeitherIsSetUpAndEachSaysWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SetUpWithoutDescriptorsThenWith(), ::testing::ExitedWithCode(0),
                "signals 0 \\(Too many open files\\), bound 0 \\(Too many open files\\)\nlater 1 1");
}

}  // namespace
