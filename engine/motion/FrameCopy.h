#pragma once
#include "platform/media/PlaneView.h"

// Copies of a frame (rows stored bottom row first) into a picture (rows top row first, as a screen
// image or a 24-bit bitmap holds them) of the same size, blue, green, red per pixel. Each returns 0,
// or -1 (picture untouched) when a view is not valid, the sizes differ or the two share a buffer.
// Any thread.

// Upright: the frame's rows reversed.
int CopyFrameNormal(ConstBgrView frame, BgrView picture);
// Upside down: the rows in frame order.
int CopyFrameTopDown(ConstBgrView frame, BgrView picture);
// Upright, each row mirrored left to right.
int CopyFrameMirror(ConstBgrView frame, BgrView picture);
// Upside down and mirrored (a half turn).
int CopyFrameTopDownMirror(ConstBgrView frame, BgrView picture);
