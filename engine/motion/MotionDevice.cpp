/*
 * Draws a device's latest frame into a picture, either by a plain oriented copy or through a
 * highlight view. The highlight views copy the frame into m_temp under m_viewLock, mark or measure
 * that copy, and then draw it upright, so the caller's frame is not altered. Green and red share
 * m_workFrame as a tag of who ran last, and each starts over when it finds the other's tag. A
 * change of frame size clears all the models.
 */
#include "engine/motion/MotionDevice.h"

#include <cstring>

#include "engine/motion/FrameCopy.h"
#include "engine/motion/ImageOps.h"

int CMotionDevice::CopyFrameForView(int viewType, ConstBgrView latest, BgrView picture) {
    switch (viewType) {
        case kViewTopDown:
            return CopyFrameTopDown(latest, picture);
        case kViewMirror:
            return CopyFrameMirror(latest, picture);
        case kViewTopDownMirror:
            return CopyFrameTopDownMirror(latest, picture);
        case kViewGreenHighlight:
            return CopyFrameGreenHighlight(latest, picture);
        case kViewRedHighlight:
            return CopyFrameRedHighlight(latest, picture);
        case kViewRegion:
            return CopyFrameRegionView(latest, picture);
        // Covers kViewNormal as well as unknown values.
        default:
            return CopyFrameNormal(latest, picture);
    }
}

BgrView CMotionDevice::PrepareTemp(ConstBgrView latest) {
    if (latest.width != m_width || latest.height != m_height) {
        m_width = latest.width;
        m_height = latest.height;
        m_temp.Reset(m_width, m_height);
        m_lastDrawn.Reset(m_width, m_height);
        for (GrayPlane* p : {&m_redBackground, &m_regionBackground, &m_x, &m_y, &m_z})
            p->Reset(m_width, m_height);
        // The resized planes hold nothing to compare with, so the tag makes the next green or red
        // call start its model again.
        m_workFrame = WorkFrame::kEmpty;
        m_regionReset = true;
        m_regions.clear();
    }
    for (int y = 0; y < m_height; ++y)
        std::memcpy(m_temp.StoredRow(y), latest.Row(y), static_cast<size_t>(m_width) * 3);
    return ViewOf(m_temp);
}

int CMotionDevice::CopyFrameGreenHighlight(ConstBgrView latest, BgrView picture) {
    if (!SameSize(latest, picture)) return -1;
    if (latest.Empty()) return 0;
    // Tested after the empty case, so two empty views return 0 even when their pointers are equal.
    if (latest.data == picture.data) return -1;
    std::lock_guard lock(m_viewLock);
    const BgrView temp = PrepareTemp(latest);
    // The comparison frame is only meaningful when this view drew it.
    const bool run = m_greenCalls == 1 && m_workFrame == WorkFrame::kLastDrawn;
    // The rhythm advances even when no highlight was possible. Starting from 0 the calls draw
    // plain, highlighted, plain, highlighted.
    m_greenCalls ^= 1;
    if (run) HighlightGreen(temp, ViewOf(m_lastDrawn), m_x.View(), m_y.View(), m_z.View());
    // Taken after HighlightGreen, so the next comparison sees the raised green pixels as part of
    // the old picture.
    m_lastDrawn.data = m_temp.data;
    m_workFrame = WorkFrame::kLastDrawn;
    return CopyFrameNormal(temp, picture);
}

int CMotionDevice::CopyFrameRedHighlight(ConstBgrView latest, BgrView picture) {
    if (!SameSize(latest, picture)) return -1;
    if (latest.Empty()) return 0;
    if (latest.data == picture.data) return -1;
    std::lock_guard lock(m_viewLock);
    const BgrView temp = PrepareTemp(latest);
    if (m_workFrame != WorkFrame::kRedBackground) {
        RgbToGray(m_redBackground.View(), temp);
        m_regionReset = false;
        m_workFrame = WorkFrame::kRedBackground;
    } else {
        // The background moves one gray per call, so in a still scene an area 100 grays off can
        // stay outlined for 85 calls, until the gap is down to 14.
        HighlightRed(temp, m_redBackground.View(), m_x.View(), m_y.View(), m_z.View());
    }
    return CopyFrameNormal(temp, picture);
}

int CMotionDevice::CopyFrameRegionView(ConstBgrView latest, BgrView picture) {
    if (!SameSize(latest, picture)) return -1;
    if (latest.Empty()) return 0;
    if (latest.data == picture.data) return -1;
    std::lock_guard lock(m_viewLock);
    const BgrView temp = PrepareTemp(latest);
    // While m_regionReset is set, the background is made from this same frame, so that call finds
    // no regions. m_workFrame is left alone, so a green or red model survives region views in
    // between.
    UpdateRegionModel(temp, m_regionBackground.View(), m_regionReset, m_x.View(), m_y.View(), m_regions);
    m_regionReset = false;
    return CopyFrameNormal(temp, picture);
}

void CMotionDevice::ResetHighlightCounter() {
    std::lock_guard lock(m_viewLock);
    // Only the rhythm restarts; m_lastDrawn stays, so the next call draws plain and the one after
    // it can highlight.
    m_greenCalls = 0;
}

void CMotionDevice::Reset() {
    std::lock_guard lock(m_viewLock);
    // A size of 0 x 0 makes the next frame that is not empty go through PrepareTemp's resize.
    m_width = m_height = 0;
    for (Frame* f : {&m_temp, &m_lastDrawn}) f->Reset(0, 0);
    for (GrayPlane* p : {&m_redBackground, &m_regionBackground, &m_x, &m_y, &m_z}) p->Reset(0, 0);
    m_workFrame = WorkFrame::kEmpty;
    m_greenCalls = 0;
    m_regionReset = true;
    m_regions.clear();
}

std::vector<RegionBox> CMotionDevice::RegionsForTest() const {
    std::lock_guard lock(m_viewLock);
    return m_regions;
}
