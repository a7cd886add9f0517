#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "netserver/http/LoginThrottle.h"

namespace {
using namespace std::chrono_literals;
using Clock = CLoginThrottle::Clock;
using J = CLoginThrottle::Judge;

TEST(LoginThrottle, DelaysGrowPerAddressAndReportsComeOnceAMinute) {
    CLoginThrottle throttle;
    const Clock::time_point start{};
    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::string> reports;
    for (int i = 0; i < 12; ++i) {
        std::string report;
        delays.push_back(throttle.Failed("10.0.0.1", start + i * 1s, J::Now, report));
        if (!report.empty()) reports.push_back(report);
    }
    EXPECT_EQ(delays[0], 0ms);
    EXPECT_EQ(delays[CLoginThrottle::kFreeFailures - 1], 0ms);
    EXPECT_EQ(delays[CLoginThrottle::kFreeFailures], CLoginThrottle::kFirstDelay);
    EXPECT_EQ(delays[CLoginThrottle::kFreeFailures + 1], 2 * CLoginThrottle::kFirstDelay);
    EXPECT_EQ(delays.back(), CLoginThrottle::kMaxDelay);
    EXPECT_EQ(reports,
              std::vector<std::string>{"Failed logins from IP:10.0.0.1: 1 failure since the last report."});

    std::string other;
    EXPECT_EQ(throttle.Failed("10.0.0.2", start + 12s, J::Now, other), 0ms);  // another address is not slowed
    EXPECT_FALSE(other.empty());

    std::string report;
    throttle.Failed("10.0.0.1", start + 61s, J::Now, report);  // a minute after the last report
    EXPECT_EQ(report, "Failed logins from IP:10.0.0.1: 12 failures since the last report.");

    throttle.Succeeded("10.0.0.1", start + 61s, J::Now);
    report.clear();
    EXPECT_EQ(throttle.Failed("10.0.0.1", start + 62s, J::Now, report), 0ms);
    // Quiet for long enough, an address starts over.
    for (int i = 0; i < 6; ++i) throttle.Failed("10.0.0.3", start + 70s, J::Now, report);
    EXPECT_EQ(throttle.Failed("10.0.0.3", start + 70s + CLoginThrottle::kForgetAfter, J::Now, report), 0ms);
}

TEST(LoginThrottle, NoGuessIsJudgedWhileItsDelayRunsAndAllGuessesShareOneRate) {
    CLoginThrottle throttle;
    const Clock::time_point t0{};
    std::string report;
    Clock::time_point at;
    // No failures on record: several side by side (a viewer's pictures), each on its own turn.
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0, at), J::Reserved);
    EXPECT_EQ(at, t0);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0, at), J::Reserved);
    EXPECT_EQ(at, t0 + CLoginThrottle::kJudgeEvery);
    throttle.Failed("10.0.0.1", t0, J::Reserved, report);
    throttle.Released("10.0.0.1");
    // A failure on record: one guess at a time, judged when the shared room comes.
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 10ms, at), J::Reserved);
    EXPECT_EQ(at, t0 + 2 * CLoginThrottle::kJudgeEvery);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 20ms, at), J::Refuse) << "one at a time";
    throttle.Released("10.0.0.1");
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 1s, at), J::Reserved);
    EXPECT_EQ(at, t0 + 1s);
    throttle.Failed("10.0.0.1", t0 + 1s, J::Reserved, report);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 2s, at), J::Reserved);
    EXPECT_EQ(throttle.Failed("10.0.0.1", t0 + 2s, J::Reserved, report), 0ms);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 3s, at), J::Reserved);
    // The fourth failure in a row has a delay: nothing from the address is judged before it ends.
    const auto delay = throttle.Failed("10.0.0.1", t0 + 3s, J::Reserved, report);
    ASSERT_EQ(delay, CLoginThrottle::kFirstDelay);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 3s + delay - 1ms, at), J::Refuse);
    EXPECT_EQ(throttle.MayJudge("10.0.0.1", t0 + 3s + delay, at), J::Reserved);
    throttle.Released("10.0.0.1");

    // A right guess: the address's next guesses are judged at once, taking no turn.
    EXPECT_EQ(throttle.MayJudge("10.0.0.2", t0 + 4s, at), J::Reserved);
    throttle.Succeeded("10.0.0.2", at, J::Reserved);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(throttle.MayJudge("10.0.0.2", t0 + 5s, at), J::Now);
    // A wrong one after it is judged as any other guess, and the next waits for its turn.
    EXPECT_EQ(throttle.Failed("10.0.0.2", t0 + 5s, J::Now, report), 0ms);
    EXPECT_EQ(throttle.MayJudge("10.0.0.2", t0 + 5s, at), J::Reserved);
}

