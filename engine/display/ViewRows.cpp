/*
 * Maps a view type to the row order and mirroring that a frame is shown with.
 */
#include "engine/display/ViewRows.h"

#include "engine/motion/MotionDevice.h"

bool ViewShowsCaption(int viewType) {
    return viewType != kViewGreenHighlight && viewType != kViewRedHighlight && viewType != kViewRegion;
}

std::optional<PaneFit::Rows> RowsForView(const Frame& frame, int viewType) {
    if (!ViewShowsCaption(viewType) || frame.Empty()) return std::nullopt;
    // Stored order begins with the bottom row, so the two top-down views show the frame upside
    // down.
    const bool upright = viewType != kViewTopDown && viewType != kViewTopDownMirror;
    const bool mirror = viewType == kViewMirror || viewType == kViewTopDownMirror;
    return PaneFit::Rows{{upright ? TopDownViewOf(frame) : ViewOf(frame)}, mirror};
}
