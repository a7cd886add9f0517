#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/app/Clock.h"
#include "platform/media/Frame.h"

class CCaptureGraph;

// One device's latest and previous frame, shared by display, motion, snapshots and recording.
// Both are the capture's own pictures, shared and never written again, so a grab copies nothing
// and a reader never sees a half-written frame; a failed grab keeps the last one, and so does a
// camera that sends nothing new: how long the latest has been the newest says whether it is still
// a picture of now. Any thread.
class DeviceFrames {
public:
    // A latest frame this much older than now is no longer shown as live.
    static constexpr std::chrono::seconds kNoSignalAfter{2};

    // Takes the capture's newest frame as the latest, the latest as the previous; true when the
    // capture had one of the allocated size. `viewType` is not used.
    bool Grab(CCaptureGraph& capture, int viewType);
    // Sizes both frames to the capture's size (black). Drops what they held.
    void Allocate(int width, int height);
    void Free();

    // When no new picture has come for kNoSignalAfter: the time the latest came (seconds since
    // 1970, the black frame of Allocate counting as coming then). Nothing while pictures come, and
    // before Allocate.
    std::optional<int64_t> NoSignalSince() const;

    // Copies of the frames; empty frames before the first grab.
    Frame Latest() const;
    Frame Previous() const;
    // The latest frame itself, held as long as the caller keeps it; null before Allocate.
    std::shared_ptr<const Frame> LatestShared() const;
    // Runs `fn(latest, previous)` under the lock; keep it short.
    template <class F>
    auto WithFrames(F fn) const {
        std::lock_guard lock(m_mutex);
        return fn(Or(m_latest), Or(m_previous));
    }
    int Width() const;
    int Height() const;

private:
    static const Frame& Or(const std::shared_ptr<const Frame>& frame) {
        static const Frame kEmpty;
        return frame ? *frame : kEmpty;
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<const Frame> m_latest;
    std::shared_ptr<const Frame> m_previous;
    uint64_t m_latestNumber = 0;         // the capture's number of the latest
    BootClock::time_point m_latestCame;  // when the latest was first seen
    int64_t m_latestCameAt = 0;          // the same, seconds since 1970
};
