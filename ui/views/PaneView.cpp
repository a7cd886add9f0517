/*
 * Drives a view of camera panes from a ViewPlan: Build creates the controls, gives camera slots to
 * the panes, and sets the buttons from the hub's state. A click arrives in OnButton, which sends a
 * hub message, opens the system menu or changes the tour. m_paneSlots links the two sides:
 * commands go from pane to slot, while pictures and delay countdowns come in by slot and are
 * matched to a pane, with -1 marking a pane that has none. Build has to run before the other
 * methods are of use, since it sizes the pane arrays they index. Countdown texts are stored first
 * and drawn later by paintEvent, so a change of text must also request a repaint of its place.
 */
#include "ui/views/PaneView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "platform/app/Clock.h"
#include "platform/app/StringTable.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinMenu.h"
#include "ui/toolkit/ViewToolTip.h"
#include "ui/views/PanePicture.h"
#include "ui/views/ViewMenus.h"

namespace {
// One service place of a pane: its buttons, the hub's delay flag, the countdown's name. Listed in
// the order of the places in a pane's row or column.
struct Service {
    const char* key;  // as the hub names the countdown
    CPaneView::PaneButton start;
    CPaneView::PaneButton stop;  // == start where the place has one button
    HubSlotState::DelayAction delay;
};
// The index of a row is its place: it also selects the pane's countdown point and is the second
// half of a key in m_delayTexts. Reordering the rows means changing the place constants and
// PlaceOf with them.
constexpr Service kServices[] = {
    {"record", CPaneView::kRecordStart, CPaneView::kRecordStop, HubSlotState::kDelayRecord},
    {"alert", CPaneView::kAlertStart, CPaneView::kAlertStop, HubSlotState::kDelayAlert},
    {"monitor", CPaneView::kMonitorStart, CPaneView::kMonitorStop, HubSlotState::kDelayMonitor},
    {"snap", CPaneView::kSnapshot, CPaneView::kSnapshot, HubSlotState::kDelaySnapshot},
};
constexpr int kRecordPlace = 0, kAlertPlace = 1, kMonitorPlace = 2, kSnapPlace = 3;

// The place of the service that `key` names, -1 for none.
int PlaceOfKey(const std::string& key) {
    for (int i = 0; i < 4; ++i)
        if (key == kServices[i].key) return i;
    return -1;
}

// The place (0..3) of a pane button in its pane's row or column.
int PlaceOf(CPaneView::PaneButton button) {
    // The start and stop buttons of a service have to be neighbours in the enum, the start on an
    // even value, so that 2 and 3 both halve to place 1.
    return button == CPaneView::kSnapshot ? kSnapPlace : button / 2;
}

// TextRect measures with this size and paintEvent draws with it, so the repainted area fits the
// digits.
constexpr int kCountdownPixels = 13;
const char* const kNextText = "View the next camera";
const char* const kPreviousText = "View the previous camera";
}  // namespace

CPaneView::CPaneView(const HubLink& hub, const LayoutRow& layout, QWidget* parent)
    : CViewBase(hub, layout, parent) {}

// The order of the steps matters. AssignCameras hands a picture to the pane controls, so
// CreatePanes must have filled m_panePictures, and RefreshButtons reads the slots that
// AssignCameras has just set.
void CPaneView::Build(ViewPlan plan) {
    m_plan = std::move(plan);
    // Keeps the count within the plan: 9 in use with only 4 planned becomes 4, and a negative
    // count becomes 0. Loops up to m_panesInUse can therefore index the pane arrays without a
    // check.
    m_panesInUse = std::clamp(m_plan.panesInUse, 0, static_cast<int>(m_plan.panes.size()));
    m_paneSlots.assign(m_plan.panes.size(), -1);
    SetControlId(this, m_plan.templateId);
    resize(m_layout.viewW, m_layout.viewH);
    setWindowTitle(QString::fromStdString(LoadStringResource(IDS_PRODUCT_TITLE)));
    CreateFrameButtons();
    CreatePanes();
    CreateToolTips();
    CreateMenus();
    SetTourAtStart();
    AssignCameras(m_hub.state ? m_hub.state->currentSlot : 0,
                  m_hub.countAvailableCameras ? m_hub.countAvailableCameras() : 0);
    RefreshButtons();
}

