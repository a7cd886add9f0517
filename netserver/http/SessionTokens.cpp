/*
 * Makes random session tokens and keeps the live ones in a queue, oldest first, which is reached
 * only under the mutex.
 */
#include "netserver/http/SessionTokens.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

std::string CSessionTokens::Issue() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from
        // `got` until all 16 are there.
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: the byte 0x3A adds "3a".
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    std::lock_guard lock(m_mutex);
    if (m_tokens.size() >= kMaxTokens) m_tokens.pop_front();
    m_tokens.push_back(token);
    return token;
}

bool CSessionTokens::IsValid(const std::string& token) const {
    if (token.empty()) return false;
    std::lock_guard lock(m_mutex);
    return std::find(m_tokens.begin(), m_tokens.end(), token) != m_tokens.end();
}

void CSessionTokens::Clear() {
    std::lock_guard lock(m_mutex);
    m_tokens.clear();
}
