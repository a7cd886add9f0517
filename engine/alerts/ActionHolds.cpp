/*
 * Keeps a hold flag and a count of seconds per action, set by Hold and advanced by Tick.
 */
#include "engine/alerts/ActionHolds.h"

#include <algorithm>

bool ActionHolds::AllHeld() const {
    return std::all_of(m_hold.begin(), m_hold.end(), [](int h) { return h != 0; });
}

void ActionHolds::Hold(AlertAction action) {
    m_hold[Index(action)] = 1;
    m_seconds[Index(action)] = 0;
}

bool ActionHolds::Tick(const CCameraData& camera) {
    bool any = false;
    for (int k = 0; k < kAlertActionCount; ++k) {
        const auto i = static_cast<size_t>(k);
        if (!m_hold[i]) continue;
        any = true;
        // With a delay of 2, the third tick counts 3 and releases the hold.
        if (++m_seconds[i] > camera.*InfoOf(static_cast<AlertAction>(k)).delayField) m_hold[i] = 0;
    }
    return any;
}
