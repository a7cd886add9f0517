#include "netserver/http/LoginThrottle.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;
using Clock = CLoginThrottle::Clock;

TEST(LoginThrottle, DelaysGrowPerAddressAndReportsComeOnceAMinute) {
    CLoginThrottle throttle;
    const Clock::time_point start{};
    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::string> reports;
    for (int i = 0; i < 12; ++i) {
        std::string report;
        delays.push_back(throttle.Failed("10.0.0.1", start + i * 1s, report));
        if (!report.empty()) reports.push_back(report);
    }
    EXPECT_EQ(delays[0], 0ms);
    EXPECT_EQ(delays[CLoginThrottle::kFreeFailures - 1], 0ms);
    EXPECT_EQ(delays[CLoginThrottle::kFreeFailures], CLoginThrottle::kFirstDelay);
    EXPECT_EQ(delays[CLoginThrottle::kFreeFailures + 1], 2 * CLoginThrottle::kFirstDelay);
    EXPECT_EQ(delays.back(), CLoginThrottle::kMaxDelay);
    EXPECT_EQ(reports, std::vector<std::string>{"Failed logins from IP:10.0.0.1: 1 failure since the last report."});

    std::string other;
    EXPECT_EQ(throttle.Failed("10.0.0.2", start + 12s, other), 0ms);  // another address is not slowed
    EXPECT_FALSE(other.empty());

    std::string report;
    throttle.Failed("10.0.0.1", start + 61s, report);  // a minute after the last report
    EXPECT_EQ(report, "Failed logins from IP:10.0.0.1: 12 failures since the last report.");

    throttle.Succeeded("10.0.0.1");
    report.clear();
    EXPECT_EQ(throttle.Failed("10.0.0.1", start + 62s, report), 0ms);
    // Quiet for long enough, an address starts over.
    for (int i = 0; i < 6; ++i) throttle.Failed("10.0.0.3", start + 70s, report);
    EXPECT_EQ(throttle.Failed("10.0.0.3", start + 70s + CLoginThrottle::kForgetAfter, report), 0ms);
}

TEST(LoginThrottle, NoGuessIsJudgedWhileItsDelayRunsAndFailuresShareOneRate) {
    using J = CLoginThrottle::Judge;
    CLoginThrottle throttle;
    const Clock::time_point t0{};
    std::string report;
    Clock::time_point at;
    // No failures on record: judged at once, any number side by side (a viewer's pictures).
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0, at), J::Now);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0, at), J::Now);
    throttle.Failed("10.0.0.1", t0, report);
    // A failure on record: one guess at a time, judged when the shared room comes.
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 10ms, at), J::Reserved);
    EXPECT_EQ(at, t0 + CLoginThrottle::kJudgeEvery);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 20ms, at), J::Refuse) << "one at a time";
    throttle.Released("10.0.0.1");
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 1s, at), J::Reserved);
    EXPECT_EQ(at, t0 + 1s);
    throttle.Failed("10.0.0.1", t0 + 1s, report);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 2s, at), J::Reserved);
    EXPECT_EQ(throttle.Failed("10.0.0.1", t0 + 2s, report), 0ms);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 3s, at), J::Reserved);
    // The fourth failure in a row has a delay: nothing from the address is judged before it ends.
    const auto delay = throttle.Failed("10.0.0.1", t0 + 3s, report);
    ASSERT_EQ(delay, CLoginThrottle::kFirstDelay);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 3s + delay - 1ms, at), J::Refuse);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 3s + delay, at), J::Reserved);

    // Guessers on eight addresses that never wait, a guess every millisecond: every judged
    // failure takes its room, so at most one per kJudgeEvery is judged after the first of each.
    CLoginThrottle shared;
    int judged = 0;
    for (int ms = 0; ms < 10000; ++ms) {
        const std::string address = "10.0.1." + std::to_string(ms % 8);
        const auto now = t0 + std::chrono::milliseconds(ms);
        if (shared.MayJudge(address, now, at) == J::Refuse) continue;
        if (at < t0 + 10s) ++judged;
        shared.Failed(address, at, report);
    }
    EXPECT_GE(judged, 8);
    EXPECT_LE(judged, 10000 / CLoginThrottle::kJudgeEvery.count() + 8);
    // An address without failures is never held back by the others'.
    EXPECT_EQ(shared.MayJudge("10.0.2.1", t0 + 10s, at), J::Now);
    shared.Succeeded("10.0.1.3");
    EXPECT_EQ(shared.MayJudge("10.0.1.3", t0 + 10s, at), J::Now);
}
}  // namespace