void CPaneView::CreateFrameButtons() {
    for (const FrameButtonPlan& row : m_plan.frameButtons) {
        auto* b = new CSkinImageHandButton(row.id, this);
        if (row.pictures[3])
            b->SetImagesWithDisabled(row.pictures[0], row.pictures[1], row.pictures[2], row.pictures[3]);
        else
            b->SetImages(row.pictures[0], row.pictures[1], row.pictures[2]);
        // A button without a rectangle is hidden but still registered below, so a lookup by its id
        // finds it.
        if (row.rect.isEmpty())
            b->hide();
        else
            b->setGeometry(row.rect);
        m_buttons[row.id] = b;
        connect(b, &CSkinButtonBase::Command, this, [this](int id) { OnButton(id); });
    }
}

void CPaneView::CreatePanes() {
    // Each pane button's picture (also its pressed and hover look; the snapshot's is 827) and its
    // disabled picture (0: none).
    static const int kPictures[kPaneButtonCount][2] = {{828, 882}, {829, 0}, {818, 880}, {819, 0},
                                                       {821, 881}, {822, 0}, {826, 883}};
    // Panes beyond m_panesInUse get controls too, only hidden, which keeps m_panePictures,
    // m_paneSlots and m_plan.panes on the same index.
    for (int k = 0; k < static_cast<int>(m_plan.panes.size()); ++k) {
        const PanePlan& pane = m_plan.panes[static_cast<size_t>(k)];
        const bool used = k < m_panesInUse && !pane.rect.isEmpty();
        // The pane control paints the camera's pictures, beneath every button of the view.
        auto* picture = new CPanePicture(pane.paneId, this);
        picture->setGeometry(pane.rect);
        picture->setVisible(used);
        // Qt stacks a new child above its older siblings, so without this a pane's picture would
        // cover the frame buttons and the buttons of earlier panes where they overlap.
        picture->lower();
        m_panePictures.push_back(picture);
        for (int b = 0; b < kPaneButtonCount; ++b) {
            const auto which = static_cast<PaneButton>(b);
            auto* button = new CSkinImageHandButton(pane.buttonIds[b], this);
            const int normal = kPictures[b][0];
            const int pressed = which == kSnapshot ? 827 : normal;
            if (kPictures[b][1])
                button->SetImagesWithDisabled(normal, pressed, pressed, kPictures[b][1]);
            else
                button->SetImages(normal, pressed, pressed);
            const int place = PlaceOf(which);
            // Start and stop of one service share a rectangle, so only one of them should be
            // visible at a time. With an origin of (10, 20) and a step of (0, 30), both record
            // buttons stand at (10, 20) and both alert buttons at (10, 50).
            button->setGeometry(QRect(pane.buttonOrigin + pane.buttonStep * place, pane.buttonSize));
            // The panes in use show their buttons; RefreshButtons then picks Start or Stop.
            button->setVisible(used);
            m_buttons[pane.buttonIds[b]] = button;
            // The way back from a control id to its pane and role, used by OnButton. Ids must be
            // unique across the view, or a later button replaces an earlier one in these maps.
            m_paneButtonOf[pane.buttonIds[b]] = {k, which};
            connect(button, &CSkinButtonBase::Command, this, [this](int id) { OnButton(id); });
        }
    }
}

void CPaneView::CreateToolTips() {
    m_toolTip = new CViewToolTip(this);
    for (const auto& [id, text] : m_plan.toolTips)
        m_toolTip->AddToolForItem(id, this, QString::fromUtf8(text));
    // An arrow's tip names what the arrow does, whichever side it stands on.
    for (const auto& [id, command] : m_plan.frameCommands) {
        if (command.message == UWM_NEXT_CAMERA) m_toolTip->AddToolForItem(id, this, kNextText);
        if (command.message == UWM_PREV_CAMERA) m_toolTip->AddToolForItem(id, this, kPreviousText);
    }
}

void CPaneView::CreateMenus() {
    m_systemMenu = new CSkinMenu(this);
    FillSystemMenu(*m_systemMenu);
    connect(m_systemMenu, &CSkinMenu::Command, this, [this](int id) { OnMenuCommand(id); });
    m_viewTypeMenu = new CSkinMenu(this);
    FillViewTypeMenu(*m_viewTypeMenu, m_layout.viewNumber);
    connect(m_viewTypeMenu, &CSkinMenu::Command, this, [this](int id) {
        // A result of 0 stands for no view, and then nothing is sent.
        if (const int n = ViewNumberOfViewTypeItem(id)) Send(UWM_SET_VIEW_MODE, 0, n);
    });
}

