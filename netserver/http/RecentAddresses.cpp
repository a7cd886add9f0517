/*
 * Keeps the latest time of each address in a map and every noting in a queue, from whose front
 * Note drops entries too old or over the bound.
 */
#include "netserver/http/RecentAddresses.h"

void CRecentAddresses::Note(const std::string& address, Clock::time_point now) {
    while (!m_order.empty() && (now - m_order.front().first >= m_memory || m_order.size() >= m_bound)) {
        auto last = m_last.find(m_order.front().second);
        // An address noted again at a later time keeps its map entry; only the old queue entry
        // goes.
        if (last != m_last.end() && last->second == m_order.front().first) m_last.erase(last);
        m_order.pop_front();
    }
    m_last[address] = now;
    m_order.emplace_back(now, address);
}

bool CRecentAddresses::Noted(const std::string& address, Clock::time_point now) const {
    auto last = m_last.find(address);
    return last != m_last.end() && now - last->second < m_memory;
}

void CRecentAddresses::Clear() {
    m_last.clear();
    m_order.clear();
}
