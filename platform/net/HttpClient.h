#pragma once
#include <stop_token>
#include <string>

// One HTTP GET over libcurl, for answers small enough to hold in memory. Safe from any thread
// (each call owns its handle).
struct HttpGetResult {
    bool ok = false;    // the exchange completed; `body` holds the whole answer
    std::string body;   // the body, or the whole answer of a server that sends no header
    std::string error;  // curl's description when !ok
};

struct HttpGetOptions {
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 5000;      // the whole exchange, the answer included
    bool allowHttp09 = false;       // accept an answer without a status line as the body
    size_t maxBytes = 1024 * 1024;  // a longer answer fails
    // A stop asked for ends the exchange (connecting included) within a tenth of a second, as failed.
    std::stop_token stop;
};

HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options = {});
