#pragma once
#include <cstddef>
#include <string>

// Base64 of RFC 4648 with the RFC 2045 alphabet and "=" padding. The coder never breaks lines: mail
// bodies cut its text into lines themselves. One object is used by one thread at a time; the decode
// table is a constant, so any number of coders may run at once.
class CBase64 {
public:
    // Encodes the bytes; the text is 4 * ceil(length / 3) characters. A null pointer encodes nothing.
    void Encode(const char* text);
    void Encode(const void* data, size_t length);

    // Decodes after dropping white space (codes 7 to 13 and 32). False, with no bytes kept, when the
    // rest is not whole groups of four alphabet characters with padding only at the end.
    bool Decode(const char* text);
    bool Decode(const char* text, size_t length);

    // The bytes of the last decoding and the text of the last encoding.
    const std::string& GetRawData() const { return m_raw; }
    const std::string& GetText() const { return m_text; }

    static bool IsWhitespace(char c) { return (c >= 7 && c <= 13) || c == ' '; }

private:
    std::string m_raw;
    std::string m_text;
};
