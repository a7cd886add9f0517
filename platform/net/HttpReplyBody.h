#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

// A header that does not end within this many bytes is refused.
constexpr size_t kHttpHeaderLimit = 16 * 1024;

// Where the body of a reply read until close starts: after the blank line that ends the header
// when the reply begins with "HTTP", else at its first byte. The blank line is LF CR LF after any
// byte, so a header whose lines end in bare LF before the final CRLF ends too. Nothing when such a
// header does not end within kHttpHeaderLimit bytes. Any thread.
std::optional<size_t> HttpBodyStart(std::string_view reply);
