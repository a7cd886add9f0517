/*
 * Builds the layout chooser from the shared table of view modes and turns a click into a message
 * to the main window. The constructor registers the skins, sizes and places the window, then
 * stacks one button per offered layout; each button carries its view number to OnLayout. The mouse
 * handlers share m_dragOffset, set by a left press and used by the moves that follow.
 */
#include "viewer/SelectViewDlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "dialogkit/ControlPlates.h"
#include "ui/dialogs/ViewModeChoices.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "viewer/ViewerMessages.h"
#include "viewer/ViewerSkins.h"

namespace kelview {
namespace {
// The thin one-camera layout is kelvane's only.
bool Offered(const ViewModeChoice& choice) {
    return choice.id != kThinViewChoiceId;
}
}  // namespace

// Applies the same filter as the constructor, so the id of a layout that gets no button gives 0 as
// well.
int CSelectViewDlg::ViewNumberOf(int buttonId) {
    for (const ViewModeChoice& b : ViewModeChoices())
        if (Offered(b) && b.id == buttonId) return b.viewNumber;
    return 0;
}

CSelectViewDlg::CSelectViewDlg(Send send, QWidget* parent) : QDialog(parent), m_send(std::move(send)) {
    UseViewerSkins();
    setWindowTitle("Select the view mode");
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setPalette(QPalette(QColor(245, 244, 244)));
    m_skin.LoadFromResource(kSkinId);
    // Without its picture the dialog still gets a usable size, and the grey fill in paintEvent
    // stands behind it.
    resize(m_skin.IsEmpty() ? QSize(280, 610) : m_skin.GetSizeInPixels());
    // Beside the main window's centre, so both stay in sight.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(ViewModeChooserPosition(screen->availableGeometry(), screen->size(), size()));
    int y = 83;
    for (const ViewModeChoice& b : ViewModeChoices()) {
        if (!Offered(b)) continue;
        auto* button = new CSkinImageHandButton(b.id, this);
        button->SetImages(1001, 1002, 1001);
        button->setText(b.text);
        button->setGeometry(20, y, 239, 33);
        const int view = b.viewNumber;
        connect(button, &CSkinButtonBase::Command, this, [this, view] { OnLayout(view); });
        // The step equals the button height, so the buttons touch: tops at 83, 116, 149. A layout
        // not offered is skipped before this and leaves no gap.
        y += 33;
    }
    auto* hint = new QLabel("Drag the title to move this dialog", this);
    hint->setGeometry(20, 50, 239, 22);
    UseControlPlates(this, QColor(245, 244, 244));
    connect(MakeDialogButton(this, kClose, "Close", QRect(100, 570, 76, 24)), &CSkinButtonBase::Command, this,
            &QDialog::reject);
}

void CSelectViewDlg::OnLayout(int viewNumber) {
    // A refused layout is told by the main window; the chooser stays as it is.
    m_send(UWM_SET_VIEW_MODE, 0, viewNumber);
    raise();
    show();
}

void CSelectViewDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(245, 244, 244));
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}

// Dragged by any point that no control covers.
void CSelectViewDlg::mousePressEvent(QMouseEvent* event) {
    // The offset is taken from the frame's corner because move() places the frame. A press at
    // (500, 300) on a frame at (420, 260) keeps (80, 40); dragging to (510, 300) then moves the
    // frame to (430, 260).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CSelectViewDlg::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

}  // namespace kelview
