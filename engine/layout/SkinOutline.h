#pragma once
#include <vector>

#include "core/ShapeTable.h"

// The outline of a layout's skin: a rounded rectangle of the window's size (the 1024-wide multi
// skin is a plain rectangle). The skin pictures are painted inside it and the layouts' shape
// files are made from it, so the window region and the picture always agree.
constexpr int kSkinCornerRadius = 14;

// One kept run per row, top first.
std::vector<ShapeTable::Run> SkinOutlineRuns(int skinId, int width, int height);
