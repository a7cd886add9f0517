#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "core/DisplaySlots.h"

// The single view's delayed starts: an alert, a recording, a publication or a snapshot of a slot
// asked for a few seconds from now. Each action and slot has a pending flag and a count of
// seconds (the owner's arrays); a one-second countdown counts them down, draws each count and,
// when one ends, starts its action and beeps. UI thread.
class DelayedStarts {
public:
    // In the order the countdown visits them.
    enum Action { kAlert = 0, kRecord = 1, kMonitor = 2, kSnapshot = 3 };
    static constexpr int kActions = 4;
    using Pending = int[kActions][kSlotCount];
    using Seconds = std::array<std::array<int, kSlotCount>, kActions>;

    struct Host {
        std::function<void(int64_t slot)> refused;  // a request's slot out of range
        std::function<void()> startCountdown;       // the one-second tick, unless it runs
        std::function<void()> stopCountdown;
        std::function<void(Action action, int slot, bool pending)> tellView;
        // The count left, with the action's name as the view draws it.
        std::function<void(int seconds, const char* name, int slot)> drawCount;
        std::function<void(Action action, int slot)> start;  // the count ended
        std::function<void()> refreshView;
        std::function<void(int hz, int ms)> beep;
    };

    DelayedStarts(Pending& pending, Seconds& seconds, Host host)
        : m_pending(pending), m_seconds(seconds), m_host(std::move(host)) {}

    // Counts `seconds` for `action` on `slot`, from the start again when it already counts. False,
    // with nothing else done, for a slot out of range.
    bool Request(Action action, int seconds, int64_t slot);
    // One second passed: each pending count goes down and is drawn; those at zero start their
    // action, are no longer pending and beep. The countdown stops when none is left.
    void Tick();

private:
    Pending& m_pending;
    Seconds& m_seconds;
    Host m_host;
};
