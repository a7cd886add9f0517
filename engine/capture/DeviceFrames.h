#pragma once
#include <mutex>

#include "platform/media/Frame.h"

class CCaptureGraph;

// One device's latest and previous frame, shared by display, motion, snapshots and recording.
// A grab fills a private frame and publishes it by swap under the lock, so a reader never sees a
// half-written or cleared frame; a failed grab keeps the last one. Any thread.
class DeviceFrames {
public:
    // Grabs the capture's newest frame in `viewType` orientation; true when a new frame arrived.
    bool Grab(CCaptureGraph& capture, int viewType);
    // Sizes both frames to the capture's size (black). Drops what they held.
    void Allocate(int width, int height);
    void Free();

    // Copies of the frames; empty frames before the first grab.
    Frame Latest() const;
    Frame Previous() const;
    // Runs `fn(latest, previous)` under the lock; keep it short.
    template <class F>
    auto WithFrames(F fn) const {
        std::lock_guard lock(m_mutex);
        return fn(m_latest, m_previous);
    }
    int Width() const;
    int Height() const;

private:
    mutable std::mutex m_mutex;
    Frame m_latest;
    Frame m_previous;
    Frame m_work;  // the grab's private frame, only touched by the grabbing thread
    std::mutex m_grabMutex;
};
