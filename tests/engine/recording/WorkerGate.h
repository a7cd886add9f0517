#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Jobs that hold the encode threads running them until the test opens the gate: a worker as busy
// as the test wants. Waits end after 20 s at most, so a fault fails the test instead of hanging it.
// Declare the gate before the workers, so it outlives the jobs waiting at it.
class WorkerGate {
public:
    ~WorkerGate() { Open(); }

    // A job that counts itself held, then waits for the gate; `onHeld` runs first on its thread.
    std::function<void()> Job(std::function<void()> onHeld = {}) {
        return [this, onHeld = std::move(onHeld)] {
            if (onHeld) onHeld();
            std::unique_lock lock(m_mutex);
            ++m_held;
            m_changed.notify_all();
            m_changed.wait_for(lock, kLongest, [&] { return m_open; });
        };
    }
    // Whether `count` jobs came to the gate (none leaves it before it opens).
    bool WaitHeld(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kLongest, [&] { return m_held >= count; });
    }
    void Open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    static constexpr std::chrono::seconds kLongest{20};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_open = false;
};
