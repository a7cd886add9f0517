/*
 * Accepted either returns a line naming the client or counts the connection, and the two summary
 * methods turn that count into text and reset it.
 */
#include "netserver/http/ClientLog.h"

#include <iterator>

std::string CClientLog::Accepted(const std::string& address, Clock::time_point now) {
    // A repeat of the last address is neither named nor counted.
    if (address == m_last) return {};
    m_last = address;
    // Full: forget the addresses named over a minute ago, at most once a second.
    if (m_named.size() >= kMaxAddresses && now - m_pruned >= std::chrono::seconds(1)) {
        m_pruned = now;
        for (auto it = m_named.begin(); it != m_named.end();)
            it = now - it->second >= kEvery ? m_named.erase(it) : std::next(it);
    }
    auto named = m_named.find(address);
    // A new address needs a free place in the map; a known one named at 0s is not due at 30s but
    // is at 60s.
    const bool due = named == m_named.end() ? m_named.size() < kMaxAddresses : now - named->second >= kEvery;
    if (due) {
        m_named[address] = now;
        return "Accept the remote video monitoring requests from IP:" + address;
    }
    if (m_unnamed++ == 0) m_firstUnnamed = now;
    // The set stops growing at kMaxAddresses while m_unnamed counts on.
    if (m_unnamedFrom.size() < kMaxAddresses) m_unnamedFrom.insert(address);
    return {};
}

std::string CClientLog::Summary(Clock::time_point now) {
    if (now - m_firstUnnamed < kEvery) return {};
    return FinalSummary();
}

std::string CClientLog::FinalSummary() {
    if (m_unnamed == 0) return {};
    std::string text = "and " + std::to_string(m_unnamed) + " more connections from " +
                       std::to_string(m_unnamedFrom.size()) + " addresses";
    m_unnamed = 0;
    m_unnamedFrom.clear();
    return text;
}
