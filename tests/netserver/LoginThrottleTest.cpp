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
}  // namespace
