/*
 * Sets the colours through the palette, starting from the current one so that roles not named
 * here, such as the highlight, keep theirs.
 */
#include "ui/toolkit/ColorComboBox.h"

#include <QAbstractItemView>

#include "ui/toolkit/ControlId.h"

CColorComboBox::CColorComboBox(int controlId, QWidget* parent) : QComboBox(parent) {
    if (controlId >= 0) SetControlId(this, controlId);
    QPalette pal = palette();
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) pal.setColor(role, Qt::white);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(role, Qt::black);
    setPalette(pal);
    // The list is a separate widget and gets the palette directly.
    view()->setPalette(pal);
}
