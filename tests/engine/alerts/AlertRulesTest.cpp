// The alert engine's rules without a hub: period rules, scheduler entries, action holds, the
// motion threshold and alert clips with several deliveries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/alerts/ActionHolds.h"
#include "engine/alerts/AlertActions.h"
#include "engine/alerts/AlertClip.h"
#include "engine/alerts/PeriodRule.h"
#include "engine/alerts/ScheduleEntry.h"

namespace {

// The rules work on local time, so the zone is pinned for At and the rules to agree on the hour
// and the weekday.
class UtcZone : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// 2024-03-03 is a Sunday.
constexpr int64_t kSunday0000 = 1709424000;
// Day 0 is the Sunday. At(1, 10, 0) is 86400 plus 36000 seconds later, Monday 10:00.
constexpr int64_t At(int day, int hour, int minute, int second = 0) {
    return kSunday0000 + day * 86400 + hour * 3600 + minute * 60 + second;
}

// Kind 0 is hourly, 1 daily, 2 weekly with day 0 as Sunday, 3 a cycle of hours and 4 a cycle of
// minutes. Values that a kind does not use are passed as 0.
CCameraData Rule(int kind, int day, int hour, int minute, int every = 0) {
    CCameraData c;
    c.m_nPeriodKind = kind;
    c.m_nPeriodDay = day;
    c.m_nPeriodHour = hour;
    c.m_nPeriodMinute = minute;
    c.m_nPeriodEvery = every;
    return c;
}

// Evaluates the rule once at each time; the times at which it fired.
std::vector<int64_t> Firings(const CCameraData& camera, const std::vector<int64_t>& times,
                             int64_t origin = 0) {
    // One state serves all the times, since it is how the rule remembers that it has fired. With a
    // new state for each time, a rule would fire at every check within its minute.
    PeriodRuleState state;
    std::vector<int64_t> fired;
    for (int64_t t : times)
        if (IsPeriodDue(camera, t, origin, state)) fired.push_back(t);
    return fired;
}

// Every second from `from` for `seconds`.
std::vector<int64_t> EverySecond(int64_t from, int seconds) {
    std::vector<int64_t> out;
    for (int i = 0; i < seconds; ++i) out.push_back(from + i);
    return out;
}

using PeriodRuleTest = UtcZone;

// Sixty checks fall into a matching minute and just the first fires. The hourly case runs from
// 09:59:00 to 11:58:59, so it passes minute 0 twice and gives 10:00 and 11:00.
TEST_F(PeriodRuleTest, FixedTimeRulesFireOncePerMatch) {
    const struct {
        const char* name;
        CCameraData rule;
        int64_t from;
        int seconds;
        std::vector<int64_t> expected;
    } cases[] = {
        {"hourly at minute 0, checked every second for two hours",
         Rule(0, 0, 0, 0),
         At(1, 9, 59),
         2 * 3600,
         {At(1, 10, 0), At(1, 11, 0)}},
        {"daily at 07:08", Rule(1, 0, 7, 8), At(1, 7, 0), 3600, {At(1, 7, 8)}},
        {"daily at 07:08 is not hourly", Rule(1, 0, 7, 8), At(1, 8, 0), 3600, {}},
        {"weekly on Sunday 00:05", Rule(2, 0, 0, 5), At(0, 0, 0), 600, {At(0, 0, 5)}},
        {"weekly on Sunday does not fire on Monday", Rule(2, 0, 0, 5), At(1, 0, 0), 600, {}},
        {"weekly on Saturday 23:59", Rule(2, 6, 23, 59), At(6, 23, 58), 120, {At(6, 23, 59)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Firings(c.rule, EverySecond(c.from, c.seconds)), c.expected);
    }
}

// With a cycle of 3 and the origin at 03:25, the passes of minute 25 at 04, 05 and 06 o'clock
// count 1, 2, 3, so 06:25 fires and the count starts over. 09:25 and 12:25 follow, and 13:25 is
// the first pass of the next cycle.
TEST_F(PeriodRuleTest, CycleOfHoursCountsPassesOfTheOriginsMinute) {
    const int64_t origin = At(0, 3, 25, 40);  // the minute 25 is what counts
    std::vector<int64_t> times;
    // Minute 25 is checked twice in each hour. If both checks counted as passes, the cycle would
    // end too early.
    for (int h = 4; h < 14; ++h)
        for (int m : {24, 25, 25, 26}) times.push_back(At(0, h, m));
    EXPECT_EQ(Firings(Rule(3, 0, 0, 0, 3), times, origin),
              (std::vector<int64_t>{At(0, 6, 25), At(0, 9, 25), At(0, 12, 25)}));
}

TEST_F(PeriodRuleTest, CycleOfMinutesCountsFromTheOrigin) {
    // The 30 seconds show that elapsed time counts and not the clock's minute: the first firing is
    // at 10:05:30. In the one-minute case, 60, 61 and 119 seconds all lie in minute 1 and fire
    // once. The jump from 120 to 300 fires once too, without making up for the minutes skipped.
    const int64_t origin = At(2, 10, 0, 30);
    // Every 5 minutes: the first check of each multiple fires, the other checks in it do not.
    EXPECT_EQ(Firings(Rule(4, 0, 0, 0, 5), EverySecond(origin + 60, 11 * 60), origin),
              (std::vector<int64_t>{origin + 5 * 60, origin + 10 * 60}));
    // Every minute: each new minute fires once.
    EXPECT_EQ(Firings(Rule(4, 0, 0, 0, 1),
                      {origin + 60, origin + 61, origin + 119, origin + 120, origin + 300}, origin),
              (std::vector<int64_t>{origin + 60, origin + 120, origin + 300}));
}

TEST_F(PeriodRuleTest, CyclesOfZeroOrLessAndUnknownKindsNeverFire) {
    const int64_t origin = At(0, 0, 0);
    // Starts at the origin itself, where the elapsed time is 0 and so a multiple of whatever the
    // cycle is. A rule that failed to turn away a bad cycle would be most likely to fire there.
    const auto times = EverySecond(origin, 3 * 3600 + 5);
    for (int every : {0, -1, -60}) {
        SCOPED_TRACE(every);
        EXPECT_TRUE(Firings(Rule(4, 0, 0, 0, every), times, origin).empty());
        EXPECT_TRUE(Firings(Rule(3, 0, 0, 0, every), times, origin).empty());
    }
    // The cycle of 1 is a valid one, so it is the unknown kind alone that keeps these two from
    // firing.
    EXPECT_TRUE(Firings(Rule(5, 0, 0, 0, 1), times, origin).empty());
    EXPECT_TRUE(Firings(Rule(-1, 0, 0, 0, 1), times, origin).empty());
}

// An entry is date, time, action and state, parted by bars. Date and time must both match and the
// state must read ready in whatever case. An entry cut short or empty has no such state and is
// simply not due.
TEST(ScheduleEntryTest, DueOnlyAtItsMinuteWhileReadyInAnyCase) {
    const struct {
        const char* entry;
        bool due;
    } cases[] = {
        {"2024-03-05|07:08|Fire Snapshot Alert|Ready", true},
        {"2024-03-05|07:08|Fire Snapshot Alert|READY", true},
        {"2024-03-05|07:08|Fire Snapshot Alert|End", false},
        {"2024-03-05|07:09|Fire Snapshot Alert|Ready", false},
        {"2024-03-06|07:08|Fire Snapshot Alert|Ready", false},
        {"2024-03-05|07:08", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(ScheduleEntry::Parse(c.entry).IsDue("2024-03-05", "07:08"), c.due);
    }
    const ScheduleEntry e = ScheduleEntry::Parse("2024-03-05|07:08|Start Remote Video Monitoring|ready");
    EXPECT_EQ(e.action, "Start Remote Video Monitoring");
    // Ended keeps the first three fields and replaces the state, and the result can be parsed
    // again as an entry that is no longer due.
    EXPECT_EQ(e.Ended(), "2024-03-05|07:08|Start Remote Video Monitoring|End");
    EXPECT_FALSE(ScheduleEntry::Parse(e.Ended()).IsDue("2024-03-05", "07:08"));
}

TEST(AlertActionsTest, SchedulerNamesAndMotionThreshold) {
    EXPECT_EQ(ActionOfSchedulerName("Fire Run Exe Alert"), AlertAction::Run);
    EXPECT_EQ(ActionOfSchedulerName("Fire FTP Alert"), AlertAction::Ftp);
    // Unlike the state of an entry, the action's name must match in case. An unknown name gives no
    // value, not some default action.
    EXPECT_FALSE(ActionOfSchedulerName("fire ftp alert").has_value());

    // The level has to reach the sensitivity plus one: 15.9 against 15 is quiet and 16.0 fires. A
    // level of 100 cannot get past a sensitivity of 100. Negative values stay quiet even where the
    // level is the larger by far, as -1.0 against -5.
    const struct {
        double level;
        int sensitivity;
        bool fires;
    } cases[] = {{15.9, 15, false}, {16.0, 15, true},    {0.5, 0, false},
                 {1.0, 0, true},    {100.0, 100, false}, {-1.0, -5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(MotionFires(c.level, c.sensitivity), c.fires) << c.level << " vs " << c.sensitivity;
}

// A delay of 3 holds through ticks 1 to 3 and is released by the fourth. A delay of 0 is released
// by the first.
TEST(ActionHoldsTest, AnActionIsHeldForItsDelayPlusOneTick) {
    CCameraData camera;
    camera.m_nSnapDelay = 3;
    camera.m_nSoundDelay = 0;
    ActionHolds holds;
    EXPECT_FALSE(holds.Tick(camera)) << "nothing held yet";
    holds.Hold(AlertAction::Snapshot);
    holds.Hold(AlertAction::Sound);
    std::vector<bool> snapHeld, soundHeld;
    for (int t = 0; t < 5; ++t) {
        // The result tells whether something was held when the tick began. The fourth tick, which
        // releases the snapshot, still returns true, and the fifth returns false.
        EXPECT_EQ(holds.Tick(camera), t < 4);
        snapHeld.push_back(holds.IsHeld(AlertAction::Snapshot));
        soundHeld.push_back(holds.IsHeld(AlertAction::Sound));
    }
    EXPECT_EQ(snapHeld, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(soundHeld, (std::vector<bool>{false, false, false, false, false}));

    // Nothing is held at this point. AllHeld is checked before each further hold, so it has to
    // stay false until the last action is held too.
    for (int a = 0; a < kAlertActionCount; ++a) {
        EXPECT_FALSE(holds.AllHeld());
        holds.Hold(static_cast<AlertAction>(a));
    }
    EXPECT_TRUE(holds.AllHeld());
}

// The length counts from Begin at 1000, not from the time a delivery joined: with the e-mail's 30
// seconds the clip ends at 1030. The 20 seconds for FTP have no say, as FTP did not join.
TEST(AlertClipTest, ALaterStartJoinsTheRunningClipWhichRunsForTheLongestDelivery) {
    CAlertType settings;
    settings.m_nClipSeconds = 10;
    settings.m_nMailVideoSeconds = 30;
    settings.m_nFtpVideoSeconds = 20;
    AlertClip clip;
    clip.Begin(ClipDelivery::Video, 1000, "/v/1-x-M.avi");
    EXPECT_TRUE(clip.IsLongEnough(settings, 1010));
    clip.Add(ClipDelivery::Email);
    EXPECT_FALSE(clip.IsLongEnough(settings, 1010)) << "the e-mail asks for 30 s";
    EXPECT_FALSE(clip.IsLongEnough(settings, 1029));
    EXPECT_TRUE(clip.IsLongEnough(settings, 1030));
    // Finish with true returns the deliveries and also keeps them with the name, so that a merged
    // clip can be delivered later by the same ways.
    EXPECT_EQ(clip.Finish(true), (std::vector<ClipDelivery>{ClipDelivery::Video, ClipDelivery::Email}));
    EXPECT_FALSE(clip.Recording());
    EXPECT_EQ(clip.FinishedName(), "/v/1-x-M.avi");
    EXPECT_EQ(clip.FinishedDeliveries(),
              (std::vector<ClipDelivery>{ClipDelivery::Video, ClipDelivery::Email}))
        << "kept for the delivery of the merged clip";
    EXPECT_FALSE(clip.IsLongEnough(settings, 5000)) << "a clip not recording never ends";

    // Begin leaves the finished name alone, and Finish is what replaces it. The earlier clip can
    // therefore still be looked up while this one records.
    clip.Begin(ClipDelivery::Ftp, 2000, "/v/1-y-M.avi");
    EXPECT_EQ(clip.FinishedName(), "/v/1-x-M.avi")
        << "the finished clip keeps its name while the next records";
    // With false the clip's name still becomes the finished one, but its deliveries are emptied,
    // so a later merged delivery finds nothing to send.
    EXPECT_TRUE(clip.Finish(false).empty()) << "stopped services deliver nothing";
    EXPECT_EQ(clip.FinishedName(), "/v/1-y-M.avi");
    EXPECT_TRUE(clip.FinishedDeliveries().empty());
}

}  // namespace
