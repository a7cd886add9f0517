#pragma once
#include <deque>
#include <mutex>
#include <string>

// Browser sessions issued by successful logins: 32 hexadecimal digits from the kernel's random
// source. At most 64 live at once (a new one retires the oldest); all end when the server stops.
// Thread-safe.
class CSessionTokens {
public:
    static constexpr size_t kMaxTokens = 64;

    // A new token, or "" when no random bytes could be read.
    std::string Issue();
    bool IsValid(const std::string& token) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<std::string> m_tokens;
};
