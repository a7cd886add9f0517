/*
 * Keeps three flags for a tab and turns them into the picture layers that the base button paints.
 * The owner's calls change flags and ask for a repaint; Plan reads the flags afresh and keeps
 * nothing between paints.
 */
#include "ui/toolkit/SkinStateButton.h"

CSkinStateButton::CSkinStateButton(int controlId, QWidget* parent)
    : CSkinButtonBase(controlId, kSlots, parent) {}

void CSkinStateButton::SetImages(int normal, int selected, int hover) {
    LoadSlot(kNormal, normal);
    LoadSlot(kSelected, selected);
    LoadSlot(kHover, hover);
    MarkPicturesGiven();
    update();
}

void CSkinStateButton::SetTabImages(int normal, int selected, int hover, int rightOfSelected,
                                    int leftOfSelected) {
    LoadSlot(kNormal, normal);
    LoadSlot(kSelected, selected);
    LoadSlot(kHover, hover);
    LoadSlot(kRightOfSelected, rightOfSelected);
    LoadSlot(kLeftOfSelected, leftOfSelected);
    MarkPicturesGiven();
    update();
}

void CSkinStateButton::ResetState() {
    m_selected = m_rightOfSelected = m_leftOfSelected = false;
    update();
}

void CSkinStateButton::SetSelected() {
    m_selected = true;
    update();
}

void CSkinStateButton::ClearSelected() {
    m_selected = false;
    update();
}

void CSkinStateButton::MarkRightOfSelected() {
    m_rightOfSelected = true;
    update();
}

void CSkinStateButton::MarkLeftOfSelected() {
    m_leftOfSelected = true;
    update();
}

// Sets the flag that Plan tests together with isDown(), so the selected picture stays when the
// button comes up again.
void CSkinStateButton::OnPressedDown() {
    m_selected = true;
}

CSkinButtonBase::PaintPlan CSkinStateButton::Plan() const {
    PaintPlan plan;
    // The first match wins: a tab marked on both sides shows the right-neighbour picture.
    int state = kNormal;
    if (isDown() || m_selected)
        state = kSelected;
    else if (m_rightOfSelected)
        state = kRightOfSelected;
    else if (m_leftOfSelected)
        state = kLeftOfSelected;
    plan.layers.push_back(state);
    if (m_centreCaption) {
        plan.textAlign = Qt::AlignCenter;
        plan.trimText = true;
    }
    // Hovering adds a second layer: a plain tab gets kNormal then kHover, a selected one kSelected
    // twice.
    if (HoverNow()) {
        // A selected or marked tab keeps its own picture under the mouse.
        plan.layers.push_back(state == kNormal ? kHover : state);
        plan.hoverLook = true;
    }
    return plan;
}
