#include "netserver/http/IpFilter.h"

#include <algorithm>
#include <charconv>

namespace {
// An entry "N|address" whose N reads as 1.
bool ActiveEntryNames(const std::string& entry, const std::string& address) {
    size_t bar = entry.find('|');
    if (bar == std::string::npos) return false;
    int n = 0;
    auto [end, ec] = std::from_chars(entry.data(), entry.data() + bar, n);
    return ec == std::errc() && end == entry.data() + bar && n == 1 &&
           entry.compare(bar + 1, std::string::npos, address) == 0;
}
}  // namespace

IpFilterDecision CheckIpFilter(const WebServerSettings& s, const std::string& address) {
    IpFilterDecision d;
    if (!s.ipFilterOn) return d;
    bool listed = std::any_of(s.ipFilter.begin(), s.ipFilter.end(),
                              [&](const std::string& e) { return ActiveEntryNames(e, address); });
    if (s.ipFilterMode == 1 && listed) {
        d = {true, "1|" + address, "Deny the remote request from IP:" + address};
    } else if (s.ipFilterMode == 2 && !listed) {
        d = {true, "2|" + address,
             "Receive the remote request from IP:" + address +
                 ".But it isnot an accepted IP addresses.Refuse it."};
    }
    return d;
}
