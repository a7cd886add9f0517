/*
 * Serves a dialog either as a window of its own or, after CreateAsChild, as a page inside another
 * widget. The size grip is made on first demand and kept; resizes put it back in the corner and
 * window state changes show or hide it.
 */
#include "ui/toolkit/AnchorDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QSizeGrip>

#include "ui/toolkit/ControlId.h"

CAnchorDialog::CAnchorDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {
    SetControlId(this, templateId);
}

void CAnchorDialog::CreateAsChild(QWidget* container) {
    // Qt::Widget removes the window flags, so the dialog is embedded in the container.
    setParent(container, Qt::Widget);
    // An explicit hide keeps Qt from showing the page along with its container.
    hide();
}

void CAnchorDialog::SetMinTrackSize(int width, int height) {
    m_minTrackWidth = width;
    m_minTrackHeight = height;
    // With -1 in either value, a minimum set earlier is lifted.
    if (width != -1 && height != -1)
        setMinimumSize(width, height);
    else
        setMinimumSize(0, 0);
}

void CAnchorDialog::ShowSizeGrip(bool on) {
    m_sizeGripOn = on;
    if (on && !m_sizeGrip) m_sizeGrip = new QSizeGrip(this);
    if (m_sizeGrip) {
        m_sizeGrip->setVisible(on && !isMaximized());
        PlaceSizeGrip();
    }
}

void CAnchorDialog::PlaceSizeGrip() {
    if (!m_sizeGrip) return;
    const QSize hint = m_sizeGrip->sizeHint();
    m_sizeGrip->setGeometry(width() - hint.width(), height() - hint.height(), hint.width(), hint.height());
}

void CAnchorDialog::keyPressEvent(QKeyEvent* event) {
    // Rejecting here would only hide the page and leave its dialog open with a blank in its place.
    if (!isWindow() && event->matches(QKeySequence::Cancel)) {
        // An ignored key travels on to the parent widget.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAnchorDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized()) return;
    PlaceSizeGrip();
    update();  // nothing is anchored: the dialog and its children repaint
}

void CAnchorDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_sizeGripOn && m_sizeGrip && !isMinimized())
        m_sizeGrip->setVisible(!isMaximized());
}
