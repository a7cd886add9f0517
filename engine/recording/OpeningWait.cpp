/*
 * Charges the measured time of each wait to one budget, which a reset queued by the turn's first
 * wait restores.
 */
#include "engine/recording/OpeningWait.h"

#include <algorithm>

bool OpeningWait::Wait(const std::shared_future<int>& opening) {
    if (!m_resetQueued) {
        m_resetQueued = true;
        m_nextTurn([this] {
            m_spent = {};
            m_resetQueued = false;
        });
    }
    // After 700 ms spent, 300 are left.
    const auto left = std::max(kBudget - m_spent, BootClock::duration::zero());
    const auto begun = m_now();
    const bool known = m_wait(opening, left);
    m_spent += m_now() - begun;
    return known;
}
