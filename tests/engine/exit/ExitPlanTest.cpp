// The exit's plan: its steps in order, each wait's deadline within the bound, the last words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/exit/ExitPlan.h"

namespace {
using namespace std::chrono_literals;
using Clock = BootClock;
using testing::HasSubstr;

// A clock the test moves. It starts at the boot clock's now, so the end the watchdog sets when the
// exit begins reads on it.
struct MovableClock {
    std::atomic<Clock::rep> now{Clock::now().time_since_epoch().count()};
    ExitPlan::Now Now() {
        return [this] { return Clock::time_point(Clock::duration(now.load())); };
    }
    Clock::time_point At() const { return Clock::time_point(Clock::duration(now.load())); }
    void To(Clock::time_point t) { now = t.time_since_epoch().count(); }
};

// What the last words would name now: what the exit waits for.
std::string WaitingFor(const ExitPlan& plan) {
    const std::string words = plan.LastWords(ExitWatchdog::Cut::Late);
    const std::string lead = "waiting for ";
    const auto from = words.find(lead) + lead.size();
    return words.substr(from, words.size() - from - 1);
}

// Steps that note, as each runs, its name and what the last words would name.
ExitPlan::Steps NotingSteps(const ExitPlan& plan, std::vector<std::pair<std::string, std::string>>& seen) {
    auto note = [&plan, &seen](const char* name) {
        return [&plan, &seen, name] { seen.emplace_back(name, WaitingFor(plan)); };
    };
    ExitPlan::Steps steps;
    steps.hideWindows = note("hide windows");
    steps.saveSettings = [&plan, &seen] {
        seen.emplace_back("save settings", WaitingFor(plan));
        return true;
    };
    steps.stopJobs = note("stop jobs");
    steps.stopThreads = note("stop threads");
    steps.finishFiles = note("finish files");
    steps.stopLogWriter = note("stop log writer");
    steps.logClosingLine = note("closing line");
    steps.saveLog = note("save log");
    steps.backUp = note("back up");
    steps.stopMerges = note("stop merges");
    steps.finishDeliveries = note("finish deliveries");
    steps.closeWindows = note("close windows");
    steps.stopCameras = note("stop cameras");
    steps.endThreads = note("end threads");
    return steps;
}

// The settings are saved before anything that can wait on a disk and again once the files are
// finished; the backup comes after that save; what only waits comes last. The closing lines go to
// the log file, or the writer stops before them. Each step runs under the name the last words give.
TEST(ExitPlan, RunsItsStepsInOrderEachUnderItsName) {
    using Seen = std::vector<std::pair<std::string, std::string>>;
    const Seen head = {
        {"hide windows", "the exit to begin"},
        {"save settings", "the settings to be saved"},
        {"stop jobs", "the recordings to stop"},
        {"stop threads", "the threads to stop"},
        {"finish files", "the video files to be finished"},
    };
    const Seen tail = {
        {"stop merges", "the merges of the cached videos"}, {"finish deliveries", "the alert deliveries"},
        {"close windows", "the windows to close"},          {"stop cameras", "the cameras to stop"},
        {"end threads", "the last threads to end"},
    };
    const struct {
        bool logged;
        Seen middle;
    } cases[] = {
        {true,
         {{"closing line", "the settings to be saved"},
          {"save log", "the settings to be saved"},
          {"save settings", "the settings to be saved"},
          {"back up", "the backup"},
          {"save log", "the backup"}}},
        {false,
         {{"stop log writer", "the video files to be finished"},
          {"closing line", "the settings to be saved"},
          {"save settings", "the settings to be saved"},
          {"back up", "the backup"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged ? "logged" : "not logged");
        ExitPlan plan;
        Seen seen;
        EXPECT_FALSE(plan.Exiting());
        plan.Run(NotingSteps(plan, seen), c.logged);
        Seen expected = head;
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(plan.Exiting());
        EXPECT_TRUE(plan.Ended());

        seen.clear();
        plan.Run(NotingSteps(plan, seen), c.logged);  // asked again: once is all
        EXPECT_TRUE(seen.empty());
    }
}

// The exit saves twice; a failure is told once, whichever save failed.
TEST(ExitPlan, AFailedSaveIsToldOnce) {
    const struct {
        bool first, second;
        int told;
    } cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 1}, {false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first save " << c.first << ", second " << c.second);
        ExitPlan plan;
        int saves = 0, told = 0;
        ExitPlan::Steps steps;
        steps.saveSettings = [&] { return ++saves == 1 ? c.first : c.second; };
        steps.saveFailed = [&] { ++told; };
        plan.Run(steps, true);
        EXPECT_EQ(saves, 2);
        EXPECT_EQ(told, c.told);
    }
}

// A wait gets what it wants, but no later than its margin before the bound, and never less than half
// of what is left; without a bound, what it wants.
TEST(ExitPlan, AWaitsDeadlineKeepsItsMarginOrHalfOfWhatIsLeft) {
    const Clock::time_point now{1000s};
    const struct {
        std::optional<std::chrono::seconds> end;  // from now
        std::chrono::seconds want, margin, deadline;
    } cases[] = {
        {std::nullopt, 10s, 3s, 10s},  // no bound
        {100s, 10s, 3s, 10s},          // time enough
        {11s, 10s, 3s, 8s},            // the margin cuts it
        {4s, 10s, 3s, 2s},             // less than the margin left: half of it
        {4s, 1s, 3s, 1s},              // wants less than half
        {0s, 10s, 3s, 0s},             // the bound is now
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << (c.end ? c.end->count() : -1) << "s, want "
                                        << c.want.count() << "s, margin " << c.margin.count() << "s");
        std::optional<Clock::time_point> end;
        if (c.end) end = now + *c.end;
        EXPECT_EQ(ExitPlan::DeadlineWithin(now, end, c.want, c.margin), now + c.deadline);
    }
}

// The exit's waits in turn, each taking all it was given: none ends past the bound, and each leaves
// the next its time, the last included. The backup's margin is the plan's own; the rest are chosen
// so that each rule of the deadline comes into play.
TEST(ExitPlan, EachWaitEndsWithinTheBoundAndLeavesTheNextItsTime) {
    MovableClock clock;
    ExitPlan plan(clock.Now());
    ASSERT_TRUE(plan.SetBounds(50min, 60min, {}));
    EXPECT_FALSE(plan.End()) << "not begun";
    std::vector<std::pair<std::string, std::chrono::milliseconds>> given;
    auto wait = [&](const char* name, Clock::time_point deadline) {
        ASSERT_TRUE(plan.End());
        EXPECT_LE(deadline, *plan.End()) << name;
        EXPECT_GT(deadline, clock.At()) << name << " is left no time";
        given.emplace_back(name,
                           std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.At()));
        clock.To(deadline);
    };
    ExitPlan::Steps steps;
    steps.finishFiles = [&] { wait("files", plan.Deadline(30min, 10min)); };
    steps.backUp = [&] { wait("backup", plan.BackupDeadline()); };
    steps.stopMerges = [&] { wait("merges", plan.Deadline(20min, 2s)); };
    steps.finishDeliveries = [&] { wait("deliveries", plan.Deadline(10min, 0s)); };
    plan.Run(steps, true);
    ASSERT_EQ(given.size(), 4u);
    EXPECT_EQ(given[0].second, 30min) << "the files get all they want";
    EXPECT_NEAR(given[1].second.count(), std::chrono::milliseconds(30min - 3s).count(), 1000)
        << "the backup leaves its margin";
    EXPECT_NEAR(given[2].second.count(), 1500, 1000) << "the merges get half of the margin left";
    EXPECT_GT(given[3].second, 0ms) << "the deliveries get the rest";
}

