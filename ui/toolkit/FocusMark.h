#pragma once
#include <Qt>

class QPainter;
class QRect;
class QWidget;

// The mark of the control that holds the focus, shown as the desktop's own controls show theirs:
// when the focus came from the keyboard (Tab, Shift+Tab, a shortcut), never after a click, and
// kept while the window is left and taken back. UI thread.

// Whether one control's focus shows the mark, followed through its focus and mouse events.
class KeyboardFocus {
public:
    void FocusIn(Qt::FocusReason reason);
    void FocusOut(Qt::FocusReason reason);
    // A press of the mouse on the control: from then on its focus is the mouse's.
    void MousePressed() { m_fromKeyboard = false; }
    bool FromKeyboard() const { return m_fromKeyboard; }

private:
    bool m_fromKeyboard = false;
};

// Draws the mark just inside `rect`: a light ring around a dark one, in the skin's colours, so it
// reads on the dark plates and on the light panels alike.
void DrawFocusMark(QPainter& painter, const QRect& rect);

// Gives a control that the skin does not paint itself (a list) the mark: a frame over its edge,
// shown while it holds the focus from the keyboard, that lets the mouse through. The frame is a
// child of `control`.
void MarkKeyboardFocus(QWidget* control);
// Whether the frame MarkKeyboardFocus gave `control` is shown; false for a control without one.
bool FocusFrameShown(const QWidget* control);
