/*
 * Turns raw bytes into the ASCII forms that mail bodies, header values and header parameters can
 * carry. The encoders share one kind of escape, a prefix character and two upper-case hex digits,
 * and differ in which bytes stay literal and where a line may break. They keep no state between
 * calls, so they can be used in any order.
 */
#include "netserver/mail/MimeEncoding.h"

#include <strings.h>

#include <vector>

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

std::string Escape(char prefix, unsigned char c) {
    return {prefix, kHex[c >> 4], kHex[c & 15]};
}

bool IsPrintableAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c < 32 || c > 126) return false;
    return true;
}

// Characters an encoded word may carry as they are, in every header position (RFC 2047 5(3)).
bool IsWordLiteral(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
           c == '*' || c == '+' || c == '-' || c == '/';
}

// Leaves out "*", "'" and "%", which have a meaning of their own in the
// name*=charset'language'value form and so must be escaped inside the value.
bool IsAttrChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}
}  // namespace

std::string EncodeQuotedPrintable(std::string_view in) {
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    auto hardBreakAt = [&](size_t i) { return i + 1 < in.size() && in[i] == '\r' && in[i + 1] == '\n'; };
    size_t lineLength = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        if (hardBreakAt(i)) {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        auto c = static_cast<unsigned char>(in[i]);
        bool endsLine = i + 1 == in.size() || hardBreakAt(i + 1);
        bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !endsLine);
        std::string token = literal ? std::string(1, static_cast<char>(c)) : Escape('=', c);
        // A line may use all 76 places only where it ends; elsewhere one stays free for the soft break.
        size_t limit = endsLine ? 76 : 75;
        // With 75 characters on the line, an "a" that ends the line still fits as the 76th, while
        // an "a" with more text behind it moves to the next line. A token is placed whole, so an
        // "=XX" escape is never cut by a soft break.
        if (lineLength + token.size() > limit) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += token;
        lineLength += token.size();
    }
    return out;
}

std::string EncodeHeaderWords(std::string_view value, const std::string& charset) {
    bool needed = false;
    // A CR or LF also forces encoding, so a value cannot begin a header line of its own.
    for (unsigned char c : value)
        if ((c < 32 && c != '\t') || c > 126) needed = true;
    if (!needed) return std::string(value);

    const std::string open = "=?" + charset + "?q?";
    // For "utf-8" the opening has 10 characters and the closing "?=" has 2, which leaves 63. If a
    // word holds 60, a two-byte character such as "=C3=A9" would make 66 and starts the next word.
    const size_t room = 75 > open.size() + 2 ? 75 - open.size() - 2 : 12;
    const bool utf8 = ::strcasecmp(charset.c_str(), "utf-8") == 0;
    std::vector<std::string> words(1);
    for (size_t i = 0; i < value.size();) {
        // One character: a UTF-8 lead byte keeps its continuation bytes with it.
        size_t end = i + 1;
        if (utf8)
            while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) ++end;
        std::string token;
        for (; i < end; ++i) {
            auto c = static_cast<unsigned char>(value[i]);
            token += c == ' '           ? std::string("_")
                     : IsWordLiteral(c) ? std::string(1, static_cast<char>(c))
                                        : Escape('=', c);
        }
        if (!words.back().empty() && words.back().size() + token.size() > room) words.emplace_back();
        words.back() += token;
    }
    std::string out;
    for (size_t w = 0; w < words.size(); ++w) {
        // Decoders drop the line break and blank between neighbouring encoded words, so the text
        // joins up again without a gap; blanks of the value itself travel as "_".
        if (w > 0) out += "\r\n ";
        out += open + words[w] + "?=";
    }
    return out;
}

std::string MimeParameter(const std::string& name, const std::string& value) {
    if (IsPrintableAscii(value)) {
        std::string quoted;
        for (char c : value) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return name + "=\"" + quoted + "\"";
    }
    // The charset label is fixed, so the value must already be UTF-8. The language between the two
    // quotes is left empty.
    std::string out = name + "*=utf-8''";
    for (unsigned char c : value)
        out += IsAttrChar(c) ? std::string(1, static_cast<char>(c)) : Escape('%', c);
    return out;
}
