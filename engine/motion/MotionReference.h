#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/motion/GrayPlane.h"
#include "platform/media/Frame.h"

// The picture a camera's motion is measured against, kept as its grays: it changes only when
// replaced. A picture that brings its grays (Frame::gray, made where its rows were converted) is
// compared by them alone and nothing is copied: a reference is replaced far less often than it is
// compared. Another picture's grays are made while it is compared and kept, so it takes the
// reference's place without converting again.
//
// The capture thread can measure its pictures against the reference while their grays are still in
// its cache (CaptureWork); a comparison then takes that level as it is. Every reference has a
// number of its own, so a level measured against another reference, or before this one was
// replaced, is never taken. The methods: one thread at a time.
class MotionReference {
public:
    // How long after a comparison a capture thread goes on measuring its pictures: past the next
    // motion tick, so that the picture it compares is measured, and no longer, so that nothing is
    // measured for a camera whose comparisons stopped (alerts held or off).
    static constexpr std::chrono::milliseconds kMeasuredAfterComparison{250};

    // `measuring`: how long after a comparison its capture thread measures (tests shorten or lengthen it).
    explicit MotionReference(std::chrono::milliseconds measuring = kMeasuredAfterComparison);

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
    // The work for the capture thread of this reference's camera (CaptureDevice::SetPictureWork):
    // each picture that brings its grays, of the reference's size, is measured against the
    // reference of the moment. Any thread; one work for one capture thread.
    std::function<void(Frame&)> CaptureWork();
    // Comparisons made by every reference of the process so far.
    static int64_t Compared();

private:
    struct Shared;  // what the capture thread reads

    // The reference, a new number, as the capture thread sees it from now on.
    void Publish();

    std::shared_ptr<GrayPlane> m_gray;      // the reference; a capture thread may read it
    uint64_t m_number = 0;                  // of m_gray's content
    std::shared_ptr<GrayPlane> m_compared;  // the grays made while comparing a picture that brought none
    enum class Compared { kNone, kByItsGrays, kGraysMade } m_haveCompared = Compared::kNone;
    std::vector<uint64_t> m_rows;
    std::shared_ptr<Shared> m_shared;
    std::chrono::milliseconds m_measuring;
    static std::atomic<int64_t> s_compared;
};
