#pragma once
#include <QImage>
#include <cstdint>

class CCameraData;
struct Frame;

// The caption a camera prints on its pictures: its name, the date and time and a message, each at
// one of nine positions (0 top left .. 8 bottom right, row by row) on a solid, translucent or no
// box, and the maker's mark in the lower right corner. With no name, date, time or message nothing
// at all is drawn. Needs a QGuiApplication (fonts); any thread, touching only the caller's picture
// and camera copy.

// Draws the caption laid out in the whole picture; `now` (seconds since 1970) is shown in local
// time. A null picture is left alone. A picture that will be shown `displayScale` times its size
// gets its font scaled by the inverse, so the caption keeps its size on screen; either way the
// font shrinks until each text fits the picture's width on one line.
void DrawCaption(QImage& picture, const CCameraData& camera, int64_t now, double displayScale = 1.0);
// The same on a frame (bottom row first), such as a frame about to be recorded.
void DrawCaption(Frame& frame, const CCameraData& camera, int64_t now);
