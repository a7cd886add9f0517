#pragma once
#include <cstdint>
#include <string>

// A four-character code as RIFF files and the settings store it: the first character in the lowest byte.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t MakeFourCC(const char (&s)[5]) {
    return MakeFourCC(s[0], s[1], s[2], s[3]);
}

// The code's four bytes as text, for messages; bytes that are not printable become '?'.
inline std::string FourCCText(uint32_t fcc) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((fcc >> (8 * i)) & 0xFF);
        s[static_cast<size_t>(i)] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return s;
}
