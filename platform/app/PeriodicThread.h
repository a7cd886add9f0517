#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A named thread that calls `tick` every period until stopped, in place of a multimedia timer.
// Ticks do not pile up: a late tick is followed by the next one a period later.
class PeriodicThread {
public:
    PeriodicThread() = default;
    ~PeriodicThread() { Stop(); }
    PeriodicThread(const PeriodicThread&) = delete;
    PeriodicThread& operator=(const PeriodicThread&) = delete;

    // Starts ticking; false when already running. `name` is the thread's name (see NamedThread.h).
    bool Start(const std::string& name, std::chrono::milliseconds period, std::function<void()> tick);
    // Stops and joins; returns after the tick in progress, if any, has finished. Not from `tick`.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    std::jthread m_thread;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
};
