/*
 * Feeds CClientLog scripted client addresses and times and compares the lines it returns, where an
 * empty string means there is nothing to log. The times are passed in, so a minute goes by without
 * any waiting. Each test keeps one log throughout, and what a call returns depends on the calls
 * before it, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "netserver/http/ClientLog.h"

namespace {
using namespace std::chrono_literals;
using Clock = CClientLog::Clock;

TEST(ClientLog, NamesEachAddressOnceAMinuteAndSumsUpTheRest) {
    CClientLog log;
    const Clock::time_point t0{};
    // The repeat at 1 ms comes straight after the same address and is not counted. Those at 3, 4
    // and 6 ms are, which makes 3 connections from 2 addresses. The summary falls due a minute
    // after the first one counted: 3 + 60000 = 60003 ms.
    struct Step {
        std::chrono::milliseconds at;
        const char* address;  // "" for a summary check
        std::string want;
    } steps[] = {
        {0ms, "10.0.0.1", "Accept the remote video monitoring requests from IP:10.0.0.1"},
        {1ms, "10.0.0.1", ""},  // the same client again: never named twice in a row
        {2ms, "10.0.0.2", "Accept the remote video monitoring requests from IP:10.0.0.2"},
        {3ms, "10.0.0.1", ""},  // named a moment ago
        {4ms, "10.0.0.2", ""},
        {5ms, "10.0.0.3", "Accept the remote video monitoring requests from IP:10.0.0.3"},
        {6ms, "10.0.0.1", ""},
        {59000ms, "", ""},  // a minute has not passed since the first left out
        {60003ms, "", "and 3 more connections from 2 addresses"},
        {60004ms, "", ""},                                                                      // told once
        {61000ms, "10.0.0.2", "Accept the remote video monitoring requests from IP:10.0.0.2"},  // a minute on
        {61001ms, "10.0.0.4", "Accept the remote video monitoring requests from IP:10.0.0.4"},
        {61002ms, "10.0.0.2", ""},
        {90000ms, "", ""},
        {121002ms, "", "and 1 more connections from 1 addresses"},
    };
    for (const Step& s : steps) {
        const std::string got = *s.address ? log.Accepted(s.address, t0 + s.at) : log.Summary(t0 + s.at);
        EXPECT_EQ(got, s.want) << "at " << s.at.count() << " ms, " << s.address;
    }
}

TEST(ClientLog, TheFinalSummaryTellsWhatIsLeftHoweverRecent) {
    CClientLog log;
    const Clock::time_point t0{};
    log.Accepted("10.0.0.1", t0);
    log.Accepted("10.0.0.2", t0);
    // The other address in between makes this repeat count; straight after its own line it would
    // not enter the summary.
    log.Accepted("10.0.0.1", t0 + 1ms);
    EXPECT_EQ(log.Summary(t0 + 2ms), "");
    EXPECT_EQ(log.FinalSummary(), "and 1 more connections from 1 addresses");
    EXPECT_EQ(log.FinalSummary(), "");
    EXPECT_EQ(log.Summary(t0 + 61s), "");  // told already
}

TEST(ClientLog, AFloodOfAddressesCostsBoundedLines) {
    CClientLog log;
    const Clock::time_point t0{};
    size_t named = 0;
    for (size_t i = 0; i < 3 * CClientLog::kMaxAddresses; ++i)
        named += !log.Accepted("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250), t0 + 1ms)
                      .empty();
    EXPECT_EQ(named, CClientLog::kMaxAddresses);
    // Two thirds of the connections go unnamed and are all counted, but the number of addresses
    // told stops at kMaxAddresses.
    EXPECT_EQ(log.Summary(t0 + 61s), "and " + std::to_string(2 * CClientLog::kMaxAddresses) +
                                         " more connections from " +
                                         std::to_string(CClientLog::kMaxAddresses) + " addresses");
    // A minute on, the addresses remembered make room again.
    EXPECT_FALSE(log.Accepted("10.9.9.9", t0 + 62s).empty());
}
}  // namespace
