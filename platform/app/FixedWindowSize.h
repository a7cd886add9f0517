#pragma once
#include <QSize>

class QWidget;

// Gives the top-level `window` the size `size` (in the program's pixels) that the user does not
// change, with size hints every window manager shows as a normal window at any scale factor.
// UI thread.
void SetFixedWindowSize(QWidget& window, QSize size);
