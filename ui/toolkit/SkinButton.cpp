/*
 * Picks the layers a plain button shows; loading and painting them is the base's work.
 */
#include "ui/toolkit/SkinButton.h"

CSkinButton::CSkinButton(int controlId, QWidget* parent) : CSkinButtonBase(controlId, kSlots, parent) {}

void CSkinButton::SetImages(int normal, int pressed, int hover) {
    LoadSlot(kNormal, normal);
    LoadSlot(kPressed, pressed);
    LoadSlot(kHover, hover);
    MarkPicturesGiven();
    update();
}

CSkinButtonBase::PaintPlan CSkinButton::Plan() const {
    PaintPlan plan;
    plan.layers.push_back(isDown() ? kPressed : kNormal);
    if (HoverNow()) {
        // Lies over the normal picture, which stays visible where the hover picture is missing.
        plan.layers.push_back(kHover);
        plan.hoverLook = true;
    }
    return plan;
}
