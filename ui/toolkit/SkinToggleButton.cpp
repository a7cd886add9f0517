/*
 * Draws one of two pictures from an integer state that a click or the owner changes.
 */
#include "ui/toolkit/SkinToggleButton.h"

CSkinToggleButton::CSkinToggleButton(int controlId, QWidget* parent)
    : CSkinButtonBase(controlId, kSlots, parent) {}

void CSkinToggleButton::SetImages(int off, int on) {
    LoadSlot(kOff, off);
    LoadSlot(kOn, on);
    MarkPicturesGiven();
    update();
}

void CSkinToggleButton::SetState(int state) {
    m_state = state;
    update();
}

void CSkinToggleButton::OnClicked() {
    // Flipped before the base call, so a handler of the click already reads the new State().
    m_state = m_state == 1 ? 0 : 1;
    update();
    CSkinButtonBase::OnClicked();
}

CSkinButtonBase::PaintPlan CSkinToggleButton::Plan() const {
    PaintPlan plan;
    plan.layers.push_back(m_state == 1 ? kOn : kOff);
    plan.drawText = false;
    return plan;
}