// Restart goes through OnStartCycling, which also sets a new start time. Keep only matches the
// buttons to the running tour and leaves its start time alone. Off clears the hub's flag and
// touches no button.
void CPaneView::SetTourAtStart() {
    switch (m_plan.tourAtStart) {
        case TourAtStart::Restart:
            if (m_hub.state && m_hub.state->cycling == 1)
                OnStartCycling();
            else
                OnStopCycling();
            return;
        case TourAtStart::Keep:
            ShowTourButtons(m_hub.state && m_hub.state->cycling == 1);
            return;
        case TourAtStart::Off:
            if (m_hub.state) m_hub.state->cycling = 0;
            return;
    }
}

CSkinImageButton* CPaneView::Button(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Gives 0 for a pane or button out of range. PaneButtonOf passes that on to Button, which returns
// null as long as no control is registered under 0.
int CPaneView::PaneButtonId(int pane, PaneButton button) const {
    if (pane < 0 || pane >= static_cast<int>(m_plan.panes.size()) || button < 0 || button >= kPaneButtonCount)
        return 0;
    return m_plan.panes[static_cast<size_t>(pane)].buttonIds[button];
}

CSkinImageButton* CPaneView::PaneButtonOf(int pane, PaneButton button) const {
    return Button(PaneButtonId(pane, button));
}

// A pane that is planned but not in use gives an empty rectangle, although the plan may hold one
// for it.
QRect CPaneView::PaneRect(int pane) const {
    if (pane < 0 || pane >= m_panesInUse) return {};
    return m_plan.panes[static_cast<size_t>(pane)].rect;
}

void CPaneView::ShowButton(int pane, PaneButton button, bool visible) const {
    if (auto* b = PaneButtonOf(pane, button)) b->setVisible(visible);
}

// Sets the look and Qt's own enabled state together, so a button that looks disabled also takes no
// clicks. A null button is accepted, so callers can pass a lookup's result directly.
void CPaneView::EnableButton(CSkinImageButton* button, bool enabled) const {
    if (!button) return;
    enabled ? button->ShowEnabled() : button->ShowDisabled();
    button->setEnabled(enabled);
}

std::vector<int> CPaneView::PaneSlots() const {
    return {m_paneSlots.begin(), m_paneSlots.begin() + m_panesInUse};
}

// Deals consecutive slots to the panes in use, starting at `first` and wrapping to 0 at `count`.
// With first 2, count 4 and four panes the slots are 2, 3, 0, 1; with nine panes the other five
// get -1, so no camera appears twice. A `first` that is no slot starts at 0, and a count of 0 or
// less empties every pane.
void CPaneView::AssignCameras(int first, int count) {
    count = std::min(count, kSlotCount);
    int c = IsSlot(first) ? first : 0;
    for (int k = 0; k < static_cast<int>(m_paneSlots.size()); ++k) {
        int& slot = m_paneSlots[static_cast<size_t>(k)];
        if (k < m_panesInUse && count > k) {
            slot = c;
            if (++c >= kSlotCount || c >= count) c = 0;
        } else {
            slot = -1;
        }
    }
    // No fitted image is passed here, so each pane fits its new picture itself at its next paint.
    for (size_t k = 0; k < m_paneSlots.size(); ++k)
        m_panePictures[k]->SetPicture(PictureOfSlot(m_paneSlots[k]));
    // Countdowns belong to the slots the panes showed; the hub's next tick draws the new ones.
    m_delayTexts.clear();
    // The dropped countdowns could stand at any pane, so the whole view is repainted instead of
    // single text rectangles.
    update();
}

// `fitted` serves only a pane of exactly its size; CPanePicture fits the picture again for any
// other.
void CPaneView::PictureChanged(int slot, const QImage& fitted) {
    for (int k = 0; k < m_panesInUse; ++k)
        if (m_paneSlots[static_cast<size_t>(k)] == slot)
            m_panePictures[static_cast<size_t>(k)]->SetPicture(PictureOfSlot(slot), fitted);
}

// Without hub state each pane counts as empty. RefreshButtons indexes the hub's arrays with the
// slot once this returns false, so a pane holding -1 must count as empty here.
bool CPaneView::IsEmptyPane(int pane) const {
    const int slot = m_paneSlots[static_cast<size_t>(pane)];
    return !m_hub.state || m_hub.state->IsEmptySlot(slot);
}

// The check comes first because -1 would otherwise match a pane that has no slot.
int CPaneView::FirstPaneShowing(int slot) const {
    if (!IsSlot(slot)) return -1;
    for (int k = 0; k < m_panesInUse; ++k)
        if (m_paneSlots[static_cast<size_t>(k)] == slot) return k;
    return -1;
}

// Derives the buttons of the panes in use from the hub's state alone, so it can be called again at
// any time and also undoes a swap made early by OnPaneButton.
void CPaneView::RefreshButtons() {
    if (!m_hub.state) return;
    const HubSlotState& st = *m_hub.state;
    for (int k = 0; k < m_panesInUse; ++k) {
        const int slot = m_paneSlots[static_cast<size_t>(k)];
        if (IsEmptyPane(k)) {
            for (PaneButton b : {kRecordStart, kAlertStart, kMonitorStart, kSnapshot}) {
                ShowButton(k, b, true);
                EnableButton(PaneButtonOf(k, b), false);
            }
            for (PaneButton b : {kRecordStop, kAlertStop, kMonitorStop}) ShowButton(k, b, false);
        } else {
            // Undoes the disabling done while the pane was empty. The monitor's start button waits
            // for the web server test below, and stop buttons need nothing, as they are hidden
            // rather than disabled.
            for (PaneButton b : {kRecordStart, kAlertStart, kSnapshot})
                EnableButton(PaneButtonOf(k, b), true);
            ShowButton(k, kSnapshot, true);
            auto pair = [&](PaneButton start, PaneButton stop, bool running) {
                ShowButton(k, start, !running);
                ShowButton(k, stop, running);
            };
            pair(kAlertStart, kAlertStop, st.slotAlertOn[slot] == 1);
            if (!RemoteMonitorEnabled()) {
                // The web server is off: nothing can be published, nor shown as published.
                ShowButton(k, kMonitorStart, true);
                EnableButton(PaneButtonOf(k, kMonitorStart), false);
                ShowButton(k, kMonitorStop, false);
            } else {
                pair(kMonitorStart, kMonitorStop, st.slotMonitoring[slot] == 1);
                if (st.slotMonitoring[slot] != 1) EnableButton(PaneButtonOf(k, kMonitorStart), true);
            }
            pair(kRecordStart, kRecordStop, st.slotRecording[slot] == 1);
        }
        // Empty panes come here too; only those without a valid slot are skipped, as the slot is
        // an array index below.
        if (!IsSlot(slot)) continue;
        // Must follow the start and stop choice above, which would show the start button again.
        // With a record delay pending and no recording, Stop is hidden above and Start here,
        // leaving the place free for the countdown.
        for (const Service& s : kServices)
            if (st.delayPending[s.delay][slot] == 1) ShowButton(k, s.start, false);
    }
    ForgetStaleCountdowns();
}

// Drops the texts whose delay is no longer pending for the slot the pane shows now. The validity
// test stands before the array access because the slot may be -1.
void CPaneView::ForgetStaleCountdowns() {
    for (auto it = m_delayTexts.begin(); it != m_delayTexts.end();) {
        const int slot = m_paneSlots[static_cast<size_t>(it->first.first)];
        const Service& s = kServices[it->first.second];
        const bool pending = IsSlot(slot) && m_hub.state && m_hub.state->delayPending[s.delay][slot] == 1;
        if (pending) {
            ++it;
        } else {
            // The repaint is requested before the erase, since the text is needed to measure the
            // area.
            update(TextRect(m_plan.panes[static_cast<size_t>(it->first.first)].countdown[it->first.second],
                            it->second));
            it = m_delayTexts.erase(it);
        }
    }
}

// Acts only while the hub's delay flag is still 1, for the end of a delay as well as its start. A
// caller ending a delay must therefore call this before clearing the flag, or the start button
// stays hidden until RefreshButtons runs.
void CPaneView::SetPending(int place, int slot, bool pending) {
    const Service& service = kServices[place];
    const int pane = FirstPaneShowing(slot);
    if (pane < 0 || !m_hub.state || m_hub.state->delayPending[service.delay][slot] != 1) return;
    if (pending) {
        ShowButton(pane, service.start, false);
        // The snapshot has one button for both roles, so it is already hidden by the line above.
        if (service.stop != service.start && m_plan.pendingHidesStop) ShowButton(pane, service.stop, false);
    } else {
        ShowButton(pane, service.start, true);
    }
}

void CPaneView::SetRecordDelayPending(int slot, bool pending) {
    SetPending(kRecordPlace, slot, pending);
}
void CPaneView::SetAlertDelayPending(int slot, bool pending) {
    SetPending(kAlertPlace, slot, pending);
}
void CPaneView::SetMonitorDelayPending(int slot, bool pending) {
    SetPending(kMonitorPlace, slot, pending);
}
void CPaneView::SetSnapshotDelayPending(int slot, bool pending) {
    SetPending(kSnapPlace, slot, pending);
}

// At least two digits: 7 gives "07", 120 stays "120", and a negative value gives "00".
std::string CPaneView::DelayDigits(int seconds) {
    seconds = std::max(seconds, 0);
    return (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

// Only stores the text and asks for a repaint; paintEvent does the drawing. An unknown action or a
// slot that no pane shows is ignored.
void CPaneView::DrawDelayCountdown(int seconds, const std::string& action, int slot) {
    const int place = PlaceOfKey(action);
    const int pane = FirstPaneShowing(slot);
    if (place < 0 || pane < 0) return;
    const std::string text = DelayDigits(seconds);
    m_delayTexts[{pane, place}] = text;
    update(TextRect(m_plan.panes[static_cast<size_t>(pane)].countdown[place], text));
}

void CPaneView::DrawCycleCountdown(int period, int elapsed) {
    const std::string old = m_cycleText;
    m_cycleText = CycleCountdownText(period, elapsed);
    // An unchanged text costs no repaint. Otherwise the longer of the two texts sets the area:
    // when four characters become three, the old text is measured so that its last character is
    // erased as well.
    if (m_cycleText != old)
        update(TextRect(m_plan.cycleCountdown, old.size() > m_cycleText.size() ? old : m_cycleText));
}

// The point must match a planned position exactly. A delay text wins over the tour's if both stand
// there, and a point with no text gives an empty string.
std::string CPaneView::TextAt(QPoint point) const {
    for (const auto& [key, text] : m_delayTexts)
        if (m_plan.panes[static_cast<size_t>(key.first)].countdown[key.second] == point) return text;
    if (point == m_plan.cycleCountdown) return m_cycleText;
    return {};
}

// The font settings must stay equal to those in paintEvent. Callers repaint just this rectangle,
// so a narrower measure would leave parts of old digits on screen.
QRect CPaneView::TextRect(QPoint at, const std::string& text) const {
    QFont f = font();
    f.setPixelSize(kCountdownPixels);
    f.setStyleStrategy(QFont::NoAntialias);
    QFontMetrics fm(f);
    return QRect(at, QSize(fm.horizontalAdvance(QString::fromStdString(text)) + 1, fm.height()));
}

// Pane buttons are looked up first, then the frame's own ids; an id found nowhere does nothing.
void CPaneView::OnButton(int id) {
    if (auto it = m_paneButtonOf.find(id); it != m_paneButtonOf.end()) {
        OnPaneButton(it->second.first, it->second.second);
        return;
    }
    if (id == m_plan.systemMenuId) {
        OnSystemMenu();
    } else if (id == m_plan.tourStartId) {
        OnStartCycling();
    } else if (id == m_plan.tourStopId) {
        OnStopCycling();
    } else if (auto c = m_plan.frameCommands.find(id); c != m_plan.frameCommands.end()) {
        // The hub may replace this view while it handles the command: nothing may follow the send.
        Send(c->second.message, 0, c->second.lParam);
    }
}

void CPaneView::OnPaneButton(int pane, PaneButton button) {
    const int slot = m_paneSlots[static_cast<size_t>(pane)];
    if (!IsSlot(slot)) return;  // an empty pane commands nothing
    // Becomes null if the view is destroyed while Send runs, after which no member may be touched.
    QPointer<CPaneView> alive(this);
    // Record and alert swap before the command; monitoring only once the hub reports success.
    switch (button) {
        case kRecordStart:
            ShowButton(pane, kRecordStart, false);
            ShowButton(pane, kRecordStop, true);
            Send(UWM_START_RECORD, static_cast<uint64_t>(pane), slot);
            break;
        case kRecordStop:
            ShowButton(pane, kRecordStart, true);
            ShowButton(pane, kRecordStop, false);
            Send(UWM_STOP_RECORD, static_cast<uint64_t>(pane), slot);
            break;
        case kAlertStart:
            ShowButton(pane, kAlertStart, false);
            ShowButton(pane, kAlertStop, true);
            Send(UWM_START_ALERT, 0, slot);
            break;
        case kAlertStop:
            ShowButton(pane, kAlertStart, true);
            ShowButton(pane, kAlertStop, false);
            Send(UWM_STOP_ALERT, 0, slot);
            break;
        case kMonitorStart:
            // The order of the tests matters: `alive` tells something only after Send has
            // returned.
            if (Send(UWM_START_MONITOR, 1, slot) == kHubDone && alive) {
                ShowButton(pane, kMonitorStart, false);
                ShowButton(pane, kMonitorStop, true);
            }
            break;
        case kMonitorStop:
            if (Send(UWM_STOP_MONITOR, 0, slot) == kHubDone && alive) {
                ShowButton(pane, kMonitorStart, true);
                ShowButton(pane, kMonitorStop, false);
            }
            break;
        case kSnapshot:
            Send(UWM_SNAPSHOT, 0, slot);
            break;
        case kPaneButtonCount:
            return;
    }
    // Whatever the answer, the hub's state has the last word: a refused command never looks done.
    if (alive) RefreshButtons();
}

void CPaneView::OnMenuCommand(int id) {
    uint32_t message = 0;
    int64_t lParam = 0;
    const int current = m_hub.state ? m_hub.state->currentSlot : 0;
    // SystemMenuCommand fills in the message and its parameter; nothing is sent when it returns
    // false.
    if (SystemMenuCommand(id, BackgroundId(), current, message, lParam)) Send(message, 0, lParam);
}

void CPaneView::OnSystemMenu() {
    CSkinImageButton* button = Button(m_plan.systemMenuId);
    if (!button || !m_systemMenu->HasMenu()) return;
    // The menu opens slightly inside the button's top left corner: a button at (100, 40) on the
    // screen gives (103, 45).
    m_systemMenu->Popup(button->mapToGlobal(QPoint(0, 0)) + QPoint(3, 5));
}

// The arrows are disabled for as long as the tour runs.
void CPaneView::ShowTourButtons(bool cycling) {
    if (auto* b = Button(m_plan.tourStartId)) b->setVisible(!cycling);
    if (auto* b = Button(m_plan.tourStopId)) b->setVisible(cycling);
    for (int id : m_plan.arrowIds) EnableButton(Button(id), !cycling);
}

// With no available camera it returns before changing the flag or the buttons. No message is sent:
// the tour starts by writing to the hub's shared state, with the current time as its beginning.
void CPaneView::OnStartCycling() {
    if (!m_hub.state || m_hub.state->availableCameras <= 0) return;
    m_hub.state->cycling = 1;
    m_hub.state->cycleStart = NowSeconds();
    ShowTourButtons(true);
}

void CPaneView::OnStopCycling() {
    if (m_hub.state) m_hub.state->cycling = 0;
    ShowTourButtons(false);
    // Four blanks on black cover whatever number stood there.
    m_cycleText = "    ";
    // Measured with digits, because blanks can be narrower than the number they replace.
    update(TextRect(m_plan.cycleCountdown, "9999"));
}

// Gives an invalid QSize for a slot that no pane shows.
QSize CPaneView::PictureSize(int slot) const {
    const int pane = FirstPaneShowing(slot);
    return pane < 0 ? QSize() : m_plan.panes[static_cast<size_t>(pane)].rect.size();
}

void CPaneView::paintEvent(QPaintEvent* event) {
    CViewBase::paintEvent(event);
    QPainter p(this);
    // Countdowns: white digits on black, as the place they stand on is empty while they count.
    QFont f = p.font();
    f.setPixelSize(kCountdownPixels);
    f.setStyleStrategy(QFont::NoAntialias);  // a window's default font: crisp white digits
    p.setFont(f);
    const QFontMetrics fm(f);
    auto draw = [&](QPoint at, const std::string& text) {
        // Without text there is no black box either, so a place that has no countdown keeps the
        // view's background.
        if (text.empty()) return;
        const QString s = QString::fromStdString(text);
        p.fillRect(TextRect(at, text), Qt::black);
        p.setPen(Qt::white);
        // drawText takes the baseline, while the plan gives the top edge. With the top at 100 and
        // an ascent of 12 the baseline is 112, which puts the digits inside the rectangle from
        // TextRect.
        p.drawText(at.x(), at.y() + fm.ascent(), s);
    };
    for (const auto& [key, text] : m_delayTexts)
        draw(m_plan.panes[static_cast<size_t>(key.first)].countdown[key.second], text);
    draw(m_plan.cycleCountdown, m_cycleText);
}
