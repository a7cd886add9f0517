/*
 * Sizes the dialog to its skin picture, paints the picture over the brush colour and recolours
 * child controls to match.
 */
#include "ui/dialogs/SkinPanelDialog.h"

#include <QPainter>

#include "platform/app/FixedWindowSize.h"
#include "ui/toolkit/ControlId.h"

CSkinPanelDialog::CSkinPanelDialog(int templateId, int skinId, QColor brush, QSize designSize,
                                   QWidget* parent)
    : QDialog(parent), m_brush(brush) {
    SetControlId(this, templateId);
    m_skin.LoadFromResource(skinId);
    const QSize picture = m_skin.GetSizeInPixels();
    // The window manager adds the frame and caption around the client area.
    SetFixedWindowSize(*this, picture.isEmpty() ? designSize : picture);
}

void CSkinPanelDialog::UseBrush(QWidget* control) const {
    QPalette pal = control->palette();
    pal.setColor(QPalette::Window, m_brush);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Text, Qt::black);
    control->setPalette(pal);
    // The roles must name the palette entries set above, or the control would go on painting with
    // its own.
    control->setBackgroundRole(QPalette::Window);  // buttons, check boxes among them, fill with Button
    control->setForegroundRole(QPalette::WindowText);
    // A child widget leaves its background unpainted by default, and the skin would show behind
    // the text.
    control->setAutoFillBackground(true);
}

void CSkinPanelDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The brush goes down first, so that it shows wherever the fitted picture leaves the client
    // area uncovered.
    painter.fillRect(rect(), m_brush);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
