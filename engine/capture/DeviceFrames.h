#pragma once
#include <memory>
#include <mutex>

#include "platform/media/Frame.h"

class CCaptureGraph;

// One device's latest and previous frame, shared by display, motion, snapshots and recording.
// Both are the capture's own pictures, shared and never written again, so a grab copies nothing
// and a reader never sees a half-written frame; a failed grab keeps the last one. Any thread.
class DeviceFrames {
public:
    // Takes the capture's newest frame as the latest, the latest as the previous; true when the
    // capture had one of the allocated size. `viewType` is not used.
    bool Grab(CCaptureGraph& capture, int viewType);
    // Sizes both frames to the capture's size (black). Drops what they held.
    void Allocate(int width, int height);
    void Free();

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
};
