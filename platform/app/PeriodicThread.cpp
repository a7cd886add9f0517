/*
 * Runs the tick on its own named thread, sleeping until a deadline that moves on by one period per
 * tick.
 */
#include "platform/app/PeriodicThread.h"

#include "platform/app/Clock.h"
#include "platform/app/NamedThread.h"

bool PeriodicThread::Start(const std::string& name, std::chrono::milliseconds period,
                           std::function<void()> tick) {
    if (m_thread.joinable()) return false;
    m_thread = StartNamedThread(name, [this, period, tick = std::move(tick)](std::stop_token stop) {
        auto next = BootClock::now() + period;
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(m_mutex);
                // The predicate is always false, so only the deadline or a stop request ends the
                // wait.
                m_wake.wait_until(lock, stop, next, [] { return false; });
            }
            if (stop.stop_requested()) break;
            tick();
            next += period;
            auto now = BootClock::now();
            // With a 100 ms period, a tick due at 100 that ends at 250 is followed by 350, not
            // 200.
            if (next < now) next = now + period;
        }
    });
    return true;
}

void PeriodicThread::Stop() {
    if (!m_thread.joinable()) return;
    m_thread.request_stop();
    m_thread.join();
}
