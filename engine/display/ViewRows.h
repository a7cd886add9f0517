#pragma once
#include <optional>

#include "engine/display/PaneFit.h"
#include "platform/media/Frame.h"

// The highlight views show the frame without its caption.
bool ViewShowsCaption(int viewType);

// A frame (bottom row first) as a view that only turns or mirrors it shows it; nothing for the
// views drawn from motion.
std::optional<PaneFit::Rows> RowsForView(const Frame& frame, int viewType);
