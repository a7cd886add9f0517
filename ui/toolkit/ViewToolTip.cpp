/*
 * Finds a control by id and hands the text to Qt's own tooltip, keeping no list here.
 */
#include "ui/toolkit/ViewToolTip.h"

#include "ui/toolkit/ControlId.h"

CViewToolTip::CViewToolTip(QWidget* owner) : QObject(owner) {}

bool CViewToolTip::AddToolForItem(int controlId, QWidget* dialog, const QString& text) {
    QWidget* control = FindControl(dialog, controlId);
    if (!control) return false;
    control->setToolTip(text);
    return true;
}
