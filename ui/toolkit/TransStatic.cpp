/*
 * Switches off the background fills Qt could give the label; a negative id is not set.
 */
#include "ui/toolkit/TransStatic.h"

#include "ui/toolkit/ControlId.h"

CTransStatic::CTransStatic(int controlId, QWidget* parent) : QLabel(parent) {
    if (controlId >= 0) SetControlId(this, controlId);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}
