/*
 * Adds a disabled look to a three-picture button, held in a flag that Plan tests before the
 * pressed and hover states. The flag does not follow the widget's enabled state.
 */
#include "ui/toolkit/SkinImageButton.h"

CSkinImageButton::CSkinImageButton(int controlId, QWidget* parent)
    : CSkinButtonBase(controlId, kSlots, parent) {}

int CSkinImageButton::SetImages(int normal, int pressed, int hover) {
    int loaded = LoadSlot(kNormal, normal);
    LoadSlot(kPressed, pressed);
    LoadSlot(kHover, hover);
    MarkPicturesGiven();
    update();
    return loaded;
}

int CSkinImageButton::SetImagesWithDisabled(int normal, int pressed, int hover, int disabled) {
    LoadSlot(kNormal, normal);
    LoadSlot(kPressed, pressed);
    LoadSlot(kHover, hover);
    int loaded = LoadSlot(kDisabled, disabled);
    MarkPicturesGiven();
    update();
    return loaded;
}

void CSkinImageButton::ShowDisabled() {
    m_disabledLook = true;
    update();
}

void CSkinImageButton::ShowEnabled() {
    m_disabledLook = false;
    update();
}

CSkinButtonBase::PaintPlan CSkinImageButton::Plan() const {
    PaintPlan plan;
    plan.textAlign = Qt::AlignCenter;
    if (m_disabledLook) {
        plan.layers.push_back(kDisabled);
        // fromRgb ignores the alpha byte, so the constant's zero there still gives an opaque grey.
        plan.textColor = QColor::fromRgb(kDisabledTextColor);
        // Leaving early keeps hoverLook false, which is what stops the base from queuing Hovered.
        return plan;
    }
    plan.layers.push_back(isDown() ? kPressed : kNormal);
    if (HoverNow()) {
        plan.layers.push_back(kHover);
        plan.hoverLook = true;
    }
    return plan;
}
