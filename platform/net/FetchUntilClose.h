#pragma once
#include <cstddef>
#include <stop_token>
#include <string>

// One exchange with a server that answers and closes (a camera, a station's picture page): a new
// connection, the request sent, the reply read until the server closes. Blocks its thread: call
// it from a fetch thread, never the UI thread.

// A longer reply is refused, never cut: a cut picture is no picture.
constexpr size_t kFetchReplyLimit = 4 * 1024 * 1024;

enum class FetchEnd {
    Whole,         // the server closed after at most kFetchReplyLimit bytes
    NoConnection,  // `connectError` tells why
    NotSent,
    Stopped,
    TimedOut,
    ReadFailed,
    TooLong,
};

// Connects to host:port, sends `request` as it is and reads the reply into `reply`. One deadline,
// `timeoutMs` from the call, covers the whole exchange, so a server that trickles bytes cannot
// hold the thread longer; a stop asked for ends every wait within a tenth of a second. `reply`
// holds the whole reply only when Whole is returned, else it is empty.
FetchEnd FetchUntilClose(const std::string& host, int port, const std::string& request, std::string& reply,
                         int timeoutMs, std::stop_token stop = {}, std::string* connectError = nullptr);
