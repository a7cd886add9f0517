#pragma once
#include "ui/toolkit/SkinButtonBase.h"

// The skinned push button of the dialogs and views: normal, pressed, hover and a disabled look; its
// text centred both ways. The disabled look shows only the disabled picture with grey text, no hover
// look and no hover notice. It is a look only: callers pair ShowDisabled with setEnabled(false).
class CSkinImageButton : public CSkinButtonBase {
    Q_OBJECT
public:
    static constexpr QRgb kDisabledTextColor = 0xD0D0D0;

    explicit CSkinImageButton(int controlId = -1, QWidget* parent = nullptr);

    // Leaves any disabled picture as it was; returns the normal picture's load result.
    int SetImages(int normal, int pressed, int hover);
    // Returns the disabled picture's load result.
    int SetImagesWithDisabled(int normal, int pressed, int hover, int disabled);
    void ShowDisabled();
    void ShowEnabled();
    bool IsDisabledLook() const { return m_disabledLook; }

protected:
    enum Slot { kNormal, kPressed, kHover, kDisabled, kSlots };
    PaintPlan Plan() const override;

private:
    bool m_disabledLook = false;
};
