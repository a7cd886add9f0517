#include "viewer/PictureFetch.h"

#include <algorithm>
#include <chrono>
#include <stop_token>

#include "platform/app/Clock.h"
#include "platform/net/Socket.h"

namespace kelview {
namespace {
std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// A port that is all digits within 1..65535, else 0.
int PortNumber(const std::string& text) {
    if (text.empty() || text.size() > 5) return 0;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        port = port * 10 + (c - '0');
    }
    return port <= 65535 ? port : 0;
}
}  // namespace

int SplitUrl(std::string url, std::string& host, std::string& path, std::string& port) {
    url = Trim(url);
    const size_t scheme = url.find("http://");
    if (scheme != std::string::npos) url.erase(0, scheme + 7);
    const size_t slash = url.find('/');
    std::string hostPart;
    if (slash == std::string::npos) {
        path = url;
    } else {
        hostPart = url.substr(0, slash);
        path = url.substr(slash + 1);
    }
    const size_t colon = hostPart.find(':');
    if (colon == std::string::npos) {
        host = hostPart;
        port = "80";
    } else {
        host = hostPart.substr(0, colon);
        port = hostPart.substr(colon + 1);
    }
    return 1;
}

std::string ReplyBody(const std::string& reply) {
    if (reply.compare(0, 4, "HTTP") != 0) return reply;
    const size_t blank = reply.find("\n\r\n", 1);
    return blank == std::string::npos ? std::string() : reply.substr(blank + 3);
}

std::optional<std::string> FetchPicture(const std::string& entry, const FetchOptions& options) {
    const size_t bar = entry.find('|');
    if (bar == std::string::npos) return std::nullopt;
    std::string host, path, portText;
    SplitUrl(entry.substr(bar + 1), host, path, portText);
    const int port = PortNumber(portText);
    if (host.empty() || port == 0) return std::nullopt;

    // One deadline for the whole request: a server that trickles bytes cannot hold it longer.
    const auto deadline = BootClock::now() + std::chrono::milliseconds(options.timeoutMs);
    auto msLeft = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BootClock::now());
        return static_cast<int>(std::max<int64_t>(0, left.count()));
    };
    SocketFd socket = ConnectTcp(host, port, options.timeoutMs, nullptr, options.stop);
    if (!socket.IsOpen()) return std::nullopt;
    const std::string request =
        "GET /" + path + " HTTP/1.1\r\n" + "Pragma: no-cache\r\n" + "Cache-Control: no-cache\r\n" + "\r\n";
    if (!SendAll(socket.Get(), request, std::max(1, msLeft()))) return std::nullopt;

    // Short waits, so a stop request is noticed.
    constexpr int kSliceMs = 100;
    std::string reply;
    char buffer[16384];
    for (;;) {
        if (options.stop.stop_requested()) return std::nullopt;
        if (msLeft() == 0) return std::nullopt;
        // One byte past the limit tells a reply that is too long from one that just fits.
        const size_t room = std::min(sizeof buffer, options.maxReplyBytes + 1 - reply.size());
        const ssize_t n = ReceiveSome(socket.Get(), buffer, room, std::min(kSliceMs, std::max(1, msLeft())));
        if (n == 0) break;  // the server closed: the reply is complete
        if (n == kReceiveTimeout) continue;
        if (n < 0) return std::nullopt;
        reply.append(buffer, static_cast<size_t>(n));
        if (reply.size() > options.maxReplyBytes) return std::nullopt;  // refused, never cut
    }
    return ReplyBody(reply);
}

}  // namespace kelview
