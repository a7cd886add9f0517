/*
 * Recolours a dialog's text controls through their palettes, either black on a filled plate or
 * light with no plate. UseControlPlates passes over controls that already fill their background,
 * so a control given its own colour by PaintPlate keeps it if that call came first.
 */
#include "dialogkit/ControlPlates.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {
// The search goes through the whole tree below the dialog, so controls in group boxes and nested
// pages are reached; controls created after the call are not.
template <class F>
void ForEachTextControl(QWidget* dialog, F f) {
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) f(w);
}
}  // namespace

void PaintPlate(QWidget* control, const QColor& colour) {
    QPalette p = control->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(control->backgroundRole(), colour);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

void UseControlPlates(QWidget* dialog, const QColor& brush) {
    ForEachTextControl(dialog, [&](QWidget* w) {
        if (!w->autoFillBackground()) PaintPlate(w, brush);
    });
    // Group titles stand on the same colour, without a plate of their own.
    for (QGroupBox* g : dialog->findChildren<QGroupBox*>()) {
        QPalette p = g->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        g->setPalette(p);
    }
}

void UseLightText(QWidget* page) {
    ForEachTextControl(page, [](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QColor(235, 235, 235));
        w->setPalette(p);
    });
}
