#pragma once
#include "ui/toolkit/SkinButtonBase.h"

// A button that stays in its pressed look after a click (latched) until its owner unlocks or resets
// it; it still takes clicks while latched. LockPressed latches and disables it: the single view shows
// the action that cannot be taken now this way. Text centred both ways.
class CSkinHoverButton : public CSkinButtonBase {
    Q_OBJECT
public:
    explicit CSkinHoverButton(int controlId = -1, QWidget* parent = nullptr);

    void SetImages(int normal, int pressed, int hover);
    void LockPressed();
    void Unlock();
    // Ends a lock or a latched press.
    void ResetState();
    bool IsLatched() const { return m_latched; }

protected:
    enum Slot { kNormal, kPressed, kHover, kSlots };
    PaintPlan Plan() const override;
    void OnPressedDown() override { m_latched = true; }

private:
    bool m_latched = false;
};
