#pragma once
#include <QImage>
#include <cstdint>
#include <string>

struct Frame;

// The mark on a picture that is not of now: a camera that sent nothing new for a while shows its
// last picture dimmed, with "No signal since hh:mm:ss" (the local time that picture came) across
// its middle. Needs a QGuiApplication (fonts); any thread, touching only the caller's picture.

// "No signal since hh:mm:ss" for `since` (seconds since 1970) in local time.
std::string NoSignalText(int64_t since);
// Marks an upright picture. A null picture is left alone.
void MarkNoSignal(QImage& picture, int64_t since);
// Marks a frame (bottom row first), such as one about to be recorded.
void MarkNoSignal(Frame& frame, int64_t since);
