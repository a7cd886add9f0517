#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/app/SoleHolder.h"
#include "platform/media/Frame.h"

// Frames handed out again once every holder let go, so a steady stream of pictures allocates
// nothing. One thread takes frames; their holders may read them on any thread and let go there.
class FramePool {
public:
    // Keeps at most `keep` frames; the frames taken beyond them are fresh and freed when let go.
    explicit FramePool(size_t keep) : m_keep(keep) {}

    // A frame nobody else holds: a kept one, with whatever picture it held last, or a fresh empty one.
    std::shared_ptr<Frame> Take() {
        for (const std::shared_ptr<Frame>& f : m_frames) {
            // Only this thread hands the pool's frames out: one held by the pool alone stays so.
            if (HeldHereAlone(f)) return f;
        }
        auto frame = std::make_shared<Frame>();
        if (m_frames.size() < m_keep) m_frames.push_back(frame);
        return frame;
    }
    void Clear() { m_frames.clear(); }

private:
    size_t m_keep;
    std::vector<std::shared_ptr<Frame>> m_frames;
};
