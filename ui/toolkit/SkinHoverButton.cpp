/*
 * Keeps the pressed look after the mouse is released through a latch flag, which the base's
 * pressed handler sets by way of OnPressedDown and Plan reads when painting.
 */
#include "ui/toolkit/SkinHoverButton.h"

CSkinHoverButton::CSkinHoverButton(int controlId, QWidget* parent)
    : CSkinButtonBase(controlId, kSlots, parent) {}

void CSkinHoverButton::SetImages(int normal, int pressed, int hover) {
    LoadSlot(kNormal, normal);
    LoadSlot(kPressed, pressed);
    LoadSlot(kHover, hover);
    MarkPicturesGiven();
    update();
}

void CSkinHoverButton::LockPressed() {
    m_latched = true;
    setEnabled(false);
    update();
}

void CSkinHoverButton::Unlock() {
    m_latched = false;
    setEnabled(true);
    update();
}

void CSkinHoverButton::ResetState() {
    // Unlike Unlock, this enables the button only when it was latched, so one its owner disabled
    // without a latch stays disabled.
    if (m_latched) {
        m_latched = false;
        setEnabled(true);
    }
    update();
}

CSkinButtonBase::PaintPlan CSkinHoverButton::Plan() const {
    PaintPlan plan;
    plan.textAlign = Qt::AlignCenter;
    plan.layers.push_back(isDown() || m_latched ? kPressed : kNormal);
    if (HoverNow()) {
        // A latched button keeps its pressed picture under the mouse, yet still reports the hover.
        plan.layers.push_back(m_latched ? kPressed : kHover);
        plan.hoverLook = true;
    }
    return plan;
}
