/*
 * Finds where a reply's body begins by one search, reading no header field.
 */
#include "platform/net/HttpReplyBody.h"

std::optional<size_t> HttpBodyStart(std::string_view reply) {
    if (reply.substr(0, 4) != "HTTP") return 0;
    const size_t blank = reply.find("\n\r\n", 1);
    if (blank == std::string_view::npos || blank + 3 > kHttpHeaderLimit) return std::nullopt;
    return blank + 3;
}
