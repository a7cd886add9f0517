#pragma once
#include <QRect>
#include <QSize>

class QWidget;

// Where both programs put a layout's view in their window, and whether the screen takes the
// large (1024 x 748) layouts.

// Whether the primary screen, or the size given by SetScreenSizeForTest, is 1024 x 768 or more.
bool ScreenTakesLargeLayouts();
// Tests stand in a screen of `size`; an empty size goes back to the primary screen.
void SetScreenSizeForTest(QSize size);

// The rectangle of the window, from `place` on, that holds every control of `view` whole: some
// views have controls that reach a row or two past their place below or to the right. The view
// paints the window's skin under them as before. Within the window's `window` size.
QRect HoldingControls(const QRect& place, const QWidget* view, const QSize& window);
