/*
 * Gives the wizard's step pages their shared look and key handling. The constructor loads the skin
 * and sizes the page from it; a derived constructor then adds its title and controls and calls
 * UsePageColours last. Painting draws the same skin behind them.
 */
#include "camerasettings/AddCamPage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/ControlId.h"

CAddCamPage::CAddCamPage(int templateId, QWidget* parent) : CAnchorDialog(templateId, parent) {
    m_skin.LoadFromResource(kSkinId);
    // The size must be set before AddTitle, which takes its width from the page: 560 gives a title
    // 528 wide.
    resize(m_skin.IsEmpty() ? QSize(560, 370) : m_skin.GetSizeInPixels());
}

QLabel* CAddCamPage::AddTitle(int id, const char* text) {
    QLabel* title = AddText(id, text, QRect(16, 14, width() - 32, 26));
    QPalette p = title->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(p);
    // A label does not fill its background by itself, so without this the white would not show.
    title->setAutoFillBackground(true);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setIndent(6);
    return title;
}

QLabel* CAddCamPage::AddText(int id, const char* text, const QRect& rect) {
    auto* label = new QLabel(text, this);
    if (id >= 0) SetControlId(label, id);
    label->setGeometry(rect);
    return label;
}

void CAddCamPage::UsePageColours() {
    UseControlPlates(this, kPageColour);
}

void CAddCamPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_skin.Render(painter, rect(), CJpegPicture::kFitted)) painter.fillRect(rect(), kPageColour);
}

void CAddCamPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // An ignored key event travels on to the parent widget, which is how the wizard gets
            // it.
            event->ignore();
            return;
        default:
            CAnchorDialog::keyPressEvent(event);
    }
}
