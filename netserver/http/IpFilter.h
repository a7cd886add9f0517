#pragma once
#include <string>

#include "netserver/http/WebServerSettings.h"

// The IP filter's judgement of one client address.
struct IpFilterDecision {
    bool refused = false;
    std::string key;      // "1|" or "2|" + address: a refusal is logged once per key
    std::string logText;  // the refusal's log text
};

// Mode 1 refuses an address that an active entry names, mode 2 one that no active entry names,
// any other mode (or the filter off) refuses none. Addresses compare as exact text.
IpFilterDecision CheckIpFilter(const WebServerSettings& settings, const std::string& address);
