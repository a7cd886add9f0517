/*
 * Draws a set of camera panes and the cycle countdown over a background picture, and turns clicks
 * on buttons and menus into messages sent through m_send. The set-up calls come first, because
 * buttons are later looked up by the ids that AddBar registered. After that the owner assigns
 * slots to panes and passes in pictures and stale marks by cell id; these are stored and a repaint
 * is asked for, which paintEvent carries out. ViewerState is shared with the owner: connection and
 * recording are read here, cycling is written here.
 */
#include "viewer/PaneViewBase.h"

#include <QPainter>

#include "platform/app/Clock.h"
#include "ui/toolkit/JpegPicture.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinMenu.h"
#include "viewer/ConnectionMenus.h"
#include "viewer/StaleMark.h"

namespace kelview {

// state and slotMap are kept as bare pointers, so both must outlive the view; slotMap is read only
// when useSlotMap is true.
CPaneViewBase::CPaneViewBase(Send send, ViewerState* state, const SlotMap* slotMap, bool useSlotMap,
                             int layoutId, QSize size, QWidget* parent)
    : QWidget(parent),
      m_send(std::move(send)),
      m_state(state),
      m_slotMap(slotMap),
      m_useSlotMap(useSlotMap),
      m_layoutId(layoutId) {
    resize(size);
}

void CPaneViewBase::AddPanes(const std::vector<PanePlace>& places, const char* snapTip) {
    for (const PanePlace& p : places) {
        Pane pane{};
        pane.cellId = p.cellId;
        pane.cell = p.cell;
        pane.start = new CSkinImageHandButton(p.startId, this);
        pane.stop = new CSkinImageHandButton(p.stopId, this);
        pane.snap = new CSkinImageHandButton(p.snapId, this);
        pane.start->SetImagesWithDisabled(828, 828, 828, 882);
        pane.stop->SetImages(829, 829, 829);
        pane.snap->SetImagesWithDisabled(826, 827, 827, 883);
        pane.start->setGeometry(p.record);
        pane.stop->setGeometry(p.record);
        pane.snap->setGeometry(p.snapshot);
        pane.start->setToolTip("Start the video record");
        pane.stop->setToolTip("Stop the video record");
        pane.snap->setToolTip(snapTip);
        pane.stop->hide();
        // The handlers keep the index, not the address: m_panes may move its elements as it grows.
        const int k = static_cast<int>(m_panes.size());
        connect(pane.start, &CSkinButtonBase::Command, this, [this, k] {
            Pane& pn = m_panes[k];
            if (pn.slot == -1) return;
            // Swapped before sending, so a refresh that the message causes has the last word, for
            // instance when the recording was refused.
            pn.start->hide();
            pn.stop->show();
            m_send(UWM_START_RECORD, k, pn.slot);
        });
        connect(pane.stop, &CSkinButtonBase::Command, this, [this, k] {
            Pane& pn = m_panes[k];
            if (pn.slot == -1) return;
            pn.start->show();
            pn.stop->hide();
            m_send(UWM_STOP_RECORD, k, pn.slot);
        });
        connect(pane.snap, &CSkinButtonBase::Command, this,
                [this, k] { m_send(UWM_SNAPSHOT, 0, m_panes[k].slot); });
        m_panes.push_back(pane);
    }
}

void CPaneViewBase::AddBar(const std::vector<BarButton>& buttons) {
    for (const BarButton& b : buttons) {
        auto* button = new CSkinImageHandButton(b.id, this);
        if (b.disabled)
            button->SetImagesWithDisabled(b.normal, b.pressed, b.hover, b.disabled);
        else
            button->SetImages(b.normal, b.pressed, b.hover);
        button->setGeometry(b.rect);
        // An arrow's tooltip names what it does, whichever picture and place the layout gives it.
        const char* tip = b.message == UWM_NEXT_CAMERA   ? "View the next camera"
                          : b.message == UWM_PREV_CAMERA ? "View the previous camera"
                                                         : b.tip;
        button->setToolTip(tip);
        // Copied out, since the caller's list may be gone by the time of a click.
        const int id = b.id;
        const uint32_t message = b.message;
        const int64_t lParam = b.lParam;
        connect(button, &CSkinButtonBase::Command, this,
                [this, id, message, lParam] { OnBar(id, message, lParam); });
        m_buttons[b.id] = button;
    }
}

CSkinImageHandButton* CPaneViewBase::Button(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// A startId of 0 means there are no cycling buttons, and ShowCycling then does nothing. Otherwise
// AddBar must have made both the start and the stop button before ShowCycling runs, as it uses
// them without a null test; the arrows may be missing.
void CPaneViewBase::SetCycleButtons(int startId, int stopId, int arrowA, int arrowB) {
    m_cycleStart = startId;
    m_cycleStop = stopId;
    m_arrowA = arrowA;
    m_arrowB = arrowB;
}

// Likewise RefreshButtons skips a connectId of 0 and otherwise needs both buttons to exist.
void CPaneViewBase::SetConnectButtons(int connectId, int disconnectId) {
    m_connect = connectId;
    m_disconnect = disconnectId;
}

void CPaneViewBase::BuildMenus(int64_t menuLParam) {
    m_menuLParam = menuLParam;
    const ConnectionMenus menus = BuildConnectionMenus(this);
    m_disconnectedMenu = menus.disconnected;
    m_connectedMenu = menus.connected;
    m_disconnectedMenu->SetBandTextMode(2);
    m_connectedMenu->SetBandTextMode(0);
    for (CSkinMenu* menu : {m_disconnectedMenu, m_connectedMenu})
        connect(menu, &CSkinMenu::Command, this, &CPaneViewBase::OnMenuCommand);
}

CSkinMenu* CPaneViewBase::CurrentMenu() const {
    return m_state->connected ? m_connectedMenu : m_disconnectedMenu;
}

void CPaneViewBase::OpenMenu(int menuButtonId) {
    CSkinMenu* menu = CurrentMenu();
    CSkinImageHandButton* button = Button(menuButtonId);
    if (!menu || !menu->HasMenu() || !button) return;
    // The menu's bottom edge at the button's top + 5, its left edge at the button's left + 3.
    const QPoint corner = button->mapToGlobal(QPoint(3, 5));
    // With the button's top at 700 and a menu 120 high, the menu starts at 705 - 120 = 585 and so
    // opens upwards.
    menu->Popup(QPoint(corner.x(), corner.y() - menu->TotalHeight()));
}

void CPaneViewBase::OnMenuCommand(int id) {
    switch (id) {
        case 33199:
            m_send(UWM_CONNECT, 0, m_menuLParam);
            break;
        case 33210:
            m_send(UWM_DISCONNECT, 0, m_menuLParam);
            break;
        case 33196:
        case 33211:
            m_send(UWM_VIEWER_SETTINGS, 0, m_menuLParam);
            break;
        case 33215:
        case 33217:
            m_send(UWM_VIEWER_FILE_MANAGER, 0, m_menuLParam);
            break;
        case 33190:
        case 33212:
            m_send(UWM_SHOW_HELP, 0, m_menuLParam);
            break;
        case 33192:
        case 33213:
            m_send(UWM_EXIT_APP, 0, m_menuLParam);
            break;
        default:
            break;
    }
}

// The cycling buttons are handled in the view and send nothing, whatever message they carry; for
// the others a message of 0 marks a menu button.
void CPaneViewBase::OnBar(int id, uint32_t message, int64_t lParam) {
    if (id == m_cycleStart) {
        SetCycling(true);
    } else if (id == m_cycleStop) {
        SetCycling(false);
    } else if (message == 0) {
        OpenMenu(id);
    } else {
        m_send(message, 0, lParam);  // the hub may replace this view meanwhile: nothing follows
    }
}

// Changes only the buttons; the state itself is set in SetCycling. The arrows are both drawn as
// disabled and made unclickable while cycling is on.
void CPaneViewBase::ShowCycling(bool on) {
    if (!m_cycleStart) return;
    Button(m_cycleStart)->setVisible(!on);
    Button(m_cycleStop)->setVisible(on);
    for (int id : {m_arrowA, m_arrowB}) {
        CSkinImageHandButton* arrow = Button(id);
        if (!arrow) continue;
        if (on)
            arrow->ShowDisabled();
        else
            arrow->ShowEnabled();
        arrow->setEnabled(!on);
    }
}

// cycleStart is the zero point for CycleCameras, so switching on begins a full period. On
// switching off the text becomes four blanks rather than empty, so paintEvent still paints the
// black strip, without digits.
void CPaneViewBase::SetCycling(bool on) {
    m_state->cycling = on;
    if (on) m_state->cycleStart = NowSeconds();
    ShowCycling(on);
    if (!on) m_countdown = "    ";
    update();
}

// Pane k gets a slot only while count is above k, and the slots wrap to 0 at count or kSlots. Four
// panes with first 2 and count 3 get 2, 0, 1 and -1.
void CPaneViewBase::AssignCameras(int first, int count) {
    int s = first;
    for (Pane& pane : m_panes) {
        const int k = static_cast<int>(&pane - m_panes.data());
        if (count > k) {
            pane.slot = s;
            s = s + 1 >= kSlots || s + 1 >= count ? 0 : s + 1;
        } else {
            pane.slot = -1;
        }
    }
}

bool CPaneViewBase::PaneEmpty(const Pane& pane) const {
    if (pane.slot < 0 || pane.slot >= kSlots) return true;
    return m_useSlotMap && (*m_slotMap)[pane.slot] == -1;
}

void CPaneViewBase::RefreshButtons() {
    if (m_connect) {
        Button(m_connect)->setVisible(!m_state->connected);
        Button(m_disconnect)->setVisible(m_state->connected);
    }
    for (Pane& pane : m_panes) {
        const bool empty = PaneEmpty(pane);
        for (CSkinImageHandButton* b : {pane.start, pane.snap}) {
            b->setEnabled(!empty);
            if (empty)
                b->ShowDisabled();
            else
                b->ShowEnabled();
        }
        // empty is tested first: an empty pane may have slot -1, which must not index recording.
        const bool recording = !empty && m_state->recording[pane.slot] == 1;
        pane.start->setVisible(!recording);
        pane.stop->setVisible(recording);
        pane.snap->show();
    }
}

void CPaneViewBase::RefreshCameras(int first, int count) {
    if (m_state->connected) {
        AssignCameras(first, count);
    } else {
        for (Pane& pane : m_panes) pane.slot = -1;
    }
    RefreshButtons();
}

void CPaneViewBase::DrawCycleCountdown(int period, int elapsed) {
    if (period <= 0) return;
    // Seconds left until the next step: period 10 and elapsed 3 give 7, elapsed 0 gives 0. Adding
    // period before the last modulo keeps the result from going negative when elapsed is larger:
    // 12 gives -2, then 8.
    const int seconds = ((period - elapsed) % period + period) % period;
    m_countdown = std::to_string(seconds) + (seconds < 10 ? "  " : "");
    update(QRect(m_countdownPos, QSize(80, 24)));
}

// A slot of -1 would find the first empty pane, so pass real slots only.
int CPaneViewBase::PaneOfSlot(int slot) const {
    for (size_t k = 0; k < m_panes.size(); ++k)
        if (m_panes[k].slot == slot) return static_cast<int>(k);
    return -1;
}

void CPaneViewBase::ShowPicture(int cellId, const QImage& picture) {
    for (Pane& pane : m_panes)
        if (pane.cellId == cellId) {
            pane.picture = picture;
            update(pane.cell);
        }
}

void CPaneViewBase::ClearPictures() {
    for (Pane& pane : m_panes) {
        pane.picture = QImage();
        pane.staleSince = -1;
    }
    update();
}

// MarkStalePanes calls this on the fetch tick, so a repaint is asked for only when the mark
// changes; negative values are stored as -1 so that they compare equal.
void CPaneViewBase::SetStale(int cellId, int64_t since) {
    const int64_t mark = since < 0 ? -1 : since;
    for (Pane& pane : m_panes)
        if (pane.cellId == cellId && pane.staleSince != mark) {
            pane.staleSince = mark;
            update(pane.cell);
        }
}

std::string CPaneViewBase::StaleTextOf(int cellId) const {
    for (const Pane& pane : m_panes)
        if (pane.cellId == cellId) return pane.staleSince < 0 ? std::string() : StaleText(pane.staleSince);
    return {};
}

bool CPaneViewBase::HasPicture(int cellId) const {
    for (const Pane& pane : m_panes)
        if (pane.cellId == cellId) return !pane.picture.isNull();
    return false;
}

// Later drawing covers earlier: the background, then each pane's picture scaled to its cell with
// its stale mark, and the countdown last.
void CPaneViewBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    CJpegPicture background;
    // The background is shifted by the negative origin: with origin (10, 20) its point (10, 20)
    // lands on the view's top left corner.
    if (background.LoadFromResource(m_layoutId)) painter.drawImage(-m_backgroundOrigin, background.Image());
    for (const Pane& pane : m_panes) {
        if (!pane.picture.isNull()) painter.drawImage(pane.cell, pane.picture);
        if (pane.staleSince >= 0) DrawStaleMark(painter, pane.cell, pane.staleSince);
    }
    if (!m_countdown.empty()) {
        QFont crisp = painter.font();
        crisp.setStyleStrategy(QFont::NoAntialias);  // a window's default font: crisp white digits
        painter.setFont(crisp);
        const QFontMetrics metrics(painter.font());
        const QString text = QString::fromStdString(m_countdown);
        painter.fillRect(
            QRect(m_countdownPos.x(), m_countdownPos.y(), metrics.horizontalAdvance(text), metrics.height()),
            Qt::black);
        painter.setPen(Qt::white);
        // drawText places the baseline, so the ascent is added to make m_countdownPos the top of
        // the text.
        painter.drawText(m_countdownPos + QPoint(0, metrics.ascent()), text);
    }
}

}  // namespace kelview
