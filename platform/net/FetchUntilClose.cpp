/*
 * Runs one request and reply over a fresh TCP connection, taking the server's close as the end of
 * the reply. Connecting, sending and receiving draw on one deadline fixed at the start, and the
 * stop token is passed to each of them.
 */
#include "platform/net/FetchUntilClose.h"

#include <algorithm>
#include <chrono>

#include "platform/app/Clock.h"
#include "platform/net/Socket.h"

namespace {
FetchEnd Failed(std::string& reply, FetchEnd end) {
    reply.clear();
    return end;
}
}  // namespace

FetchEnd FetchUntilClose(const std::string& host, int port, const std::string& request, std::string& reply,
                         int timeoutMs, std::stop_token stop, std::string* connectError) {
    reply.clear();
    const auto deadline = BootClock::now() + std::chrono::milliseconds(timeoutMs);
    auto msLeft = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BootClock::now());
        // Clamped, since the deadline may already have passed and the difference be negative.
        return static_cast<int>(std::max<int64_t>(0, left.count()));
    };
    SocketFd socket = ConnectTcp(host, port, timeoutMs, connectError, stop);
    if (!socket.IsOpen()) return stop.stop_requested() ? FetchEnd::Stopped : FetchEnd::NoConnection;
    if (!SendAll(socket.Get(), request, std::max(1, msLeft()), stop))
        return stop.stop_requested() ? FetchEnd::Stopped : FetchEnd::NotSent;

    char buffer[16384];
    for (;;) {
        // One byte past the limit tells a reply that is too long from one that just fits.
        const size_t room = std::min(sizeof buffer, kFetchReplyLimit + 1 - reply.size());
        // room is at least 1, as a reply over the limit has already returned, so a zero result
        // does not come from an empty buffer.
        const ssize_t n = ReceiveSomeBy(socket.Get(), buffer, room, deadline, stop);
        // Tested before n, so a stop wins over whatever the read returned, even a finished reply.
        if (stop.stop_requested()) return Failed(reply, FetchEnd::Stopped);
        if (n == 0) return FetchEnd::Whole;  // the server closed: the reply is complete
        if (n == kReceiveTimeout) return Failed(reply, FetchEnd::TimedOut);
        if (n < 0) return Failed(reply, FetchEnd::ReadFailed);
        reply.append(buffer, static_cast<size_t>(n));
        if (reply.size() > kFetchReplyLimit) return Failed(reply, FetchEnd::TooLong);
    }
}
