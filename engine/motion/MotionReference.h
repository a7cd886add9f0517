#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/motion/GrayPlane.h"

// The picture a camera's motion is measured against, kept as its grays: it changes only when
// replaced. A picture that brings its grays (Frame::gray, made where its rows were converted) is
// compared by them alone and nothing is copied: a reference is replaced far less often than it is
// compared. Another picture's grays are made while it is compared and kept, so it takes the
// reference's place without converting again. One thread at a time.
class MotionReference {
public:
    // A reference of width x height pixels is kept.
    bool Fits(int width, int height) const;
    // `picture` becomes the reference; a frame that does not hold its rows leaves none.
    void Set(const Frame& picture);
    // Motion level of `latest` against the reference (MotionLevelPercent): -1 when there is none or
    // the sizes differ.
    double Compare(const Frame& latest);
    // `compared`, the picture of the last Compare, becomes the reference; nothing changes when none was
    // compared since the last Set.
    void TakeCompared(const Frame& compared);
    // Comparisons made by every reference of the process so far.
    static int64_t Compared();

private:
    GrayPlane m_gray;
    GrayPlane m_compared;  // the grays made while comparing a picture that brought none
    enum class Compared { kNone, kByItsGrays, kGraysMade } m_haveCompared = Compared::kNone;
    std::vector<uint64_t> m_rows;
    static std::atomic<int64_t> s_compared;
};
