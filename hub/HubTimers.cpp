/*
 * Keeps one QTimer for each id, made on first use as a child of this object and reused after a
 * Kill. The QTimer's active state serves as the running flag, and the posting variants come down
 * to Set and Kill.
 */
#include "hub/HubTimers.h"

void HubTimers::Set(int id, int periodMs, std::function<void()> onTick, bool singleShot) {
    if (IsSet(id)) return;
    auto*& timer = m_timers[id];
    if (!timer) timer = new QTimer(this);
    // Without this a reused timer would also call the function of its earlier Set.
    timer->disconnect();
    timer->setSingleShot(singleShot);
    connect(timer, &QTimer::timeout, this, [onTick = std::move(onTick)] { onTick(); });
    // A period of 0 would make QTimer fire on every pass of the event loop, so the least is 1 ms.
    timer->start(periodMs < 1 ? 1 : periodMs);
}

void HubTimers::SetPosting(int id, int periodMs, uint32_t message) {
    Set(id, periodMs, [this, message] { m_post(message); });
}

void HubTimers::SetPostingWhile(bool on, int id, int periodMs, uint32_t message) {
    if (on)
        SetPosting(id, periodMs, message);
    else
        Kill(id);
}

void HubTimers::Kill(int id) {
    auto it = m_timers.find(id);
    if (it != m_timers.end() && it->second) it->second->stop();
}

bool HubTimers::IsSet(int id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second && it->second->isActive();
}
