#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/motion/GrayPlane.h"
#include "engine/motion/HighlightModes.h"
#include "platform/media/Frame.h"

// Camera orientation and highlight views, the camera's view type.
enum ViewType : int {
    kViewNormal = 0,
    kViewTopDown = 1,
    kViewMirror = 2,
    kViewGreenHighlight = 3,
    kViewRedHighlight = 4,
    kViewRegion = 5,
    kViewTopDownMirror = 6,
};

// The view work of one capture device: the copies of its latest frame into a picture by view type,
// with the work planes, the last drawn frame and the backgrounds the highlight views keep from one
// call to the next (its motion level: MotionReference). Buffers follow the frame's size: a new size
// starts every model over. One per device; every method may be called from any thread (the copies
// are serialised).
class CMotionDevice {
public:
    CMotionDevice() = default;
    CMotionDevice(const CMotionDevice&) = delete;
    CMotionDevice& operator=(const CMotionDevice&) = delete;

    // Draws `latest` (bottom row first) into `picture` (top row first, same size) as `viewType` shows
    // it; an unknown type draws upright. 0, or -1 (picture untouched, no model changed) when the sizes
    // differ or a view is not valid.
    int CopyFrameForView(int viewType, ConstBgrView latest, BgrView picture);
    // Upright with the green highlight, computed on every second call only (the other draws the
    // plain frame); each call keeps what it drew as the next comparison.
    int CopyFrameGreenHighlight(ConstBgrView latest, BgrView picture);
    // Upright with the red outline of what differs from a slowly following background; the first
    // call after another highlight view used the working frame builds the background and draws plain.
    int CopyFrameRedHighlight(ConstBgrView latest, BgrView picture);
    // Upright and unchanged; updates the region model (RegionsForTest).
    int CopyFrameRegionView(ConstBgrView latest, BgrView picture);

    // Restarts the green highlight's every-second-call rhythm; the display calls it when its timer
    // starts.
    void ResetHighlightCounter();
    // Forgets every model and buffer, as after the device's frame buffers were reallocated.
    void Reset();
    // The regions of the last region view.
    std::vector<RegionBox> RegionsForTest() const;

private:
    // Which highlight view last left its data in the shared working frame.
    enum class WorkFrame { kEmpty, kLastDrawn, kRedBackground };

    // Under m_viewLock: buffers sized to the frame (reset on a change) and m_temp := latest.
    BgrView PrepareTemp(ConstBgrView latest);

    mutable std::mutex m_viewLock;  // every member below
    int m_width = 0;
    int m_height = 0;
    Frame m_temp;       // the latest frame, highlighted in place
    Frame m_lastDrawn;  // the green view's comparison frame
    GrayPlane m_redBackground;
    GrayPlane m_regionBackground;
    GrayPlane m_x, m_y, m_z;
    WorkFrame m_workFrame = WorkFrame::kEmpty;
    int m_greenCalls = 0;       // alternates 0, 1; the highlight is computed on 1
    bool m_regionReset = true;  // the region background is rebuilt on the next region view
    std::vector<RegionBox> m_regions;
};
