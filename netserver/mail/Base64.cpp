/*
 * Turns bytes into Base64 text and back, three bytes to four characters at a time. The overloads
 * without a length measure with strlen, so data that may hold a zero byte needs the others.
 * Encoding builds its text in m_text directly, while decoding gathers bytes in a local string and
 * hands them to m_raw only once every group has passed.
 */
#include "netserver/mail/Base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both marks lie above 63, the highest alphabet index, so one comparison can refuse either.
constexpr unsigned char kNotBase64 = 0xFE;
constexpr unsigned char kPad = 0xFF;

constexpr std::array<unsigned char, 256> MakeDecodeTable() {
    std::array<unsigned char, 256> t{};
    for (auto& v : t) v = kNotBase64;
    for (unsigned char i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
    t['='] = kPad;
    return t;
}
constexpr std::array<unsigned char, 256> kDecode = MakeDecodeTable();
}  // namespace

void CBase64::Encode(const char* text) {
    if (text) Encode(text, std::strlen(text));
}

void CBase64::Encode(const void* data, size_t length) {
    const auto* b = static_cast<const unsigned char*>(data);
    m_text.clear();
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    m_text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t q = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
        m_text += kAlphabet[(q >> 18) & 63];
        m_text += kAlphabet[(q >> 12) & 63];
        m_text += kAlphabet[(q >> 6) & 63];
        m_text += kAlphabet[q & 63];
    }
    size_t left = length - i;
    if (left > 0) {
        // The missing bytes count as zero bits: a lone "M" (77) gives indexes 19 and 16, so
        // "TQ==". The second byte is read only when there is one.
        uint32_t q = (b[i] << 16) | (left == 2 ? b[i + 1] << 8 : 0);
        m_text += kAlphabet[(q >> 18) & 63];
        m_text += kAlphabet[(q >> 12) & 63];
        m_text += left == 2 ? kAlphabet[(q >> 6) & 63] : '=';
        m_text += '=';
    }
}

bool CBase64::Decode(const char* text) {
    return text ? Decode(text, std::strlen(text)) : false;
}

bool CBase64::Decode(const char* text, size_t length) {
    m_raw.clear();
    std::string t;
    t.reserve(length);
    for (size_t i = 0; i < length; ++i)
        if (!IsWhitespace(text[i])) t += text[i];
    // Empty or all-blank input passes here and decodes to no bytes with true.
    if (t.size() % 4 != 0) return false;

    std::string out;
    out.reserve(t.size() / 4 * 3);
    for (size_t g = 0; g < t.size(); g += 4) {
        unsigned char v[4];
        for (int k = 0; k < 4; ++k) v[k] = kDecode[static_cast<unsigned char>(t[g + k])];
        bool last = g + 4 == t.size();
        if (v[0] > 63 || v[1] > 63) return false;
        // Padding may only close the last group: "xx==" or "xxx=".
        int real = 3;
        if (v[2] == kPad) {
            if (!last || v[3] != kPad) return false;
            real = 1;
        } else if (v[3] == kPad) {
            if (!last) return false;
            real = 2;
        }
        if (v[2] == kNotBase64 || v[3] == kNotBase64) return false;
        // Padding must become zero bits before the shifts, or 0xFF would spill into the real
        // bytes.
        if (v[2] == kPad) v[2] = 0;
        if (v[3] == kPad) v[3] = 0;
        uint32_t q = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>(q >> 16);
        if (real > 1) out += static_cast<char>((q >> 8) & 0xFF);
        if (real > 2) out += static_cast<char>(q & 0xFF);
    }
    m_raw = std::move(out);
    return true;
}
