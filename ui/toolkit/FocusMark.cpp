/*
 * Tracks how a control got its focus and draws a two-ring mark when it was the keyboard.
 * KeyboardFocus holds that one fact; FocusFrame feeds it from an event filter on the control and
 * then shows or hides itself to match. A control that paints itself can use KeyboardFocus and
 * DrawFocusMark without the frame.
 */
#include "ui/toolkit/FocusMark.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include "ui/toolkit/Theme.h"

void KeyboardFocus::FocusIn(Qt::FocusReason reason) {
    switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::MenuBarFocusReason:
            m_fromKeyboard = true;
            return;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            return;  // the focus it had before the window was left
        default:
            // Other reasons, a mouse click or a setFocus call from code among them, count as not
            // from the keyboard.
            m_fromKeyboard = false;
            return;
    }
}

void KeyboardFocus::FocusOut(Qt::FocusReason reason) {
    // Another window or a popup takes the focus for a while; it comes back as it left.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) m_fromKeyboard = false;
}

void DrawFocusMark(QPainter& painter, const QRect& rect) {
    // Two nested rings need four pixels: on a width of 4 the outer ring takes columns 0 and 3, the
    // inner one 1 and 2.
    if (rect.width() < 4 || rect.height() < 4) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(FocusMarkOuterColor(), 1));
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so the
    // rectangle is shrunk to stay inside `rect`.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(FocusMarkInnerColor(), 1));
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
    painter.restore();
}

namespace {
constexpr char kFrameName[] = "keyboard focus mark";

// The frame over a control's edge; it follows the control's focus and size.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* control) : QWidget(control), m_control(control) {
        setObjectName(kFrameName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // Hidden explicitly, or Qt would show the frame together with its control.
        hide();
        control->installEventFilter(this);
        // A list takes its clicks in its viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            area->viewport()->installEventFilter(this);
    }

protected:
    // Returns false on every path, so the control still receives its events. Focus events count
    // only from the control itself, while a mouse press counts from the viewport too.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                if (watched == m_control) m_focus.FocusIn(static_cast<QFocusEvent*>(event)->reason());
                break;
            case QEvent::FocusOut:
                if (watched == m_control) m_focus.FocusOut(static_cast<QFocusEvent*>(event)->reason());
                break;
            case QEvent::Resize:
                // The frame covers the control, not the viewport, so a viewport resize changes
                // nothing.
                if (watched != m_control) return false;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                m_focus.MousePressed();
                break;
            default:
                return false;
        }
        Follow();
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DrawFocusMark(painter, rect());
    }

private:
    void Follow() {
        // Both conditions are needed: the keyboard flag survives a switch to another window, when
        // the control has no focus.
        const bool shown = m_control->hasFocus() && m_focus.FromKeyboard();
        if (shown) {
            // The frame is the control's child, so the control's own rect is already in the right
            // coordinates; raise() then puts it above siblings such as the viewport.
            setGeometry(m_control->rect());
            raise();
        }
        setVisible(shown);
    }

    QWidget* m_control;
    KeyboardFocus m_focus;
};
}  // namespace

void MarkKeyboardFocus(QWidget* control) {
    // The object name marks a control that already has its frame, so a second call adds neither a
    // frame nor a filter.
    if (control && !control->findChild<QWidget*>(kFrameName, Qt::FindDirectChildrenOnly))
        new FocusFrame(control);
}

bool FocusFrameShown(const QWidget* control) {
    const auto* frame =
        control ? control->findChild<const QWidget*>(kFrameName, Qt::FindDirectChildrenOnly) : nullptr;
    // isVisible() is also false while a parent is hidden, whatever the focus.
    return frame && frame->isVisible();
}