// Guessers on many addresses that never wait for their answers: a guess every `every` from the
// next address in turn, for `length`. Reserved guesses fail at their turn. An honest user tries
// halfway through from an address with one failure on record (a typing error before the flood)
// and from an address never seen, which only gets a turn where `freshServed`: among guessers on
// fresh addresses sending faster than guesses are judged, nothing tells a new user apart. Once the turns
// booked during the flood have run out, a new user is judged at once: no lockout outlasts the flood.
struct Flood {
    const char* name;
    int addresses;
    std::chrono::microseconds every;
    std::chrono::milliseconds length;
    bool freshServed;
};

TEST(LoginThrottle, TwentyGuessesASecondAreJudgedFromAnyNumberOfAddressesAndAHonestUserGetsATurn) {
    const Flood floods[] = {
        {"one address", 1, 1000us, 31s, true},
        {"eight addresses", 8, 1000us, 31s, true},
        {"2 000 addresses once each in half a second", 2000, 250us, 500ms, false},
        {"8 000 addresses over a minute, again and again", 8000, 1000us, 62s, false},
        {"20 000 addresses", 20000, 1500us, 31s, false},
    };
    for (const Flood& f : floods) {
        CLoginThrottle throttle;
        const Clock::time_point t0 = Clock::time_point{} + 1h;
        std::multimap<Clock::time_point, std::string> turns;  // reserved guesses by their turn
        std::map<std::string, Clock::time_point> reported;
        int judged = 0, reportsTooSoon = 0;
        Clock::time_point lastTurn = t0;
        auto judgeUntil = [&](Clock::time_point now) {
            for (auto it = turns.begin(); it != turns.end() && it->first <= now; it = turns.erase(it)) {
                std::string report;
                throttle.Failed(it->second, it->first, J::Reserved, report);
                ++judged;
                lastTurn = it->first;
                if (report.empty()) continue;
                auto last = reported.find(it->second);
                if (last != reported.end() && it->first - last->second < 60s) ++reportsTooSoon;
                reported[it->second] = it->first;
            }
        };
        Clock::time_point at;
        const J typo = throttle.MayJudge("192.168.0.1", t0 - 10s, at);
        ASSERT_NE(typo, J::Refuse);
        std::string report;
        throttle.Failed("192.168.0.1", at, typo, report);

        // How long a right guess from `address` waits for its turn at `now`.
        auto waitOf = [&](const std::string& address, Clock::time_point now) {
            Clock::time_point turn;
            const J judge = throttle.MayJudge(address, now, turn);
            return judge == J::Refuse ? 24h
                                      : std::chrono::duration_cast<std::chrono::milliseconds>(turn - now);
        };
        std::optional<std::chrono::milliseconds> typoWait, freshWait;
        const auto half = t0 + f.length / 2;
        int guess = 0;
        for (auto now = t0; now < t0 + f.length; now += f.every, ++guess) {
            judgeUntil(now);
            const std::string address = "10." + std::to_string(guess % f.addresses / 65536) + "." +
                                        std::to_string(guess % f.addresses / 256 % 256) + "." +
                                        std::to_string(guess % f.addresses % 256);
            switch (throttle.MayJudge(address, now, at)) {
                case J::Reserved:
                    turns.emplace(at, address);
                    break;
                case J::Now:
                    turns.emplace(now, address);
                    break;
                case J::Refuse:
                    break;
            }
            if (!typoWait && now >= half) {
                typoWait = waitOf("192.168.0.1", now);
                freshWait = waitOf("192.168.0.2", now);
            }
        }
        const auto end = t0 + f.length;
        const auto freshWaitAfter = waitOf("192.168.0.3", end + CLoginThrottle::kWaitWithOneFailure);
        judgeUntil(end + 1h);

        const auto judgedFor = lastTurn - t0;
        EXPECT_LE(judged, judgedFor / CLoginThrottle::kJudgeEvery + 1) << f.name;
        EXPECT_GT(judged, 0) << f.name;
        ASSERT_TRUE(typoWait && freshWait) << f.name;
        EXPECT_LE(*typoWait, 5s) << f.name << ": the user who mistyped once";
        if (f.freshServed) {
            EXPECT_LE(*freshWait, 5s) << f.name << ": a new user";
        }
        EXPECT_LE(freshWaitAfter, CLoginThrottle::kJudgeEvery) << f.name << ": a new user after the flood";
        EXPECT_EQ(reportsTooSoon, 0) << f.name;
        EXPECT_LE(throttle.Remembered(), CLoginThrottle::kMaxAddresses) << f.name;
    }
}

