#pragma once
#include <cstdint>

#include "platform/media/FrameGray.h"  // GrayOf
#include "platform/media/PlaneView.h"

// The image primitives of motion detection and the highlight views: plain loops over caller-owned
// planes, no allocation but a row of block sums, no state. Every function checks its views first and
// returns -1, touching nothing, when one is not valid or their sizes differ; otherwise 0 unless said.
// Planes and frames share one row order, whatever it is. Any thread.

// out := gray of every pixel of `frame` (GrayOf), through the fastest row kernel.
int RgbToGray(GrayView out, ConstBgrView frame);
// a := abs(b - a), in place.
int AbsDiffImage(GrayView a, ConstGrayView b);
// out := 255 where in >= t, else 0. -1 (out untouched) when t > 128. `out` may be `in`.
int ThresholdImage(GrayView out, ConstGrayView in, int t);
// Number of samples of 128 or more; -1 for an invalid view.
int64_t CountMotionPixels(ConstGrayView plane);
// out(x, y) := minimum (maximum) of `in` over the 3 x 3 neighbourhood of (x, y) that lies inside the
// plane. `out` must not be `in`.
int ErodeImage(GrayView out, ConstGrayView in);
int DilateImage(GrayView out, ConstGrayView in);
// out := byte k of every pixel (0 blue, 1 green, 2 red); -1 when k is not 0, 1 or 2.
int ExtractChannel(GrayView out, ConstBgrView frame, int k);
// Byte k of every pixel := plane; -1 when k is not 0, 1 or 2.
int InsertChannel(BgrView frame, ConstGrayView plane, int k);
// out := max(a, b); `out` may be `a` or `b`.
int MaxMergeImage(GrayView out, ConstGrayView a, ConstGrayView b);
// Every byte of b one unit towards c (up when below, down when above).
int StepTowards(GrayView b, ConstGrayView c);
// 8 x 8 block averages: per band of 8 rows and block of 8 columns (the last ones may be smaller) the
// sum of the block divided by 64 whatever the block's size, written to every pixel of the block.
// `out` must not be `in`.
int PixellatePlane(GrayView out, ConstGrayView in);
// Outline of a mask: 4 x centre - the four side neighbours inside the plane, divided by the weights
// used (4 - their count) when those do not add up to 0, clamped to 0..255. Inside a filled area and
// outside it gives 0, on its border up to 255. `out` must not be `in`.
int FilterMask(GrayView out, ConstGrayView in);
