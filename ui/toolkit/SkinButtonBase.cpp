/*
 * Turns mouse and focus events into a few flags and paints from the layer plan that the derived
 * class builds out of them. Loading a slot does not show it: the derived setter must also mark the
 * pictures as given and ask for a repaint. Hover and leave notices go through the event queue, so
 * their handlers never run inside the paint or leave event that caused them.
 */
#include "ui/toolkit/SkinButtonBase.h"

#include <QFocusEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/ResourceRegistry.h"

namespace {
const QColor kSkinTextColor("#E6EAF0");  // readable on every button plate of the skin
}

CSkinButtonBase::CSkinButtonBase(int controlId, int slotCount, QWidget* parent)
    : QAbstractButton(parent), m_slots(slotCount) {
    if (controlId >= 0) SetControlId(this, controlId);
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, kSkinTextColor);
    setPalette(pal);
    // Connected before an owner can connect, so a class that latches in OnPressedDown has done so
    // when the owner's own pressed handler runs.
    connect(this, &QAbstractButton::pressed, this, [this] {
        m_hover = false;
        OnPressedDown();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

CSkinButtonBase::~CSkinButtonBase() = default;

int CSkinButtonBase::ControlId() const {
    return ControlIdOf(this);
}

int CSkinButtonBase::LoadSlot(int slot, int pictureId) {
    Slot& s = m_slots.at(slot);
    // Kept even when the load fails; ShownPictureId passes over empty pictures, so such an id is
    // not reported.
    s.id = pictureId;
    return s.picture.LoadFromResource(pictureId);
}

void CSkinButtonBase::UseHandCursor() {
    setCursor(CResourceRegistry::Instance().Cursor(kHandCursorId));
}

int CSkinButtonBase::ShownPictureId() const {
    if (!m_picturesGiven) return 0;
    const PaintPlan plan = Plan();
    // Searches from the top layer down: with normal and hover planned but hover empty, the normal
    // picture's id is returned.
    for (auto it = plan.layers.rbegin(); it != plan.layers.rend(); ++it)
        if (!m_slots.at(*it).picture.IsEmpty()) return m_slots.at(*it).id;
    return 0;
}

void CSkinButtonBase::SetTextSpot(QPoint topLeft, QColor background) {
    m_textSpot = topLeft;
    m_textBackground = background;
    update();
}

void CSkinButtonBase::OnClicked() {
    emit Command(ControlId());
}

void CSkinButtonBase::paintEvent(QPaintEvent*) {
    const PaintPlan plan = Plan();
    QPainter painter(this);
    if (m_picturesGiven)
        for (int slot : plan.layers) m_slots.at(slot).picture.Render(painter, rect(), CJpegPicture::kFitted);
    if (plan.drawText && !text().isEmpty()) {
        painter.setPen(plan.textColor.isValid() ? plan.textColor : palette().color(QPalette::ButtonText));
        // Only x tells whether a spot was set; it starts at -1.
        if (m_textSpot.x() >= 0) {
            const QFontMetrics fm(painter.font());
            painter.fillRect(QRect(m_textSpot, QSize(fm.horizontalAdvance(text()), fm.height())),
                             m_textBackground);
            // This drawText overload takes the baseline, so a spot at y 10 with an ascent of 12
            // draws at y 22.
            painter.drawText(m_textSpot.x(), m_textSpot.y() + fm.ascent(), text());
        } else {
            painter.drawText(rect(), int(plan.textAlign) | Qt::TextSingleLine,
                             plan.trimText ? text().trimmed() : text());
        }
    }
    if (FocusMarkShown()) DrawFocusMark(painter, rect());
    if (plan.hoverLook) {
        const int id = ControlId();
        QMetaObject::invokeMethod(
            this, [this, id] { emit Hovered(id); }, Qt::QueuedConnection);
    }
}

void CSkinButtonBase::OnMouseMove() {
    // Once the flag is set, further movement costs no repaint.
    if (!isEnabled() || isDown() || m_hover) return;
    m_hover = true;
    m_tracking = true;
    update();
}

void CSkinButtonBase::enterEvent(QEnterEvent* event) {
    OnMouseMove();
    QAbstractButton::enterEvent(event);
}

void CSkinButtonBase::mouseMoveEvent(QMouseEvent* event) {
    // During a drag that began here, moves keep arriving from outside the button; they must not
    // start the hover look.
    if (rect().contains(event->position().toPoint())) OnMouseMove();
    QAbstractButton::mouseMoveEvent(event);
}

void CSkinButtonBase::leaveEvent(QEvent* event) {
    // Tested instead of m_hover, which a press clears: the leave must still be reported after a
    // click.
    if (m_tracking) {
        m_tracking = false;
        m_hover = false;
        const int id = ControlId();
        QMetaObject::invokeMethod(
            this, [this, id] { emit Left(id); }, Qt::QueuedConnection);
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void CSkinButtonBase::mousePressEvent(QMouseEvent* event) {
    // A press on a button that already has the focus brings no focus event, so the repaint is
    // requested here.
    if (m_focus.FromKeyboard()) {
        m_focus.MousePressed();
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void CSkinButtonBase::focusInEvent(QFocusEvent* event) {
    m_focus.FocusIn(event->reason());
    QAbstractButton::focusInEvent(event);  // repaints
}

void CSkinButtonBase::focusOutEvent(QFocusEvent* event) {
    m_focus.FocusOut(event->reason());
    QAbstractButton::focusOutEvent(event);  // repaints
}
