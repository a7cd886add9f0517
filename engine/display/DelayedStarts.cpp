/*
 * Request arms a count for an action and slot, and Tick lowers the armed ones until they start.
 * Both work on the owner's arrays, where a flag of 1 means counting, and reach everything else
 * through the host's callbacks.
 */
#include "engine/display/DelayedStarts.h"

namespace {
struct ActionInfo {
    DelayedStarts::Action action;
    const char* name;    // as the view draws it
    int beepHz, beepMs;  // the tone that tells the count ended
};
// Within a slot this order decides which of several counts ending in the same tick starts first.
constexpr ActionInfo kOrder[] = {
    {DelayedStarts::kAlert, "alert", 300, 300},
    {DelayedStarts::kRecord, "record", 150, 400},
    {DelayedStarts::kMonitor, "monitor", 450, 250},
    {DelayedStarts::kSnapshot, "snap", 600, 400},
};
}  // namespace

bool DelayedStarts::Request(Action action, int seconds, int64_t slot) {
    if (!IsSlot(slot)) {
        m_host.refused(slot);
        return false;
    }
    const int s = static_cast<int>(slot);
    m_pending[action][s] = 1;
    m_seconds[static_cast<size_t>(action)][static_cast<size_t>(s)] = seconds;
    m_host.startCountdown();
    m_host.tellView(action, s, true);
    return true;
}

void DelayedStarts::Tick() {
    bool anyPending = false;
    for (int s = 0; s < kSlotCount; ++s) {
        for (const ActionInfo& d : kOrder) {
            if (m_pending[d.action][s] != 1) continue;
            int& seconds = m_seconds[static_cast<size_t>(d.action)][static_cast<size_t>(s)];
            // Lowered before it is drawn and tested: a request for 3 draws 2, 1, 0 and starts on
            // the third tick; 0 or less starts on the first.
            --seconds;
            m_host.drawCount(seconds, d.name, s);
            if (seconds > 0) {
                anyPending = true;
                continue;
            }
            // Cleared before the callbacks run, so they find the action no longer pending.
            m_pending[d.action][s] = 0;
            m_host.start(d.action, s);
            m_host.tellView(d.action, s, false);
            m_host.refreshView();
            m_host.beep(d.beepHz, d.beepMs);
        }
    }
    if (!anyPending) m_host.stopCountdown();
}
