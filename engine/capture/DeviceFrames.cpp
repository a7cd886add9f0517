#include "engine/capture/DeviceFrames.h"

#include "engine/capture/CaptureGraph.h"

bool DeviceFrames::Grab(CCaptureGraph& capture, int viewType) {
    std::lock_guard grab(m_grabMutex);
    {
        std::lock_guard lock(m_mutex);
        if (m_latest.Empty()) return false;  // not allocated yet
        if (m_work.width != m_latest.width || m_work.height != m_latest.height)
            m_work.Reset(m_latest.width, m_latest.height);
    }
    if (capture.GrabFrame(m_work, viewType) != 1) return false;
    std::lock_guard lock(m_mutex);
    if (m_work.width != m_latest.width || m_work.height != m_latest.height) return false;  // resized meanwhile
    std::swap(m_previous, m_latest);
    std::swap(m_latest, m_work);
    if (m_work.width != m_latest.width || m_work.height != m_latest.height) m_work.Reset(m_latest.width, m_latest.height);
    return true;
}

void DeviceFrames::Allocate(int width, int height) {
    std::lock_guard grab(m_grabMutex);
    std::lock_guard lock(m_mutex);
    m_latest.Reset(width, height);
    m_previous.Reset(width, height);
    m_work.Reset(width, height);
}

void DeviceFrames::Free() {
    std::lock_guard grab(m_grabMutex);
    std::lock_guard lock(m_mutex);
    m_latest = Frame();
    m_previous = Frame();
    m_work = Frame();
}

Frame DeviceFrames::Latest() const {
    std::lock_guard lock(m_mutex);
    return m_latest;
}

Frame DeviceFrames::Previous() const {
    std::lock_guard lock(m_mutex);
    return m_previous;
}

int DeviceFrames::Width() const {
    std::lock_guard lock(m_mutex);
    return m_latest.width;
}

int DeviceFrames::Height() const {
    std::lock_guard lock(m_mutex);
    return m_latest.height;
}