// A flood from 20 000 addresses, each guessing again every 40 s without waiting for its answers,
// long enough to fill the table of addresses. Once it is full, honest users get a history from
// their own address (judged at once, as a fixture), go quiet for a while, then send the right
// password once a second until they are let in. Every try is let in within 5 s or refused
// unjudged (answered "try later"); those with a standing the flood cannot take from them are let
// in on their first try during the flood, everyone within 5 s of its end; the guesses judged
// stay within the budget.
struct Honest {
    const char* name;
    int failures;    // wrong guesses in the history
    bool rightLast;  // then a right one: a logged-in viewer
    std::chrono::seconds quiet;
    bool inDuringFlood;  // let in on the first try; else refused until the flood's end or let in
};

struct HonestTries {
    const Honest* who;
    std::string address;
    Clock::time_point nextTry{}, triedAt{}, pendingAt{}, inAt{};
    bool pending = false, in = false;
    int tries = 0, refused = 0;
    std::chrono::milliseconds longestWait{0};
};

TEST(LoginThrottle, ARightPasswordIsLetInWithinFiveSecondsOrRefusedUnjudgedWhileAFloodFillsTheTable) {
    const Honest honest[] = {
        {"mistyped once", 1, false, 60s, true},
        {"logged-in viewer back after a pause", 0, true, 60s, true},
        {"never seen", 0, false, 0s, false},
        {"three failures", 3, false, 30s, false},
    };
    constexpr int kFlooders = 20000;
    constexpr auto kEvery = 2ms;
    constexpr auto kFloodAfterFull = 200s;
    const Clock::time_point t0 = Clock::time_point{} + 1h;
    std::vector<std::string> flooders;
    for (int a = 0; a < kFlooders; ++a)
        flooders.push_back("10.0." + std::to_string(a / 256) + "." + std::to_string(a % 256));
    std::vector<HonestTries> users;
    for (const Honest& h : honest) users.push_back({&h, "192.168.1." + std::to_string(users.size() + 1)});

    CLoginThrottle throttle;
    std::multimap<Clock::time_point, std::string> turns;  // the flood's reserved guesses
    int judged = 0;
    Clock::time_point lastTurn = t0;
    std::optional<Clock::time_point> full;
    size_t next = 0;
    const auto ended = [&](Clock::time_point now) { return full && now >= *full + kFloodAfterFull; };
    for (auto now = t0; !ended(now - 60s); now += kEvery) {
        ASSERT_LT(now - t0, 1h) << "the flood never filled the table";
        for (auto it = turns.begin(); it != turns.end() && it->first <= now; it = turns.erase(it)) {
            std::string report;
            throttle.Failed(it->second, it->first, J::Reserved, report);
            ++judged;
            lastTurn = it->first;
        }
        if (!ended(now)) {
            const std::string& address = flooders[next++ % flooders.size()];
            Clock::time_point at;
            const J judge = throttle.MayJudge(address, now, at);
            if (judge != J::Refuse) turns.emplace(judge == J::Now ? now : at, address);
        }
        if ((now - t0) % 100ms == 0ms) throttle.Forget(now);
        if (!full && throttle.Remembered() == CLoginThrottle::kMaxAddresses) {
            full = now;
            for (HonestTries& u : users) {
                std::string report;
                for (int f = 0; f < u.who->failures; ++f) throttle.Failed(u.address, now, J::Now, report);
                if (u.who->rightLast) throttle.Succeeded(u.address, now, J::Now);
                u.nextTry = now + u.who->quiet;
            }
        }
        for (HonestTries& u : users) {
            if (!full || u.in) continue;
            if (u.pending && now >= u.pendingAt) {
                throttle.Succeeded(u.address, u.pendingAt, J::Reserved);
                u.in = true;
                u.inAt = u.pendingAt;
                u.longestWait =
                    std::chrono::duration_cast<std::chrono::milliseconds>(u.pendingAt - u.triedAt);
            }
            if (u.in || u.pending || now < u.nextTry) continue;
            Clock::time_point at;
            const J judge = throttle.MayJudge(u.address, now, at);
            ++u.tries;
            u.triedAt = now;
            u.nextTry = now + 1s;
            if (judge == J::Refuse) {
                ++u.refused;
                continue;
            }
            u.pending = true;
            u.pendingAt = judge == J::Now ? now : at;
        }
    }
    const auto end = *full + kFloodAfterFull;
    EXPECT_LE(judged, (lastTurn - t0) / CLoginThrottle::kJudgeEvery + 1);
    for (const HonestTries& u : users) {
        SCOPED_TRACE(u.who->name);
        ASSERT_TRUE(u.in);
        EXPECT_LE(u.longestWait, 5s);
        EXPECT_LE(u.inAt, std::max(u.triedAt, end) + 5s);
        if (u.who->inDuringFlood) {
            EXPECT_EQ(u.tries, 1);
            EXPECT_LT(u.inAt, end);
        }
    }
}
}  // namespace
