#pragma once
#include <QRegion>
#include <cstdint>
#include <vector>

// The window region a layout's shape values leave of a width x height window: the rows the values
// keep (ShapeRuns), or the whole window when there are fewer than four values (no table to cut by).
QRegion ShapeRegion(const std::vector<uint16_t>& values, int width, int height);
