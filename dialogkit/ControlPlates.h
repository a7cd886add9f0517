#pragma once
#include <QColor>

class QWidget;

// Black text on a plate of `colour` behind the control. The plate is the control's own background
// role, which is not the same for every kind (buttons, check boxes and radio buttons fill theirs
// from the button colour, labels from the window colour).
void PaintPlate(QWidget* control, const QColor& colour);
// Gives every label, check box and radio button of `dialog` that has no plate yet black text on a
// plate of `brush`, so the texts read on any skin.
void UseControlPlates(QWidget* dialog, const QColor& brush);
// Light text straight on the skin, for pages whose skin shows through their controls.
void UseLightText(QWidget* page);
