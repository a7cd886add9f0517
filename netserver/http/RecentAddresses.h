#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/app/Clock.h"

// Addresses noted within the last `memory`, at most `bound` of them (the oldest forgotten first), so
// that a flood's pool of addresses cannot make the record grow without end. One thread.
class CRecentAddresses {
public:
    using Clock = BootClock;
    CRecentAddresses(Clock::duration memory, size_t bound) : m_memory(memory), m_bound(bound) {}

    void Note(const std::string& address, Clock::time_point now);
    bool Noted(const std::string& address, Clock::time_point now) const;
    void Forget(const std::string& address) { m_last.erase(address); }
    void Clear();

private:
    Clock::duration m_memory;
    size_t m_bound;
    std::unordered_map<std::string, Clock::time_point> m_last;
    std::deque<std::pair<Clock::time_point, std::string>> m_order;  // as noted, oldest first
};
