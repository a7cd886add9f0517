#pragma once
#include "ui/toolkit/SkinButtonBase.h"

// A tab of a tab strip. A click leaves it selected until its owner resets it; the owner also marks the
// tabs beside the selected one, which then show their own pictures. Text as CSkinButton's.
//
// On a tab change the owner calls ResetState on every tab, SetSelected on the chosen one,
// MarkRightOfSelected on the tab after it and MarkLeftOfSelected on the tab before it.
class CSkinStateButton : public CSkinButtonBase {
    Q_OBJECT
public:
    explicit CSkinStateButton(int controlId = -1, QWidget* parent = nullptr);

    void SetImages(int normal, int selected, int hover);
    void SetTabImages(int normal, int selected, int hover, int rightOfSelected, int leftOfSelected);

    // Clears selected and both neighbour marks (not the hover look).
    void ResetState();
    void SetSelected();
    void ClearSelected();
    void MarkRightOfSelected();
    void MarkLeftOfSelected();

    // The caption drawn in the middle of the tab, whatever blanks lead it.
    void CentreCaption() { m_centreCaption = true; }

    bool IsSelected() const { return m_selected; }
    bool IsRightOfSelected() const { return m_rightOfSelected; }
    bool IsLeftOfSelected() const { return m_leftOfSelected; }

protected:
    enum Slot { kNormal, kSelected, kHover, kRightOfSelected, kLeftOfSelected, kSlots };
    PaintPlan Plan() const override;
    void OnPressedDown() override;

private:
    bool m_selected = false;
    bool m_rightOfSelected = false;
    bool m_leftOfSelected = false;
    bool m_centreCaption = false;
};
