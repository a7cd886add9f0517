#pragma once
#include <cstdint>
#include <vector>

#include "platform/media/PlaneView.h"

// Motion level in percent between two frames of one size: the share of pixels whose gray (GrayOf)
// changed by more than 14 and stays changed after a 3 x 3 erosion (every pixel of its neighbourhood
// inside the picture changed too). 0 when nothing changed or the frames are empty; -1 when the frames
// differ in size or a view is not valid. `scratch` holds three bit rows between calls, so nothing is
// allocated once it has grown. Any thread; one scratch per thread.
double MotionLevelPercent(ConstBgrView latest, ConstBgrView previous, std::vector<uint64_t>& scratch);
// The same level against a picture given as its grays (RgbToGray), for a picture compared many
// times; the grays of `latest` are written to `latestGray` (same size), ready to take its place.
// -1, touching nothing, when the sizes differ or a view is not valid.
double MotionLevelPercent(ConstBgrView latest, ConstGrayView previousGray, GrayView latestGray,
                          std::vector<uint64_t>& scratch);
// The same level between two pictures given as their grays, reading no colour row and writing none.
// -1 when the sizes differ or a view is not valid.
double MotionLevelOfGrays(ConstGrayView latestGray, ConstGrayView previousGray,
                          std::vector<uint64_t>& scratch);

// The level of `changed` pixels out of width x height: changed x 100 / (width x height), the 100 a
// float, the product and quotient in long double. 0 when nothing changed or there are no pixels.
double MotionLevelFromCount(int64_t changed, int width, int height);
