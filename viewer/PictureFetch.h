#pragma once
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace kelview {

// Cuts a picture URL: trims blanks, drops up to the first "http://", the host part runs to the
// first "/" (none: empty host, the rest is the path), and "host:port" splits at its first ":".
// The port is "80" when the host part is empty or has no ":". Always 1.
int SplitUrl(std::string url, std::string& host, std::string& path, std::string& port);

// HTTP body of a reply: after the first blank line when the reply begins "HTTP" (empty when there
// is none), else the whole reply.
std::string ReplyBody(const std::string& reply);

struct FetchOptions {
    int timeoutMs = 5000;                    // the whole request, from connecting to the last byte
    size_t maxReplyBytes = 4 * 1024 * 1024;  // a longer reply is refused
    std::stop_token stop;                    // a stop asked for ends the wait early
};

// Asks the server of a camera entry ("|" + picture URL) for its picture: "GET /" + path +
// " HTTP/1.1" with the no-cache lines and no Host, then reads until the server closes. The body,
// or nothing when the entry, the port, the connection or the reading fails, the reply outgrows
// `maxReplyBytes` or the request outlasts `timeoutMs`. Any thread.
std::optional<std::string> FetchPicture(const std::string& entry, const FetchOptions& options = {});

}  // namespace kelview
