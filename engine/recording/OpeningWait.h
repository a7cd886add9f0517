#pragma once
#include <chrono>
#include <functional>
#include <future>

#include "platform/app/Clock.h"

// How long the recording starts of one event-loop turn wait for their files to be created before
// they go on without knowing: together at most kBudget, so sixteen starts on a stalled disk hold
// the window no longer than one. UI thread.
class OpeningWait {
public:
    static constexpr BootClock::duration kBudget = std::chrono::milliseconds(1000);
    using Clock = std::function<BootClock::time_point()>;
    // Waits at most `limit` for `opening`; whether its result is known.
    using Waiter = std::function<bool(const std::shared_future<int>& opening, BootClock::duration limit)>;
    // Runs `reset` at the start of the next event-loop turn.
    using NextTurn = std::function<void(std::function<void()> reset)>;

    explicit OpeningWait(
        NextTurn nextTurn, Clock now = [] { return BootClock::now(); },
        Waiter wait =
            [](const std::shared_future<int>& opening, BootClock::duration limit) {
                return opening.wait_for(limit) == std::future_status::ready;
            })
        : m_nextTurn(std::move(nextTurn)), m_now(std::move(now)), m_wait(std::move(wait)) {}

    // Waits for a start's file at most what is left of this turn's time; whether the opening's
    // result is known.
    bool Wait(const std::shared_future<int>& opening);

private:
    NextTurn m_nextTurn;
    Clock m_now;
    Waiter m_wait;
    BootClock::duration m_spent{};
    bool m_resetQueued = false;
};
