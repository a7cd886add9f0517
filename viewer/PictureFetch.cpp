/*
 * Fetches one still picture over plain HTTP: the entry is cut at its bar, the rest split into
 * host, path and port, and the reply read until the server closes. The body is returned whatever
 * it holds, so the caller has to find out whether it decodes.
 */
#include "viewer/PictureFetch.h"

#include "platform/net/FetchUntilClose.h"
#include "platform/net/HttpReplyBody.h"

namespace kelview {
namespace {
// A port that is all digits within 1..65535, else 0.
int PortNumber(const std::string& text) {
    // Five digits at most cannot overflow the int: "99999" is still computed, then turned down by
    // the range check.
    if (text.empty() || text.size() > 5) return 0;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        port = port * 10 + (c - '0');
    }
    return port <= 65535 ? port : 0;
}
}  // namespace

std::string ReplyBody(const std::string& reply) {
    const auto start = HttpBodyStart(reply);
    return start ? reply.substr(*start) : std::string();
}

std::optional<std::string> FetchPicture(const std::string& entry, const FetchOptions& options) {
    const size_t bar = entry.find('|');
    if (bar == std::string::npos) return std::nullopt;
    std::string host, path, portText;
    SplitUrl(entry.substr(bar + 1), host, path, portText);
    const int port = PortNumber(portText);
    if (host.empty() || port == 0) return std::nullopt;
    const std::string request =
        "GET /" + path + " HTTP/1.1\r\n" + "Pragma: no-cache\r\n" + "Cache-Control: no-cache\r\n" + "\r\n";
    std::string reply;
    // A reply that broke off is dropped, not passed on as half a picture.
    if (FetchUntilClose(host, port, request, reply, options.timeoutMs, options.stop) != FetchEnd::Whole)
        return std::nullopt;
    return ReplyBody(reply);
}

}  // namespace kelview
