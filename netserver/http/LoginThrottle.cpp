/*
 * Keeps one entry per address in a map, and its place in one of three lists ordered by when it was
 * last seen. MayJudge books a turn on the shared schedule m_nextJudge; Failed, Succeeded or
 * Released later settles that booking. Each address in a list must have a map entry and the
 * reverse, so both are changed together.
 */
#include "netserver/http/LoginThrottle.h"

#include <algorithm>

CLoginThrottle::Entry* CLoginThrottle::Find(const std::string& address, Clock::time_point now) {
    auto it = m_addresses.find(address);
    if (it == m_addresses.end()) return nullptr;
    if (now - it->second.record.seen < kForgetAfter) return &it->second;
    // The list node goes first, because its iterator is held in the map entry erased next.
    m_orders[it->second.rank].erase(it->second.place);
    m_addresses.erase(it);
    return nullptr;
}

CLoginThrottle::Entry& CLoginThrottle::Touch(const std::string& address, Clock::time_point now) {
    auto it = m_addresses.find(address);
    if (it == m_addresses.end()) {
        if (m_addresses.size() >= kMaxAddresses) {
            // The lists are walked in rank order, and the front of the first non-empty one is its
            // least recently seen address.
            for (Order& order : m_orders) {
                if (order.empty()) continue;
                m_addresses.erase(order.front());
                order.pop_front();
                break;
            }
        }
        Entry e;
        e.place = m_orders[kPlain].insert(m_orders[kPlain].end(), address);
        it = m_addresses.emplace(address, std::move(e)).first;
    } else {
        Order& order = m_orders[it->second.rank];
        order.splice(order.end(), order, it->second.place);
    }
    it->second.record.seen = now;
    return it->second;
}

void CLoginThrottle::Settle(Entry& e) {
    const Rank rank = RankOf(e.record);
    if (rank == e.rank) return;
    // Appending keeps the list sorted by time only because the entry was just touched. Splicing
    // leaves e.place valid.
    m_orders[rank].splice(m_orders[rank].end(), m_orders[e.rank], e.place);
    e.rank = rank;
}

CLoginThrottle::Judge CLoginThrottle::MayJudge(const std::string& address, Clock::time_point now,
                                               Clock::time_point& judgeAt) {
    judgeAt = now;
    Entry* e = Find(address, now);
    if (e) e = &Touch(address, now);  // a guesser refused over and over stays remembered
    Record* r = e ? &e->record : nullptr;
    if (r && r->trusted) return Judge::Now;
    auto refuse = [&] {
        if (e) {
            e->record.refused = true;
            Settle(*e);
        }
        return Judge::Refuse;
    };
    const int failures = r ? r->count : 0;
    const int atOnce = failures == 0 ? kAtOnceWithoutFailures : 1;
    // From an idle schedule, a new address can book four guesses at 0, 50, 100 and 150 ms; a fifth
    // is refused while those four wait.
    if (r && (r->waiting >= atOnce || now < r->judgeFrom)) return refuse();
    const Clock::time_point turn = std::max(now, m_nextJudge);
    const auto longest = failures == 1   ? kWaitWithOneFailure
                         : failures == 0 ? kWaitWithoutFailures
                                         : kWaitWithFailures;
    // An address without an entry is refused here without getting one, so such a flood does not
    // fill the table.
    if (turn - now > longest) return refuse();
    ++Touch(address, now).record.waiting;
    judgeAt = turn;
    m_nextJudge = turn + kJudgeEvery;
    return Judge::Reserved;
}

std::chrono::milliseconds CLoginThrottle::Failed(const std::string& address, Clock::time_point now,
                                                 Judge judge, std::string& report) {
    Find(address, now);  // an address quiet for long starts over
    Entry& e = Touch(address, now);
    Record& f = e.record;
    // A reserved guess took its turn when it was let through; one judged at once takes it now.
    if (judge == Judge::Reserved)
        f.waiting = std::max(f.waiting - 1, 0);
    else
        m_nextJudge = std::max(m_nextJudge, now) + kJudgeEvery;
    f.trusted = false;
    f.refused = false;
    Settle(e);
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
        // Failure 4 waits 250 ms, 5 waits 500, 8 waits 4000, and from 9 on the 5000 ms limit
        // holds. Capping the doublings at 10 keeps the shift from overflowing.
        const int doublings = std::min(f.count - kFreeFailures - 1, 10);
        delay = std::min<std::chrono::milliseconds>(kFirstDelay * (1 << doublings), kMaxDelay);
    }
    f.judgeFrom = now + delay;
    return delay;
}

void CLoginThrottle::Succeeded(const std::string& address, Clock::time_point now, Judge judge) {
    Find(address, now);
    Entry& e = Touch(address, now);
    Record& r = e.record;
    // Other guesses still booked must survive the reset of the record, as each will be settled
    // later.
    const int waiting = judge == Judge::Reserved ? std::max(r.waiting - 1, 0) : r.waiting;
    r = Record{};
    r.seen = now;
    r.waiting = waiting;
    r.trusted = true;
    Settle(e);
}

void CLoginThrottle::Released(const std::string& address) {
    auto it = m_addresses.find(address);
    // Only the address's count is lowered; the turn it had booked on the schedule is not handed
    // back.
    if (it != m_addresses.end()) it->second.record.waiting = std::max(it->second.record.waiting - 1, 0);
}

void CLoginThrottle::Forget(Clock::time_point now) {
    for (Order& order : m_orders) {
        while (!order.empty()) {
            auto it = m_addresses.find(order.front());
            // Each list runs from oldest to newest, so the first recent address ends the search.
            if (now - it->second.record.seen < kForgetAfter) break;
            m_addresses.erase(it);
            order.pop_front();
        }
    }
}
