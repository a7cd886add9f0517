#pragma once
#include <optional>
#include <stop_token>
#include <string>

#include "platform/net/SplitUrl.h"

namespace kelview {

using ::SplitUrl;

// HTTP body of a reply: after the first blank line when the reply begins "HTTP" (empty when there
// is none within the header limit), else the whole reply.
std::string ReplyBody(const std::string& reply);

struct FetchOptions {
    int timeoutMs = 5000;  // the whole request, from connecting to the last byte
    std::stop_token stop;  // a stop asked for ends the wait early
};

// Asks the server of a camera entry ("|" + picture URL) for its picture: "GET /" + path +
// " HTTP/1.1" with the no-cache lines and no Host, then reads until the server closes. The body,
// or nothing when the entry, the port, the connection or the reading fails, the reply outgrows
// kFetchReplyLimit or the request outlasts `timeoutMs`. Any thread.
std::optional<std::string> FetchPicture(const std::string& entry, const FetchOptions& options = {});

}  // namespace kelview
