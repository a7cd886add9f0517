#pragma once
#include <string>
#include <string_view>

// The encodings a mail message needs on the wire (RFC 2045, RFC 2047, RFC 2231).

// Quoted-printable body text. CRLF pairs are hard line breaks; every other byte outside 33..126 (and
// "=") is escaped, as is white space that would end a line; soft breaks keep each line at 76 characters
// or fewer, "=" included.
std::string EncodeQuotedPrintable(std::string_view text);

// A header value: unchanged when it is printable ASCII, else RFC 2047 "q" encoded words of at most 75
// characters each, folded onto continuation lines. Multi-byte UTF-8 characters are never split.
std::string EncodeHeaderWords(std::string_view value, const std::string& charset);

// A header parameter: name="value" for printable ASCII, else the RFC 2231 form name*=utf-8''%XX...
std::string MimeParameter(const std::string& name, const std::string& value);
