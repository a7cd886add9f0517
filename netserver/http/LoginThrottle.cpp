#include "netserver/http/LoginThrottle.h"

#include <algorithm>

CLoginThrottle::Judge CLoginThrottle::MayJudge(const std::string& address, Clock::time_point now,
                                               Clock::time_point& judgeAt) {
    judgeAt = now;
    auto it = m_addresses.find(address);
    if (it == m_addresses.end() || now - it->second.last >= kForgetAfter) return Judge::Now;
    Failures& f = it->second;
    if (f.judging || now < f.judgeFrom) return Judge::Refuse;
    f.judging = true;
    judgeAt = std::max(now, m_nextJudge);
    m_nextJudge = judgeAt + kJudgeEvery;
    return Judge::Reserved;
}

std::chrono::milliseconds CLoginThrottle::Failed(const std::string& address, Clock::time_point now,
                                                 std::string& report) {
    // Bounded memory: a flood of addresses forgets the quiet ones first, then everything.
    if (m_addresses.size() >= 4096) Forget(now);
    if (m_addresses.size() >= 4096) m_addresses.clear();
    Failures& f = m_addresses[address];
    if (f.count > 0 && now - f.last >= kForgetAfter) f = Failures{};
    // A reserved guess took its room when it was let through; any other failure takes it now.
    if (!f.judging) m_nextJudge = std::max(m_nextJudge, now) + kJudgeEvery;
    f.judging = false;
    ++f.count;
    ++f.unreported;
    f.last = now;
    if (!f.everReported || now - f.reported >= std::chrono::minutes(1)) {
        report = "Failed logins from IP:" + address + ": " + std::to_string(f.unreported) +
                 (f.unreported == 1 ? " failure" : " failures") + " since the last report.";
        f.unreported = 0;
        f.reported = now;
        f.everReported = true;
    }
    std::chrono::milliseconds delay{0};
    if (f.count > kFreeFailures) {
        const int doublings = std::min(f.count - kFreeFailures - 1, 10);
        delay = std::min<std::chrono::milliseconds>(kFirstDelay * (1 << doublings), kMaxDelay);
    }
    f.judgeFrom = now + delay;
    return delay;
}

void CLoginThrottle::Released(const std::string& address) {
    auto it = m_addresses.find(address);
    if (it != m_addresses.end()) it->second.judging = false;
}

void CLoginThrottle::Forget(Clock::time_point now) {
    for (auto it = m_addresses.begin(); it != m_addresses.end();)
        it = now - it->second.last >= kForgetAfter ? m_addresses.erase(it) : std::next(it);
}
