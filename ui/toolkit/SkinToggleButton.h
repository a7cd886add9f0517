#pragma once
#include "ui/toolkit/SkinButtonBase.h"

// A two-state cell (the hour boxes of the period grids): the on picture when the state is 1, the off
// picture for any other value; no text, no hover look. A click flips the state (1 -> 0, anything else
// -> 1) and then sends the click; owners read State() when they need it.
class CSkinToggleButton : public CSkinButtonBase {
    Q_OBJECT
public:
    explicit CSkinToggleButton(int controlId = -1, QWidget* parent = nullptr);

    void SetImages(int off, int on);
    void SetState(int state);
    int State() const { return m_state; }

protected:
    enum Slot { kOff, kOn, kSlots };
    PaintPlan Plan() const override;
    void OnClicked() override;

private:
    int m_state = 0;
};
