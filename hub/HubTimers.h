#pragma once
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>

// The hub's window timers: each has a running flag; Set starts it only when the flag is clear,
// Kill stops it and clears the flag. A tick calls the function given to Set, or posts the hub
// the message given to SetPosting. UI thread.
class HubTimers : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(uint32_t message)>;

    explicit HubTimers(QObject* parent = nullptr, Post post = {})
        : QObject(parent), m_post(std::move(post)) {}

    // Starts timer `id` (period in ms; `singleShot` ticks once) unless it is already set.
    void Set(int id, int periodMs, std::function<void()> onTick, bool singleShot = false);
    // Starts timer `id` whose every tick posts `message`, unless it is already set.
    void SetPosting(int id, int periodMs, uint32_t message);
    // SetPosting while `on`, else Kill.
    void SetPostingWhile(bool on, int id, int periodMs, uint32_t message);
    void Kill(int id);
    bool IsSet(int id) const;

private:
    Post m_post;
    std::map<int, QTimer*> m_timers;
};
