#pragma once
#include "ui/toolkit/SkinButtonBase.h"

// The plain skinned button: normal, pressed and hover pictures; its text on one line, vertically
// centred, left-aligned.
class CSkinButton : public CSkinButtonBase {
    Q_OBJECT
public:
    explicit CSkinButton(int controlId = -1, QWidget* parent = nullptr);

    void SetImages(int normal, int pressed, int hover);

protected:
    enum Slot { kNormal, kPressed, kHover, kSlots };
    PaintPlan Plan() const override;
};
