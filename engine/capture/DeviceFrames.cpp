/*
 * Keeps a device's two newest frames as shared pointers behind one mutex. Allocate sets the size
 * and puts in a black frame; until then Grab fails. Each successful Grab moves the latest to
 * previous and notes when a picture with a new number came, which NoSignalSince measures against.
 */
#include "engine/capture/DeviceFrames.h"

#include "engine/capture/CaptureGraph.h"
#include "platform/app/Clock.h"
#include "platform/media/FrameGray.h"

bool DeviceFrames::Grab(CCaptureGraph& capture, int /*viewType*/) {
    int width = 0, height = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_latest || m_latest->Empty()) return false;  // not allocated yet
        width = m_latest->width;
        height = m_latest->height;
    }
    // The lock is released here because LatestPicture can wait 100 ms, which would hold up the
    // readers.
    std::shared_ptr<const Frame> fresh;
    uint64_t number = 0;
    if (capture.LatestPicture(fresh, &number) != 1) return false;
    // Readers count on the allocated size with packed rows.
    if (!fresh->IsPacked(width, height)) return false;
    std::lock_guard lock(m_mutex);
    // Allocate or Free may have run while the lock was released, so the size is checked again.
    if (!m_latest || m_latest->width != width || m_latest->height != height)
        return false;  // resized meanwhile
    m_previous = std::move(m_latest);
    m_latest = std::move(fresh);
    // A repeated picture still shifts the frames but leaves its arrival time alone, so a stalled
    // camera keeps ageing.
    if (number != m_latestNumber) {
        m_latestNumber = number;
        m_latestCame = BootClock::now();
        m_latestCameAt = NowSeconds();
    }
    return true;
}

void DeviceFrames::Allocate(int width, int height) {
    auto frame = std::make_shared<Frame>(width, height);
    MakeFrameGrays(*frame);  // the capture's frames bring theirs; so does this one
    std::shared_ptr<const Frame> black = std::move(frame);
    std::lock_guard lock(m_mutex);
    m_latest = black;
    m_previous = std::move(black);
    // LatestPicture succeeds only with a nonzero number, so the first picture after this counts as
    // new.
    m_latestNumber = 0;
    m_latestCame = BootClock::now();
    m_latestCameAt = NowSeconds();
}

void DeviceFrames::Free() {
    std::lock_guard lock(m_mutex);
    m_latest.reset();
    m_previous.reset();
    m_latestNumber = 0;
}

std::optional<int64_t> DeviceFrames::NoSignalSince() const {
    std::lock_guard lock(m_mutex);
    // The age comes from BootClock; the seconds are only reported. At exactly 2 s the signal
    // already counts as lost.
    if (!m_latest || BootClock::now() - m_latestCame < kNoSignalAfter) return std::nullopt;
    return m_latestCameAt;
}

Frame DeviceFrames::Latest() const {
    std::lock_guard lock(m_mutex);
    return Or(m_latest);
}

Frame DeviceFrames::Previous() const {
    std::lock_guard lock(m_mutex);
    return Or(m_previous);
}

std::shared_ptr<const Frame> DeviceFrames::LatestShared() const {
    std::lock_guard lock(m_mutex);
    return m_latest;
}

int DeviceFrames::Width() const {
    std::lock_guard lock(m_mutex);
    return m_latest ? m_latest->width : 0;
}

int DeviceFrames::Height() const {
    std::lock_guard lock(m_mutex);
    return m_latest ? m_latest->height : 0;
}