// An exit asked for during start-up waits until start-up is complete; asked for after, it runs.
TEST(ExitPlan, AnExitAskedForWhileStartingWaitsForStartUp) {
    const struct {
        bool askWhileStarting, askAfter;
        bool putOff, runsAtStartUpEnd, putOffAfter;
    } cases[] = {
        {true, false, true, true, false},
        {false, true, false, false, false},
        {false, false, false, false, false},
    };
    for (const auto& c : cases) {
        ExitPlan plan;
        plan.StartupBegins();
        EXPECT_FALSE(plan.StartedUp());
        if (c.askWhileStarting) {
            EXPECT_EQ(plan.PutOff(), c.putOff);
        }
        EXPECT_EQ(plan.StartupEnds(), c.runsAtStartUpEnd);
        EXPECT_TRUE(plan.StartedUp());
        if (c.askAfter) {
            EXPECT_EQ(plan.PutOff(), c.putOffAfter);
        }
    }
}

// Cut short by its bound, the exit says what it waited for on standard error, and in the log while
// its lines are logged; the process then ends with code 0.
TEST(ExitPlan, TheLastWordsNameTheStepCutShort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool logged : {true, false}) {
        SCOPED_TRACE(logged ? "logged" : "not logged");
        const std::string words =
            "kelvane: The exit did not end in time; the program ends without waiting for the merges of the "
            "cached videos.";
        const auto logLine = HasSubstr("log: The exit did not end in time");
        EXPECT_EXIT(
            {
                ExitPlan plan;
                if (!plan.SetBounds(1h, 200ms, [](const std::string& line) {
                        std::fprintf(stderr, "log: %s\n", line.c_str());
                    }))
                    std::abort();
                ExitPlan::Steps steps;
                steps.stopMerges = [] { std::this_thread::sleep_for(1h); };  // a merge its disk holds
                plan.Run(steps, logged);
            },
            testing::ExitedWithCode(0),
            logged ? testing::Matcher<const std::string&>(testing::AllOf(HasSubstr(words), logLine))
                   : testing::Matcher<const std::string&>(
                         testing::AllOf(HasSubstr(words), testing::Not(logLine))));
    }
}

}  // namespace
