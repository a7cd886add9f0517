#include "netserver/http/LoginThrottle.h"

#include <algorithm>

CLoginThrottle::Record* CLoginThrottle::Find(const std::string& address, Clock::time_point now) {
    auto it = m_addresses.find(address);
    if (it == m_addresses.end()) return nullptr;
    if (now - it->second.record.seen < kForgetAfter) return &it->second.record;
    m_order.erase(it->second.place);
    m_addresses.erase(it);
    return nullptr;
}

CLoginThrottle::Record& CLoginThrottle::Touch(const std::string& address, Clock::time_point now) {
    auto it = m_addresses.find(address);
    if (it == m_addresses.end()) {
        if (m_addresses.size() >= kMaxAddresses) {
            m_addresses.erase(m_order.front());
            m_order.pop_front();
        }
        it = m_addresses.emplace(address, Entry{{}, m_order.insert(m_order.end(), address)}).first;
    } else {
        m_order.splice(m_order.end(), m_order, it->second.place);
    }
    it->second.record.seen = now;
    return it->second.record;
}

CLoginThrottle::Judge CLoginThrottle::MayJudge(const std::string& address, Clock::time_point now,
                                               Clock::time_point& judgeAt) {
    judgeAt = now;
    Record* r = Find(address, now);
    if (r) r = &Touch(address, now);  // a guesser refused over and over stays remembered
    if (r && r->trusted) return Judge::Now;
    const int failures = r ? r->count : 0;
    const int atOnce = failures == 0 ? kAtOnceWithoutFailures : 1;
    if (r && (r->waiting >= atOnce || now < r->judgeFrom)) return Judge::Refuse;
    const Clock::time_point turn = std::max(now, m_nextJudge);
    const auto longest = failures == 1   ? kWaitWithOneFailure
                         : failures == 0 ? kWaitWithoutFailures
                                         : kWaitWithFailures;
    if (turn - now > longest) return Judge::Refuse;
    ++Touch(address, now).waiting;
    judgeAt = turn;
    m_nextJudge = turn + kJudgeEvery;
    return Judge::Reserved;
}

std::chrono::milliseconds CLoginThrottle::Failed(const std::string& address, Clock::time_point now,
                                                 Judge judge, std::string& report) {
    Find(address, now);  // an address quiet for long starts over
    Record& f = Touch(address, now);
    // A reserved guess took its turn when it was let through; one judged at once takes it now.
    if (judge == Judge::Reserved)
        f.waiting = std::max(f.waiting - 1, 0);
    else
        m_nextJudge = std::max(m_nextJudge, now) + kJudgeEvery;
    f.trusted = false;
    ++f.count;
    ++f.unreported;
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

void CLoginThrottle::Succeeded(const std::string& address, Clock::time_point now, Judge judge) {
    Find(address, now);
    Record& r = Touch(address, now);
    const int waiting = judge == Judge::Reserved ? std::max(r.waiting - 1, 0) : r.waiting;
    r = Record{};
    r.seen = now;
    r.waiting = waiting;
    r.trusted = true;
}

void CLoginThrottle::Released(const std::string& address) {
    auto it = m_addresses.find(address);
    if (it != m_addresses.end()) it->second.record.waiting = std::max(it->second.record.waiting - 1, 0);
}

void CLoginThrottle::Forget(Clock::time_point now) {
    while (!m_order.empty()) {
        auto it = m_addresses.find(m_order.front());
        if (now - it->second.record.seen < kForgetAfter) return;
        m_addresses.erase(it);
        m_order.pop_front();
    }
}
