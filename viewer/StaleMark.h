#pragma once
#include <QRect>
#include <cstdint>
#include <string>

class QPainter;

namespace kelview {

// "No picture since hh:mm:ss", the local time of a cell's last picture (seconds since 1970).
std::string StaleText(int64_t since);

// Dims `cell` (the old picture stays visible beneath) and writes the stale text across it.
void DrawStaleMark(QPainter& painter, const QRect& cell, int64_t since);

}  // namespace kelview
