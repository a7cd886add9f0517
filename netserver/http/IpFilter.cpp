/*
 * Judges one client address against the configured list and, on refusal, prepares the log key and
 * text.
 */
#include "netserver/http/IpFilter.h"

#include <algorithm>

#include "core/RemoteMonitorData.h"

IpFilterDecision CheckIpFilter(const WebServerSettings& s, const std::string& address) {
    IpFilterDecision d;
    if (!s.ipFilterOn) return d;
    // An empty list matches nothing, so mode 1 then refuses no address and mode 2 refuses every
    // one.
    bool listed = std::any_of(s.ipFilter.begin(), s.ipFilter.end(), [&](const std::string& e) {
        return CRemoteMonitorData::ActiveFilterAddress(e) == address;
    });
    if (s.ipFilterMode == 1 && listed) {
        d = {true, "1|" + address, "Deny the remote request from IP:" + address};
    } else if (s.ipFilterMode == 2 && !listed) {
        d = {true, "2|" + address,
             "Receive the remote request from IP:" + address +
                 ".But it isnot an accepted IP addresses.Refuse it."};
    }
    return d;
}
