#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// One answer on its way out: leading bytes, then optionally a file's bytes (scrambled with the
// security key when asked). Written in pieces as the peer takes them, so a slow reader holds
// nothing but its own answer. Owns the file descriptor. Move-only.
class CHttpAnswer {
public:
    // Hands bytes to the peer: the count taken, 0 when it takes nothing now, -1 on failure.
    using Sink = std::function<long(const char* data, size_t size)>;
    enum class Progress { Done, Again, Failed };

    CHttpAnswer() = default;
    explicit CHttpAnswer(std::string bytes) : m_pending(std::move(bytes)) {}
    // `head`, then exactly `size` bytes of `fd` from its start (fewer when it shrank meanwhile).
    CHttpAnswer(std::string head, int fd, int64_t size, const std::array<uint8_t, 128>* key);
    ~CHttpAnswer();
    CHttpAnswer(CHttpAnswer&& o) noexcept;
    CHttpAnswer& operator=(CHttpAnswer&& o) noexcept;
    CHttpAnswer(const CHttpAnswer&) = delete;
    CHttpAnswer& operator=(const CHttpAnswer&) = delete;

    // Writes as much as `sink` takes. Done once every byte went out; Again when the sink is full.
    Progress Pump(const Sink& sink);
    // True when nothing at all is to be sent (the connection is closed without an answer).
    bool Empty() const { return m_pending.empty() && m_fd < 0; }

private:
    void CloseFile();
    bool Refill();  // the next piece of the file into m_pending; false at its end

    std::string m_pending;
    size_t m_sent = 0;  // bytes of m_pending already written
    int m_fd = -1;
    int64_t m_size = 0;
    int64_t m_offset = 0;
    bool m_scramble = false;
    std::array<uint8_t, 128> m_key{};
};
