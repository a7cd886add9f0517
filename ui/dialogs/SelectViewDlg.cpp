/*
 * Builds a column of buttons from the shared table of view modes and turns each click into a
 * message to the main window. The constructor lays out the controls on the skin and then places
 * the dialog beside the centre of the screen. The mouse handlers share m_dragging and
 * m_dragOffset, which matter when the window system does not take over the move.
 */
#include "ui/dialogs/SelectViewDlg.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "ui/dialogs/ViewModeChoices.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
const QColor kBrush(0xF5, 0xF4, 0xF4);  // COLORREF 0xF4F4F5
const QSize kDesignSize(280, 610);
}  // namespace

CSelectViewDlg::CSelectViewDlg(HubSender send, QWidget* parent)
    : CSkinPanelDialog(kTemplateId, kSkinId, kBrush, kDesignSize, parent), m_send(std::move(send)) {
    setWindowTitle("Select the view mode");
    auto* hint = new QLabel("Drag the title to move this dialog", this);
    SetControlId(hint, kHintId);
    hint->setGeometry(20, 14, 239, 18);
    hint->setAlignment(Qt::AlignCenter);
    UseBrush(hint);
    LayoutButtons();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(ViewModeChooserPosition(screen->availableGeometry(), screen->size(), size()));
}

void CSelectViewDlg::LayoutButtons() {
    int i = 0;
    for (const ViewModeChoice& row : ViewModeChoices()) {
        auto* button = new CSkinImageHandButton(row.id, this);
        button->setText(row.text);
        // Fifteen rows of 33 from y = 50 end at 545, which leaves room for Close at 570 within the
        // design height of 610. Another row would reach 578 and overlap it.
        button->setGeometry(20, 50 + 33 * i++, 239, 33);
        button->SetImages(1068, 1067, 1068);
        const int view = row.viewNumber;
        connect(button, &CSkinButtonBase::Command, this, [this, view] { OnLayoutButton(view); });
    }
    auto* close = MakeDialogButton(this, kCloseId, "Close", QRect(100, 570, 76, 24));
    connect(close, &CSkinButtonBase::Command, this, &QDialog::accept);
}

void CSelectViewDlg::OnLayoutButton(int viewNumber) {
    // The standard layout may fall back silently; the others ask when the screen is too small.
    m_send(UWM_SET_VIEW_MODE, viewNumber == 1 ? 1 : 0, viewNumber);
    // The switch rebuilt the main window over the chooser: bring it back where it was.
    show();
    raise();
    activateWindow();
}

void CSelectViewDlg::keyPressEvent(QKeyEvent* event) {
    // QDialog answers Enter by clicking its default button, so both Enter keys stop here; other
    // keys, Escape among them, go on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    CSkinPanelDialog::keyPressEvent(event);
}

// The client area works like the caption: a press anywhere starts moving the dialog.
void CSelectViewDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Once the window system accepts the move, nothing is tracked here. Otherwise the offset from
    // the frame's corner is kept: a press at (500, 300) on a frame at (400, 250) stores (100, 50),
    // and a move to (520, 310) puts the frame at (420, 260).
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CSelectViewDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void CSelectViewDlg::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}
