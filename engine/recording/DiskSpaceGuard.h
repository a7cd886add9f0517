#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/recording/RecordPurpose.h"
#include "platform/app/Clock.h"

// What a disk short of room does to recordings: when a recording may go on (room above the
// free-space minimum by what some seconds of it need, so that a disk another program fills and
// frees does not cut it into a file every few seconds), which recordings the free-space minimum
// stopped go on once there is room, and the one notice a run that tells the person a recording
// waits, stopped or could not start for its disk. The free space is handed in, the clock is a seam.
// UI thread, but HasRoom, which any thread may call.
class DiskSpaceGuard {
public:
    using Clock = std::function<BootClock::time_point()>;

    // The room a recording needs above the minimum to go on: this long of it, at least kMinRoomKB.
    static constexpr std::chrono::seconds kRoomSeconds{10};
    static constexpr int64_t kMinRoomKB = 1024;
    // How often the recordings stopped for space are tried again.
    static constexpr std::chrono::seconds kResumeInterval{3};

    // Whether recordings writing `bytesPerSecond` together (0: not known yet) may go on with
    // `freeKB` free (-1: unknown, never) and `minKB` to be kept free.
    static bool HasRoom(int64_t freeKB, int64_t minKB, int64_t bytesPerSecond);

    // A recording the free-space minimum stopped, as it is to go on.
    struct Stopped {
        int slot = -1;
        RecordPurpose purpose = RecordPurpose::Manual;
        int64_t since = 0;           // when it began, wall-clock seconds
        int64_t endsAt = INT64_MAX;  // when it would have ended (an alert clip's time), wall-clock seconds
        unsigned what = 0;           // the caller's: what it is started again with (a clip's deliveries)
        int64_t bytesPerSecond = 0;  // what it wrote; 0: not known
    };

    explicit DiskSpaceGuard(Clock now = [] { return BootClock::now(); }) : m_now(std::move(now)) {}

    // Keeps `stopped` to go on once there is room (in place of one of its slot and purpose); the
    // first try comes kResumeInterval from now.
    void Stop(const Stopped& stopped);
    // The person's stop holds: the slot's recording of `purpose` does not go on.
    void Forget(int slot, RecordPurpose purpose);
    bool Holds(int slot, RecordPurpose purpose) const;
    // The recordings to start again now, in the order they were stopped, and no longer kept: none
    // before the next try is due or while the room is short of what they all need. Those whose
    // time is over at `nowSeconds` (wall clock) are dropped.
    std::vector<Stopped> Resume(int64_t freeKB, int64_t minKB, int64_t nowSeconds);

    // True the first time a run: a recording that waits, stops or cannot start for its disk is
    // told once, and the log says the rest.
    bool TakeNotice();

private:
    Clock m_now;
    std::vector<Stopped> m_stopped;
    BootClock::time_point m_nextTry{};
    bool m_told = false;
};
