#include "netserver/http/LoginThrottle.h"

#include <algorithm>

std::chrono::milliseconds CLoginThrottle::Failed(const std::string& address, Clock::time_point now,
                                                 std::string& report) {
    // Bounded memory: a flood of addresses forgets the quiet ones first, then everything.
    if (m_addresses.size() >= 4096) Forget(now);
    if (m_addresses.size() >= 4096) m_addresses.clear();
    Failures& f = m_addresses[address];
    if (f.count > 0 && now - f.last >= kForgetAfter) f = Failures{};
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
    if (f.count <= kFreeFailures) return std::chrono::milliseconds(0);
    const int doublings = std::min(f.count - kFreeFailures - 1, 10);
    return std::min<std::chrono::milliseconds>(kFirstDelay * (1 << doublings), kMaxDelay);
}

void CLoginThrottle::Forget(Clock::time_point now) {
    for (auto it = m_addresses.begin(); it != m_addresses.end();)
        it = now - it->second.last >= kForgetAfter ? m_addresses.erase(it) : std::next(it);
}
