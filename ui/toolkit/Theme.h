#pragma once
#include <QColor>

class QApplication;

// The one look of both programs: the faces they carry (platform/app/ProductFonts.h), the skin's
// dark colours as the application palette and one style sheet for what the skins do not paint
// (lists, headers, scrollbars, menus, tooltips, message boxes). Applied once at start-up, before
// the first window; the colours a window is specified to have are set on top by that window. UI
// thread.
void ApplyProductTheme(QApplication& app);

// The keyboard focus mark's two rings (ui/toolkit/FocusMark.h): the skin's light accent outside,
// its window band inside, so one of them stands out on every plate and panel.
QColor FocusMarkOuterColor();
QColor FocusMarkInnerColor();
