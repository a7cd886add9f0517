#include "viewer/GUITabST.h"

#include <QKeyEvent>
#include <QPainter>

#include "platform/app/Clock.h"
#include "ui/toolkit/JpegPicture.h"
#include "ui/toolkit/SkinHoverHandButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinMenu.h"
#include "viewer/ConnectionMenus.h"
#include "viewer/StaleMark.h"

namespace kelview {
namespace {
struct Place {
    int id;
    QRect st, longl;
    int normal, pressed, hover, disabled;
    const char* text;  // drawn over the picture
    const char* tip;
    bool hoverKind;
};
// Positions in the "st" and "longl" views; pictures normal, pressed, hover, disabled (0 none).
const Place kPlaces[] = {
    {1073, {10, 389, 55, 48}, {20, 517, 55, 48}, 199, 198, 200, 0, "", "System Menu", false},
    {1095,
     {225, 407, 50, 17},
     {199, 533, 50, 17},
     1005,
     1006,
     1005,
     0,
     "",
     "Connect with the remote lookwright",
     false},
    {1094,
     {225, 407, 50, 17},
     {199, 533, 50, 17},
     1004,
     1007,
     1004,
     0,
     "",
     "Disconnect from the remote lookwright",
     false},
    {1076, {537, 407, 21, 21}, {713, 530, 21, 21}, 196, 197, 195, 0, "", "Snap Shot", false},
    {1077, {145, -5, 74, 26}, {255, 2, 74, 26}, 184, 183, 185, 0, "", "Help", false},
    {1075, {219, -5, 75, 26}, {329, 2, 75, 26}, 187, 186, 188, 0, "", "Minimize", false},
    {1078, {294, -5, 75, 26}, {404, 2, 75, 26}, 190, 189, 191, 0, "", "View Mode", false},
    {1074, {369, -5, 77, 26}, {479, 2, 77, 26}, 193, 192, 194, 0, "", "Exit", false},
    {1010,
     {85, 407, 35, 25},
     {117, 533, 35, 25},
     202,
     201,
     203,
     0,
     "",
     "Start to record the video of the current camera",
     true},
    {1016,
     {122, 407, 32, 24},
     {154, 533, 35, 25},
     205,
     204,
     223,
     0,
     "",
     "Stop recording the video of the current camera",
     true},
    {1091, {425, 360, 35, 20}, {600, 490, 35, 20}, 993, 994, 994, 0, "", "Long Size Screen", true},
    {1092, {460, 360, 35, 20}, {635, 490, 35, 20}, 995, 996, 996, 0, "", "Middle Size Screen", true},
    {1093, {495, 360, 35, 20}, {670, 490, 35, 20}, 997, 998, 998, 0, "", "Standard Size Screen", true},
    // The arrows' tooltips name what they do.
    {1802, {555, 362, 20, 16}, {770, 493, 20, 16}, 708, 709, 709, 877, "", "View the next camera", false},
    {1803, {15, 362, 20, 16}, {15, 493, 20, 16}, 710, 711, 711, 878, "", "View the previous camera", false},
    {1804, {50, 362, 20, 20}, {50, 493, 20, 20}, 706, 706, 706, 876, "", "Start cycling", false},
    {1805, {50, 362, 20, 20}, {50, 493, 20, 20}, 707, 707, 707, 876, "", "Stop cycling", false},
};
}  // namespace

CGUITabST::CGUITabST(Send send, ViewerState* state, int layoutId, int width, int height, QWidget* parent)
    : QWidget(parent), m_send(std::move(send)), m_state(state), m_layoutId(layoutId) {
    resize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    const bool st = layoutId != 992;
    for (const Place& p : kPlaces) {
        QAbstractButton* button = nullptr;
        if (p.hoverKind) {
            auto* b = new CSkinHoverHandButton(p.id, this);
            b->SetImages(p.normal, p.pressed, p.hover);
            m_hover[p.id] = b;
            button = b;
        } else {
            auto* b = new CSkinImageHandButton(p.id, this);
            if (p.disabled)
                b->SetImagesWithDisabled(p.normal, p.pressed, p.hover, p.disabled);
            else
                b->SetImages(p.normal, p.pressed, p.hover);
            m_image[p.id] = b;
            button = b;
        }
        button->setGeometry(st ? p.st : p.longl);
        button->setText(p.text);
        button->setToolTip(p.tip);
        connect(static_cast<CSkinButtonBase*>(button), &CSkinButtonBase::Command, this,
                &CGUITabST::OnCommand);
    }
    // The two popup menus; once built, their band carries the product title.
    const ConnectionMenus menus = BuildConnectionMenus(this);
    m_disconnectedMenu = menus.disconnected;
    m_connectedMenu = menus.connected;
    for (CSkinMenu* menu : {m_disconnectedMenu, m_connectedMenu}) {
        menu->SetBandTextMode(0);
        connect(menu, &CSkinMenu::Command, this, &CGUITabST::OnMenuCommand);
    }

    SetCycling(m_state->cycling);
    RefreshButtons();
    SelectFrame(kCellMiddle);
}

CSkinMenu* CGUITabST::CurrentMenu() const {
    return m_state->connected ? m_connectedMenu : m_disconnectedMenu;
}

void CGUITabST::OpenMenu() {
    CSkinMenu* menu = CurrentMenu();
    if (!menu->HasMenu()) return;
    // Bottom edge at the button's top + 35, left edge at its left + 25.
    const QPoint corner = m_image[1073]->mapToGlobal(QPoint(25, 35));
    menu->Popup(QPoint(corner.x(), corner.y() - menu->TotalHeight()));
}

void CGUITabST::OnMenuCommand(int id) {
    switch (id) {
        case 33199:
            m_send(UWM_CONNECT, 0, 702);
            break;
        case 33210:
            m_send(UWM_DISCONNECT, 0, 702);
            break;
        case 33196:
        case 33211:
            m_send(UWM_VIEWER_SETTINGS, 0, 702);
            break;
        case 33215:
        case 33217:
            m_send(UWM_VIEWER_FILE_MANAGER, 0, 702);
            break;
        case 33190:
        case 33212:
            m_send(UWM_SHOW_HELP, 0, 702);
            break;
        case 33192:
        case 33213:
            m_send(UWM_EXIT_APP, 0, 702);
            return;
        default:
            return;
    }
    RefreshButtons();
}

QRect CGUITabST::CellRect(int cell) const {
    const bool st = m_layoutId != 992;
    switch (cell) {
        case kCellLong:
            return st ? QRect(20, 44, 551, 310) : QRect(25, 51, 751, 439);
        case kCellStandard:
            return st ? QRect(113, 44, 362, 310) : QRect(130, 51, 542, 439);
        default:
            return st ? QRect(55, 44, 485, 310) : QRect(77, 51, 650, 439);
    }
}

void CGUITabST::RefreshButtons() {
    m_image[1095]->setVisible(!m_state->connected);
    m_image[1094]->setVisible(m_state->connected);
    const int cam = m_state->currentCamera;
    const bool recording = cam >= 0 && cam < kSlots && m_state->recording[cam] == 1;
    if (recording) {
        m_hover[1010]->LockPressed();
        m_hover[1016]->Unlock();
    } else {
        m_hover[1010]->Unlock();
        m_hover[1016]->LockPressed();
    }
}

void CGUITabST::DrawCycleCountdown(int period, int elapsed) {
    if (period <= 0) return;
    const int seconds = ((period - elapsed) % period + period) % period;
    m_countdown = std::to_string(seconds) + (seconds < 10 ? "  " : "");
    update(QRect(0, 0, 80, 60));
}

void CGUITabST::ShowPicture(int cell, const QImage& picture) {
    m_picture = picture;
    m_pictureCell = cell;
    update();
}

void CGUITabST::ClearPicture() {
    m_picture = QImage();
    m_staleSince = -1;
    update();
}

void CGUITabST::SetStale(int64_t since) {
    const int64_t mark = since < 0 ? -1 : since;
    if (mark == m_staleSince) return;
    m_staleSince = mark;
    update();
}

std::string CGUITabST::StaleText() const {
    return m_staleSince < 0 ? std::string() : kelview::StaleText(m_staleSince);
}

void CGUITabST::SelectFrame(int cell) {
    m_cell = cell;
    for (auto [id, frame] : {std::pair{1091, kCellLong}, {1092, kCellMiddle}, {1093, kCellStandard}}) {
        if (frame == cell)
            m_hover[id]->LockPressed();
        else
            m_hover[id]->Unlock();
    }
    update();
}

void CGUITabST::SetCycling(bool on) {
    m_state->cycling = on;
    if (on) m_state->cycleStart = NowSeconds();
    m_image[1804]->setVisible(!on);
    m_image[1805]->setVisible(on);
    for (int id : {1802, 1803}) {
        if (on)
            m_image[id]->ShowDisabled();
        else
            m_image[id]->ShowEnabled();
        m_image[id]->setEnabled(!on);
    }
    if (!on) m_countdown = "    ";
    update();
}

void CGUITabST::OnCommand(int id) {
    const int cam = m_state->currentCamera;
    switch (id) {
        case 1073:
            OpenMenu();
            return;
        case 1010:
            m_hover[1016]->ResetState();
            m_send(UWM_START_RECORD, 0, cam);
            break;
        case 1016:
            if (cam == -1) return;
            m_hover[1010]->ResetState();
            m_send(UWM_STOP_RECORD, 0, cam);
            break;
        case 1076:
            m_send(UWM_SNAPSHOT, 0, cam);
            break;
        case 1074:
            m_send(UWM_EXIT_APP, 0, 0);
            return;  // the hub may have ended the run
        case 1075:
            m_send(UWM_MINIMIZE, 0, 0);
            break;
        case 1077:
            m_send(UWM_SHOW_HELP, 0, 702);
            break;
        case 1078:
            m_send(UWM_VIEWER_SELECT_VIEW, 0, 0);
            break;
        case 1802:
            m_send(UWM_NEXT_CAMERA, 0, 0);
            break;
        case 1803:
            m_send(UWM_PREV_CAMERA, 0, 0);
            break;
        case 1095:
            m_send(UWM_CONNECT, 0, 702);
            break;
        case 1094:
            m_send(UWM_DISCONNECT, 0, 702);
            break;
        case 1091:
            SelectFrame(kCellLong);
            break;
        case 1092:
            SelectFrame(kCellMiddle);
            break;
        case 1093:
            SelectFrame(kCellStandard);
            break;
        case 1804:
            SetCycling(true);
            break;
        case 1805:
            SetCycling(false);
            break;
        default:
            return;
    }
    RefreshButtons();  // a refused command must not look done
}

void CGUITabST::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    CJpegPicture background;
    // The skin continues the main window's, which places the view at (30, 13).
    if (background.LoadFromResource(m_layoutId)) painter.drawImage(QPoint(-30, -13), background.Image());
    if (!m_picture.isNull() && m_pictureCell != 0) painter.drawImage(CellRect(m_pictureCell), m_picture);
    if (m_staleSince >= 0)
        DrawStaleMark(painter, CellRect(m_picture.isNull() || m_pictureCell == 0 ? m_cell : m_pictureCell),
                      m_staleSince);
    if (!m_countdown.empty()) {
        // (18, 26) is the text's top left corner, white on black.
        const QString text = QString::fromStdString(m_countdown);
        QFont crisp = painter.font();
        crisp.setStyleStrategy(QFont::NoAntialias);  // a window's default font: crisp white digits
        painter.setFont(crisp);
        const QFontMetrics fm(painter.font());
        painter.fillRect(QRect(QPoint(18, 26), QSize(fm.horizontalAdvance(text), fm.height())), Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(18, 26 + fm.ascent()), text);
    }
}

void CGUITabST::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape leave through the hub's exit, like the exit button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        m_send(UWM_EXIT_APP, 0, m_layoutId == 992 ? 14 : 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kelview
