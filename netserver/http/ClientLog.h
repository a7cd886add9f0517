#pragma once
#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/app/Clock.h"

// Which new clients the log names. A client is named when its address differs from the last
// client's, at most once per address in kEvery; the connections not named for that reason are
// counted and told in one summary line per kEvery. So a flood of connections from changing
// addresses costs the log a line per address and minute, not a line per connection. Used by the
// server's event loop only (not thread-safe).
class CClientLog {
public:
    using Clock = BootClock;
    static constexpr std::chrono::seconds kEvery{60};
    static constexpr size_t kMaxAddresses = 4096;  // remembered at once; beyond, the rest is counted

    // A connection accepted from `address` at `now`: the log text to write, or "" for none.
    std::string Accepted(const std::string& address, Clock::time_point now);
    // The summary of the connections not named, once kEvery has passed since the first of them;
    // "" when none is due.
    std::string Summary(Clock::time_point now);
    // At stop: the summary of the connections not named so far, however recent; "" when none.
    std::string FinalSummary();

private:
    std::string m_last;
    std::unordered_map<std::string, Clock::time_point> m_named;  // address -> when last named
    size_t m_unnamed = 0;                                        // since the last summary
    std::unordered_set<std::string> m_unnamedFrom;
    Clock::time_point m_firstUnnamed{};
    Clock::time_point m_pruned{};
};
