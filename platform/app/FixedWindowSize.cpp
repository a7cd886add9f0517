#include "platform/app/FixedWindowSize.h"

#include <QWidget>

void SetFixedWindowSize(QWidget& window, QSize size) {
    // Under a scale factor Qt adds a resize increment of the factor to the window's hints, and a
    // window manager such as jwm takes a window whose minimum equals its maximum and whose size
    // times that increment covers the screen for a fullscreen one. A maximum one pixel above the
    // minimum keeps it a normal window; unscaled, the hints hold no increment and stay exact.
    const bool scaled = window.devicePixelRatioF() != 1.0;
    // A shown window hands each bound to its window manager at once: never a minimum above the maximum.
    window.setMinimumSize(size.boundedTo(window.minimumSize()));
    window.setMaximumSize(scaled ? size + QSize(1, 1) : size);
    window.setMinimumSize(size);
    window.resize(size);
}
