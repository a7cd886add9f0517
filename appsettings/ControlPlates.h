#pragma once
#include <QColor>

class QWidget;

// Gives every label, check box and radio button of `dialog` that has no plate yet black text on a
// plate of `brush`, so the texts read on any skin.
void UseControlPlates(QWidget* dialog, const QColor& brush);
// Light text straight on the skin, for pages whose skin shows through their controls.
void UseLightText(QWidget* page);
