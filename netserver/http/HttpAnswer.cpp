#include "netserver/http/HttpAnswer.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {
constexpr size_t kPiece = 64 * 1024;

// Pictures were scrambled in steps of 5000 bytes, each XORed from the key's start; the same
// bytes come out of any piece size when the key index follows the offset within its step.
void Scramble(char* data, size_t size, int64_t fileOffset, const std::array<uint8_t, 128>& key) {
    for (size_t i = 0; i < size; ++i) {
        auto inStep = static_cast<size_t>((fileOffset + static_cast<int64_t>(i)) % 5000);
        data[i] = static_cast<char>(data[i] ^ key[inStep % key.size()]);
    }
}
}  // namespace

CHttpAnswer::CHttpAnswer(std::string head, int fd, int64_t size, const std::array<uint8_t, 128>* key)
    : m_pending(std::move(head)), m_fd(fd), m_size(size), m_scramble(key != nullptr) {
    if (key) m_key = *key;
}

CHttpAnswer::~CHttpAnswer() {
    CloseFile();
}

CHttpAnswer::CHttpAnswer(CHttpAnswer&& o) noexcept {
    *this = std::move(o);
}

CHttpAnswer& CHttpAnswer::operator=(CHttpAnswer&& o) noexcept {
    if (this != &o) {
        CloseFile();
        m_pending = std::move(o.m_pending);
        m_sent = std::exchange(o.m_sent, 0);
        m_fd = std::exchange(o.m_fd, -1);
        m_size = o.m_size;
        m_offset = o.m_offset;
        m_scramble = o.m_scramble;
        m_key = o.m_key;
    }
    return *this;
}

void CHttpAnswer::CloseFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool CHttpAnswer::Refill() {
    if (m_fd < 0 || m_offset >= m_size) return false;
    m_pending.resize(static_cast<size_t>(std::min<int64_t>(kPiece, m_size - m_offset)));
    m_sent = 0;
    ssize_t n = ::pread(m_fd, m_pending.data(), m_pending.size(), m_offset);
    if (n <= 0) {  // the file shrank: the peer sees a short answer rather than wrong bytes
        m_pending.clear();
        return false;
    }
    m_pending.resize(static_cast<size_t>(n));
    if (m_scramble) Scramble(m_pending.data(), m_pending.size(), m_offset, m_key);
    m_offset += n;
    return true;
}

CHttpAnswer::Progress CHttpAnswer::Pump(const Sink& sink) {
    for (;;) {
        if (m_sent == m_pending.size() && !Refill()) {
            CloseFile();
            m_pending.clear();
            m_sent = 0;
            return Progress::Done;
        }
        long n = sink(m_pending.data() + m_sent, m_pending.size() - m_sent);
        if (n < 0) return Progress::Failed;
        if (n == 0) return Progress::Again;
        m_sent += static_cast<size_t>(n);
    }
}
