#pragma once
#include <QImage>

#include "platform/media/Frame.h"

// Frames (bottom row first) and pictures (top row first, as QPainter draws on them) turned into
// each other, 24-bit blue, green, red. Any thread.

// The frame upright in a QImage::Format_BGR888 picture; a null picture for an empty frame.
QImage PictureOfFrame(const Frame& frame);
// The picture as a frame, converted to 24 bits first when it has another format; an empty frame
// for a null picture.
Frame FrameOfPicture(const QImage& picture);
