/*
 * Shows one camera at a time in one of three window layouts, with buttons built from a table, a
 * system menu and a picture frame of selectable size. Presses and menu picks arrive as ids and
 * mostly leave as hub messages; RefreshButtons then reads the hub's shared state to lock, enable
 * or hide buttons. Cycling is different: this view writes it straight into that state. Delay and
 * cycle countdowns come in through the two Draw methods. Construction has an order: the buttons
 * come first, because tooltips, tab setup and refresh look them up by id.
 */
#include "ui/views/GUITabST.h"

#include <QPainter>

#include "core/SysDataStore.h"
#include "platform/app/Clock.h"
#include "platform/app/StringTable.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinHoverHandButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinMenu.h"
#include "ui/toolkit/ViewToolTip.h"
#include "ui/views/ViewMenus.h"

namespace {
// Chooses the class CreateButtons makes. It also decides which lookup finds the button later:
// Hover() for kHover, Image() for kImage.
enum Kind { kImage, kHover };
struct Box {
    int x, y, w, h;  // w == 0: not placed in this layout
};
// One button with its place in each of the three layouts. Moving a row to another kind makes the
// lookups of the old kind return null, and their callers then skip the button without a message.
struct ButtonRow {
    int id;
    Kind kind;
    int pictures[4];      // normal, pressed, hover, disabled (0: none)
    // A first entry of 0 means the mini layout uses the normal pictures. There is no mini version
    // of the disabled picture.
    int miniPictures[3];  // in "stmini" when given
    Box st, longl, mini;
};
constexpr Box kNone{0, 0, 0, 0};

// Buttons of the three single layouts.
constexpr ButtonRow kButtons[] = {
    {1073, kImage, {199, 198, 200, 0}, {}, {10, 389, 55, 48}, {20, 517, 55, 48}, {10, 389, 55, 48}},
    {1077, kImage, {184, 183, 185, 0}, {}, {145, -5, 74, 26}, {255, 2, 74, 26}, {45, -5, 74, 26}},
    {1075, kImage, {187, 186, 188, 0}, {}, {219, -5, 75, 26}, {329, 2, 75, 26}, {119, -5, 75, 26}},
    {1078, kImage, {190, 189, 191, 0}, {}, {294, -5, 75, 26}, {404, 2, 75, 26}, {194, -5, 75, 26}},
    {1074, kImage, {193, 192, 194, 0}, {}, {369, -5, 77, 26}, {479, 2, 77, 26}, {269, -5, 77, 26}},
    {1141, kImage, {225, 224, 238, 0}, {}, {180, 357, 45, 25}, {300, 488, 45, 25}, {80, 357, 45, 25}},
    {1140, kImage, {227, 228, 236, 0}, {}, {250, 357, 70, 25}, {370, 488, 70, 25}, {170, 357, 70, 25}},
    {1142, kImage, {700, 699, 701, 699}, {}, {340, 357, 75, 25}, {460, 488, 75, 25}, {280, 357, 75, 25}},
    {1076, kImage, {196, 197, 195, 195}, {}, {514, 407, 21, 21}, {690, 530, 21, 21}, {355, 397, 25, 22}},
    {1098, kImage, {963, 964, 962, 962}, {}, {537, 407, 21, 21}, {713, 530, 21, 21}, kNone},
    {1097, kImage, {966, 967, 965, 965}, {}, {562, 407, 21, 21}, {738, 530, 21, 21}, kNone},
    {1010,
     kHover,
     {202, 201, 203, 0},
     {1043, 1042, 1044},
     {80, 408, 30, 20},
     {82, 530, 30, 20},
     {85, 407, 35, 25}},
    {1091, kHover, {981, 980, 982, 0}, {}, {110, 408, 30, 20}, {112, 530, 30, 20}, kNone},
    {1092, kHover, {984, 983, 985, 0}, {}, {140, 408, 30, 20}, {142, 530, 30, 20}, kNone},
    {1016,
     kHover,
     {205, 204, 223, 0},
     {1046, 1045, 1047},
     {170, 408, 30, 20},
     {172, 530, 30, 20},
     {122, 407, 32, 24}},
    {1012,
     kHover,
     {213, 212, 214, 0},
     {1049, 1048, 1050},
     {225, 408, 30, 20},
     {227, 530, 30, 20},
     {175, 407, 33, 25}},
    {1093, kHover, {969, 968, 970, 0}, {}, {255, 408, 30, 20}, {257, 530, 30, 20}, kNone},
    {1094, kHover, {972, 971, 973, 0}, {}, {285, 408, 30, 20}, {287, 530, 30, 20}, kNone},
    {1014,
     kHover,
     {216, 215, 217, 0},
     {1052, 1051, 1053},
     {315, 408, 30, 20},
     {317, 530, 30, 20},
     {210, 407, 35, 25}},
    {1013,
     kHover,
     {207, 206, 208, 0},
     {207, 1054, 1056},
     {370, 408, 30, 20},
     {372, 530, 30, 20},
     {265, 407, 32, 25}},
    {1095, kHover, {975, 974, 976, 0}, {}, {400, 408, 30, 20}, {402, 530, 30, 20}, kNone},
    {1096, kHover, {978, 977, 979, 0}, {}, {430, 408, 30, 20}, {432, 530, 30, 20}, kNone},
    {1015,
     kHover,
     {209, 211, 234, 0},
     {1058, 1057, 1059},
     {460, 408, 30, 20},
     {462, 530, 30, 20},
     {299, 407, 36, 25}},
    {1099, kHover, {986, 987, 987, 0}, {}, {425, 360, 35, 20}, {600, 490, 35, 20}, kNone},
    {1100, kHover, {988, 989, 989, 0}, {}, {460, 360, 35, 20}, {635, 490, 35, 20}, kNone},
    {1102, kHover, {990, 991, 991, 0}, {}, {495, 360, 35, 20}, {670, 490, 35, 20}, kNone},
    {1802, kImage, {708, 709, 709, 877}, {}, {555, 362, 20, 16}, {770, 493, 20, 16}, {360, 362, 20, 16}},
    {1803, kImage, {710, 711, 711, 878}, {}, {15, 362, 20, 16}, {15, 493, 20, 16}, {15, 362, 20, 16}},
    {1804, kImage, {706, 706, 706, 876}, {}, {50, 362, 20, 20}, {50, 493, 20, 20}, {50, 362, 20, 20}},
    {1805, kImage, {707, 707, 707, 876}, {}, {50, 362, 20, 20}, {50, 493, 20, 20}, {50, 362, 20, 20}},
    {2190,
     kImage,
     {994, 994, 994, 0},
     {1063, 1063, 1063},
     {80, 408, 120, 20},
     {82, 530, 120, 20},
     {85, 407, 69, 24}},
    {2189,
     kImage,
     {995, 995, 995, 0},
     {1065, 1065, 1065},
     {225, 408, 120, 20},
     {227, 530, 120, 20},
     {175, 407, 70, 25}},
    {2191,
     kImage,
     {996, 996, 996, 0},
     {1062, 1062, 1062},
     {370, 408, 120, 20},
     {372, 530, 120, 20},
     {265, 407, 70, 25}},
    {2192,
     kImage,
     {997, 997, 997, 0},
     {1064, 1064, 1064},
     {514, 407, 72, 20},
     {690, 530, 72, 20},
     {355, 397, 25, 22}},
};

// Applied by id after the buttons exist. The camera tab 1140 and the four countdown indicators
// have no text here.
constexpr std::pair<int, const char*> kToolTips[] = {
    {1073, "System Menu"},
    {1074, "Exit"},
    {1075, "Minimize"},
    {1078, "View Mode"},
    {1077, "Help"},
    {1076, "Snap Shot"},
    {1010, "Start to record the video of the current camera"},
    {1012, "Start the alert service of the current camera"},
    {1013, "Start the remote monitoring for the current camera"},
    {1016, "Stop recording the video of the current camera"},
    {1014, "Stop the alert service of the current camera"},
    {1015, "Stop the remote video monitoring for the current camera"},
    {1802, "View the next camera"},
    {1803, "View the previous camera"},
    {1804, "Start cycling"},
    {1805, "Stop cycling"},
    {1141, "Log Browser"},
    {1142, "File Manager"},
    {1099, "Long Size Screen"},
    {1100, "Middle Size Screen"},
    {1102, "Standard Size Screen"},
    {1091, "After 10 seconds,start to record the video of the current camera "},
    {1092, "After 20 seconds,start to record the video of the current camera "},
    {1093, "After 10 seconds,start the alert service of the current camera "},
    {1094, "After 20 seconds,start the alert service of the current camera "},
    {1095, "After 10 seconds,start the remote video monitoring of the current camera "},
    {1096, "After 20 seconds,start the remote video monitoring of the current camera "},
    {1097, "Snap shot after 10 seconds"},
    {1098, "Snap shot after 5 seconds"},
};

// Frame statics by layout: long, middle, standard.
struct FrameRow {
    // The key under which PlaceFrames stores the rectangle and SelectFrame chooses it.
    int id;
    Box st, longl, mini;
};
// The mini layout has room for one frame, 1017, so the other two have no box there.
constexpr FrameRow kFrames[] = {
    {1009, {20, 44, 551, 310}, {25, 51, 751, 439}, kNone},
    {1011, {55, 44, 485, 310}, {77, 51, 650, 439}, kNone},
    {1017, {113, 44, 362, 310}, {130, 51, 542, 439}, {14, 44, 371, 310}},
};

constexpr int kStartRecord = 1010, kStopRecord = 1016, kStartAlert = 1012, kStopAlert = 1014;
constexpr int kStartMonitor = 1013, kStopMonitor = 1015, kSnapshot = 1076;
constexpr int kRecordCountdown = 2190, kAlertCountdown = 2189, kMonitorCountdown = 2191,
              kSnapCountdown = 2192;
}  // namespace

// ShowCameraTab and the cycling calls need the buttons of CreateButtons; RefreshButtons comes
// after them and brings the service buttons in line with the hub's state.
CGUITabST::CGUITabST(const HubLink& hub, const LayoutRow& layout, QWidget* parent)
    : CViewBase(hub, layout, parent) {
    SetControlId(this, 782);
    setWindowTitle(QString::fromStdString(LoadStringResource(IDS_PRODUCT_TITLE)));
    CreateButtons();
    BuildSystemMenu();
    PlaceFrames();
    m_toolTip = new CViewToolTip(this);
    for (const auto& [id, text] : kToolTips) m_toolTip->AddToolForItem(id, this, QString::fromUtf8(text));
    ShowCameraTab();
    // Opening the view while cycling is on goes through OnStartCycling, so with cameras available
    // the current period starts again from now.
    if (m_hub.state && m_hub.state->cycling)
        OnStartCycling();
    else
        OnStopCycling();
    RefreshButtons();
    // The mini layout has no buttons for the frame size, so the frame is set directly. In the
    // others SelectFrame also locks the button of the chosen size.
    if (IsMini())
        m_nCurrentFrame = kFrameStandard;
    else
        SelectFrame(m_nCurrentFrame);
}

int CGUITabST::ExitViewNumber() const {
    return IsLong() ? 14 : IsMini() ? 15 : 0;
}

// Null for an unknown id and for a button of the other kind, so callers test the result before
// use.
CSkinHoverButton* CGUITabST::Hover(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : dynamic_cast<CSkinHoverButton*>(it->second);
}

CSkinImageButton* CGUITabST::Image(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : dynamic_cast<CSkinImageButton*>(it->second);
}

void CGUITabST::CreateButtons() {
    for (const ButtonRow& row : kButtons) {
        // One box is picked per row; neither mini nor long means the standard layout.
        const Box& box = IsMini() ? row.mini : IsLong() ? row.longl : row.st;
        // The whole picture set switches on the first mini entry, so a row with mini pictures must
        // give all three.
        const bool mini = IsMini() && row.miniPictures[0] != 0;
        const int normal = mini ? row.miniPictures[0] : row.pictures[0];
        const int pressed = mini ? row.miniPictures[1] : row.pictures[1];
        const int hover = mini ? row.miniPictures[2] : row.pictures[2];
        CSkinButtonBase* button = nullptr;
        if (row.kind == kHover) {
            auto* b = new CSkinHoverHandButton(row.id, this);
            b->SetImages(normal, pressed, hover);
            button = b;
        } else {
            auto* b = new CSkinImageHandButton(row.id, this);
            // The disabled picture is taken from the normal set in each layout, because
            // miniPictures has no fourth entry.
            if (row.pictures[3])
                b->SetImagesWithDisabled(normal, pressed, hover, row.pictures[3]);
            else
                b->SetImages(normal, pressed, hover);
            button = b;
        }
        // A button without a box is still made and entered in the map, so code that looks it up by
        // id works in each layout. It gets no geometry, which SetPending has to allow for.
        if (box.w > 0) {
            button->setGeometry(box.x, box.y, box.w, box.h);
        } else {
            button->hide();  // not used in this layout
        }
        m_buttons[row.id] = button;
        // One handler serves all the buttons; the id in the signal tells them apart. The view is
        // the buttons' parent and deletes them, so the map holds plain pointers.
        connect(button, &CSkinButtonBase::Command, this, [this](int id) { OnButton(id); });
    }
    // Countdown indicators start hidden. The camera tab is the tab shown: it takes no click but
    // keeps its picture (it has no disabled one).
    for (int id : {kRecordCountdown, kAlertCountdown, kMonitorCountdown, kSnapCountdown})
        m_buttons[id]->hide();
    if (auto* tab = Image(1140)) tab->setEnabled(false);
}

// The menu is built once and reused for each popup; its picks go to OnMenuCommand, apart from the
// button ids.
void CGUITabST::BuildSystemMenu() {
    m_systemMenu = new CSkinMenu(this);
    m_systemMenu->SetBandTextMode(0);
    FillSystemMenu(*m_systemMenu);
    connect(m_systemMenu, &CSkinMenu::Command, this, [this](int id) { OnMenuCommand(id); });
}

// Stores the frames this layout has. A frame id missing from m_frames draws no picture and gives
// an empty PictureSize.
void CGUITabST::PlaceFrames() {
    for (const FrameRow& row : kFrames) {
        const Box& box = IsMini() ? row.mini : IsLong() ? row.longl : row.st;
        if (box.w > 0) m_frames[row.id] = QRect(box.x, box.y, box.w, box.h);
    }
}

// A single-camera view, so the list holds just the current slot.
std::vector<int> CGUITabST::PaneSlots() const {
    return {Slot()};
}

// Translates a control id into a hub message or a local action. Cases that start or stop a service
// end in break and reach the refresh at the bottom; the others return, since they do not change a
// running service here.
void CGUITabST::OnButton(int id) {
    const int slot = Slot();
    switch (id) {
        case 1074:
            Send(UWM_EXIT_APP, 0, ExitViewNumber());
            return;
        case 1075:
            Send(UWM_MINIMIZE, 0, 0);
            return;
        case 1077:
            Send(UWM_SHOW_HELP, 0, 702);
            return;
        case 1078:
            Send(UWM_SELECT_VIEW, 0, 0);
            return;
        case 1141:
            Send(UWM_LOG_BROWSER, 0, BackgroundId());
            return;
        case 1142:
            Send(UWM_FILE_MANAGER, 0, BackgroundId());
            return;
        case kSnapshot:
            OnSnapshot();
            return;
        case kStartRecord:
            Send(UWM_START_RECORD, 0, slot);
            break;
        case kStopRecord:
            // Without a current camera nothing is sent, and m_lastAction keeps its value.
            if (slot == -1) return;
            // ShowCameraTab looks for this word and then resets the start-record button.
            m_lastAction = "capstop";
            Send(UWM_STOP_RECORD, 0, slot);
            break;
        case kStartAlert:
            Send(UWM_START_ALERT, 0, slot);
            break;
        case kStopAlert:
            Send(UWM_STOP_ALERT, 0, slot);
            break;
        case kStartMonitor:
            Send(UWM_START_MONITOR, 1, slot);
            break;
        case kStopMonitor:
            Send(UWM_STOP_MONITOR, 0, slot);
            break;
        case 1091:
            Send(UWM_DELAY_RECORD_10S, 0, slot);
            return;
        case 1092:
            Send(UWM_DELAY_RECORD_20S, 0, slot);
            return;
        case 1093:
            Send(UWM_DELAY_ALERT_10S, 0, slot);
            return;
        case 1094:
            Send(UWM_DELAY_ALERT_20S, 0, slot);
            return;
        case 1095:
            Send(UWM_DELAY_MONITOR_10S, 0, slot);
            return;
        case 1096:
            Send(UWM_DELAY_MONITOR_20S, 0, slot);
            return;
        case 1098:
            Send(UWM_DELAY_SNAPSHOT_5S, 0, slot);
            return;
        case 1097:
            Send(UWM_DELAY_SNAPSHOT_10S, 0, slot);
            return;
        case 1802:
            Send(UWM_NEXT_CAMERA, 0, 0);
            return;
        case 1803:
            Send(UWM_PREV_CAMERA, 0, 0);
            return;
        // Cycling is switched here and not by a message: both calls write the hub's state
        // themselves.
        case 1804:
            OnStartCycling();
            return;
        case 1805:
            OnStopCycling();
            return;
        case 1099:
            SelectFrame(kFrameLong);
            return;
        case 1100:
            SelectFrame(kFrameMiddle);
            return;
        case 1102:
            SelectFrame(kFrameStandard);
            return;
        case 1073:
            // The menu opens at a point inside the button, 25 right and 35 down from its corner,
            // turned into screen coordinates.
            if (auto it = m_buttons.find(1073); it != m_buttons.end())
                m_systemMenu->Popup(it->second->mapToGlobal(QPoint(25, 35)));
            return;
        default:
            return;
    }
    RefreshButtons();  // after every service command: the hub's state says what happened
}

// Sends the message that belongs to a menu item. Settings of one camera carry the slot, the others
// a window number or background id. Unknown ids are ignored, and the buttons are not refreshed
// here.
void CGUITabST::OnMenuCommand(int id) {
    const int slot = Slot();
    switch (id) {
        case 32860:
            Send(UWM_GENERAL_SETTING, 0, BackgroundId());
            break;
        case 32873:
            Send(UWM_CAMERA_BASIC_SETTING, 0, slot);
            break;
        case 32870:
            Send(UWM_MOTION_SETTING, 0, slot);
            break;
        case 32871:
            Send(UWM_ALERT_TYPE_SETTING, 0, slot);
            break;
        case 32872:
            Send(UWM_ALERT_FIRE_SETTING, 0, slot);
            break;
        case 32869:
            Send(UWM_EVENT_SCHEDULER_SETTING, 0, slot);
            break;
        case 33180:
            Send(UWM_CAMERA_VIDEO_SETTING, 0, slot);
            break;
        case 32875:
            Send(UWM_REMOTE_MONITOR_SETTING, 0, 702);
            break;
        case 33184:
            Send(UWM_BACKUP_SETTING, 0, 702);
            break;
        case 33188:
            Send(UWM_WELCOME_WIZARD, 0, BackgroundId());
            break;
        case 32874:
            Send(UWM_CAMERA_MANAGER, 0, 702);
            break;
        case 33176:
            Send(UWM_FILE_MANAGER, 0, BackgroundId());
            break;
        case 33177:
            Send(UWM_LOG_BROWSER, 0, BackgroundId());
            break;
        case 32922:
            Send(UWM_SHOW_HELP, 0, 702);
            break;
        case 32923:
            Send(UWM_EXIT_APP, 0, 0);
            break;
        default:
            break;
    }
}

// Sends the snapshot first and then logs the outcome from the returned value, where -1 means
// failure. The log line is written even when no camera name can be found; the name part is then
// blank.
void CGUITabST::OnSnapshot() {
    const int slot = Slot();
    const int64_t result = Send(UWM_SNAPSHOT, 0, slot);
    std::string name;
    // The empty-slot test comes before slotCamera is indexed, and the camera index is checked
    // against the list before it is used.
    if (m_hub.state && m_hub.store && !m_hub.state->IsEmptySlot(slot)) {
        const auto& cams = m_hub.store->m_sysData.m_cameras;
        const int c = m_hub.state->slotCamera[slot];
        if (c >= 0 && c < static_cast<int>(cams.size())) name = cams[static_cast<size_t>(c)].m_strName;
    }
    if (m_hub.addLog)
        m_hub.addLog("Take the snapshot for the camera - " + name +
                     (result == -1 ? " failed." : " successfully."));
}

// Brings locks, snapshot buttons and countdowns in line with the hub's state for the current slot.
// It reads everything anew, so it can be called at any time after construction; without a hub
// state it changes nothing.
void CGUITabST::RefreshButtons() {
    if (!m_hub.state) return;
    const HubSlotState& st = *m_hub.state;
    const int slot = st.currentSlot;
    // Ids that are not hover buttons are passed over.
    auto lock = [this](std::initializer_list<int> ids, bool locked) {
        for (int id : ids)
            if (auto* b = Hover(id)) locked ? b->LockPressed() : b->Unlock();
    };
    // Picture and enabled flag are changed together, so a button that takes no click also looks
    // that way.
    auto enableShot = [this](int id, bool on) {
        if (auto* b = Image(id)) {
            on ? b->ShowEnabled() : b->ShowDisabled();
            b->setEnabled(on);
        }
    };
    const bool mini = IsMini();
    // With no camera in the slot the service buttons are locked and the snapshots disabled. The
    // early return also keeps the per-slot arrays below from being indexed with an empty slot.
    if (st.IsEmptySlot(slot)) {
        if (mini)
            lock({kStartRecord, kStopRecord, kStartAlert, kStopAlert, kStartMonitor, kStopMonitor}, true);
        else
            lock({kStartRecord, kStopRecord, kStartAlert, kStopAlert, kStartMonitor, kStopMonitor, 1091, 1092,
                  1093, 1094, 1095, 1096},
                 true);
        enableShot(kSnapshot, false);
        if (!mini) {
            enableShot(1098, false);
            enableShot(1097, false);
        }
        return;
    }
    enableShot(kSnapshot, true);
    if (!mini) {
        enableShot(1098, true);
        enableShot(1097, true);
    }
    // While a service runs, its stop button is free and its start and delay buttons are locked;
    // when it is idle, the reverse holds. The mini layout does not show the delay buttons, so they
    // are left out.
    auto pair = [&](int start, int stop, int delay10, int delay20, bool running) {
        lock({stop}, !running);
        lock({start}, running);
        if (!mini) lock({delay10, delay20}, running);
    };
    pair(kStartAlert, kStopAlert, 1093, 1094, st.slotAlertOn[slot] == 1);
    // When remote monitoring is not enabled, start and stop are both locked, whatever the slot's
    // state says.
    if (!RemoteMonitorEnabled())
        lock({kStartMonitor, kStopMonitor, 1095, 1096}, true);
    else
        pair(kStartMonitor, kStopMonitor, 1095, 1096, st.slotMonitoring[slot] == 1);
    pair(kStartRecord, kStopRecord, 1091, 1092, st.slotRecording[slot] == 1);
    // Locks and delays are separate: the lines above set how a button looks, these four decide
    // whether it or its countdown is visible.
    SetAlertDelayPending(slot, st.delayPending[HubSlotState::kDelayAlert][slot] == 1);
    SetRecordDelayPending(slot, st.delayPending[HubSlotState::kDelayRecord][slot] == 1);
    SetMonitorDelayPending(slot, st.delayPending[HubSlotState::kDelayMonitor][slot] == 1);
    SetSnapshotDelayPending(slot, st.delayPending[HubSlotState::kDelaySnapshot][slot] == 1);
}

// Swaps a countdown indicator with the buttons it covers: a pending delay shows the indicator and
// hides the buttons, and its end does the opposite. Buttons without a place in this layout must
// stay hidden.
void CGUITabST::SetPending(int countdownId, std::initializer_list<int> hidden, bool pending) {
    if (auto it = m_buttons.find(countdownId); it != m_buttons.end()) it->second->setVisible(pending);
    for (int id : hidden) {
        auto it = m_buttons.find(id);
        if (it == m_buttons.end()) continue;
        // A child widget that was given no geometry still has Qt's default size of 100 x 30, so
        // the width does not reveal an unplaced button. The id range names those the mini layout
        // leaves out.
        const bool placed = it->second->geometry().width() > 0 && !(IsMini() && id >= 1091 && id <= 1098);
        it->second->setVisible(!pending && placed);
    }
}

// The slot is not used in these four methods, as there is one set of buttons; the caller must pass
// the value of the shown camera.
void CGUITabST::SetRecordDelayPending(int, bool pending) {
    SetPending(kRecordCountdown, {1091, 1092, kStartRecord, kStopRecord}, pending);
}
void CGUITabST::SetAlertDelayPending(int, bool pending) {
    SetPending(kAlertCountdown, {1093, 1094, kStartAlert, kStopAlert}, pending);
}
void CGUITabST::SetMonitorDelayPending(int, bool pending) {
    SetPending(kMonitorCountdown, {1095, 1096, kStartMonitor, kStopMonitor}, pending);
}
// The indicator covers three buttons here, since a snapshot has no stop button.
void CGUITabST::SetSnapshotDelayPending(int, bool pending) {
    SetPending(kSnapCountdown, {1098, 1097, kSnapshot}, pending);
    update();  // no sleep: the strip is repainted by the next paint
}

// Writes the remaining seconds on the indicator of one service. It does not make the indicator
// visible; that is left to SetPending. An action word not in the table does nothing.
void CGUITabST::DrawDelayCountdown(int seconds, const std::string& action, int slot) {
    // Only the shown camera's count: another camera's delay must not read as this one's.
    if (slot != Slot()) return;
    struct Indicator {
        const char* key;
        int id;
        QRgb background;
        // Left edge of the digits. The mini indicators are narrower, 69 or 70 pixels against 120
        // for the services and 25 against 72 for the snapshot, so the digits start further left.
        int x, miniX;
    };
    // The keys are compared with the caller's action word letter by letter, so both sides must use
    // the same four words.
    static constexpr Indicator kIndicators[] = {
        {"record", kRecordCountdown, qRgb(0x0C, 0x83, 0xD3), 50, 30},
        {"monitor", kMonitorCountdown, qRgb(0x09, 0x70, 0x32), 50, 30},
        {"alert", kAlertCountdown, qRgb(0xD3, 0x0C, 0x52), 50, 30},
        {"snap", kSnapCountdown, qRgb(0x9B, 0x33, 0x0A), 30, 10},
    };
    for (const Indicator& ind : kIndicators) {
        if (action != ind.key) continue;
        CSkinButtonBase* b = m_buttons[ind.id];
        if (!b) return;
        b->SetTextSpot(QPoint(IsMini() ? ind.miniX : ind.x, 3), QColor(ind.background));
        b->setText(QString::fromStdString(DelayCountdownText(seconds)));
        QFont f = b->font();
        f.setStyleStrategy(QFont::NoAntialias);  // a window's default font: crisp white digits
        b->setFont(f);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, Qt::white);
        b->setPalette(pal);
        return;
    }
}

// Stores the new text and repaints just the strip it covers. When a shorter text follows a longer
// one, the old text sets the width, or its last digits would stay on the screen.
void CGUITabST::DrawCycleCountdown(int period, int elapsed) {
    const std::string old = m_cycleText;
    m_cycleText = CycleCountdownText(period, elapsed);
    // The text is drawn from its top-left corner down: repaint the whole of the old and the new.
    update(CycleCountdownRect(old.size() > m_cycleText.size() ? old : m_cycleText));
}

// Measured with the font paintEvent uses, so the repaint covers what is drawn; the extra pixel
// leaves a little room at the right.
QRect CGUITabST::CycleCountdownRect(const std::string& text) const {
    const QFontMetrics fm(CycleCountdownFont());
    return QRect(CycleCountdownPoint(),
                 QSize(fm.horizontalAdvance(QString::fromStdString(text)) + 1, fm.height()));
}

// Shared by measuring and painting. A size set in one place only would leave parts of the text
// unpainted.
QFont CGUITabST::CycleCountdownFont() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setStyleStrategy(QFont::NoAntialias);  // a window's default font: crisp white digits
    return f;
}

// The mini layout uses the point of the standard one.
QPoint CGUITabST::CycleCountdownPoint() const {
    return IsLong() ? QPoint(40, 35) : QPoint(18, 26);
}

// Switches cycling on in the hub's state and starts its clock now. Without a state or an available
// camera it returns before touching the state or the buttons.
void CGUITabST::OnStartCycling() {
    if (!m_hub.state || m_hub.state->availableCameras <= 0) return;
    m_hub.state->cycling = 1;
    m_hub.state->cycleStart = NowSeconds();
    // Start and stop lie on the same spot in each layout, so one is hidden as the other appears.
    m_buttons[1804]->hide();
    m_buttons[1805]->show();
    // The arrows are off while cycling runs, so the camera cannot be changed by hand with them.
    for (int id : {1802, 1803})
        if (auto* b = Image(id)) {
            b->ShowDisabled();
            b->setEnabled(false);
        }
}

// Also works without a hub state: the buttons then still go back to their resting look. The
// constructor uses it that way to set up a view that is not cycling.
void CGUITabST::OnStopCycling() {
    if (m_hub.state) m_hub.state->cycling = 0;
    m_buttons[1804]->show();
    m_buttons[1805]->hide();
    // Blanks rather than an empty text: paintEvent still draws the black strip, just without
    // digits.
    m_cycleText = "    ";
    update();
    for (int id : {1802, 1803})
        if (auto* b = Image(id)) {
            b->ShowEnabled();
            b->setEnabled(true);
        }
}

// Sets the cycling buttons and arrows from the hub's state without writing cycling or its start
// time, unlike the two methods above.
void CGUITabST::ShowCameraTab() {
    const bool cycling = m_hub.state && m_hub.state->cycling;
    m_buttons[1804]->setVisible(!cycling);
    m_buttons[1805]->setVisible(cycling);
    for (int id : {1802, 1803})
        if (auto* b = Image(id)) {
            cycling ? b->ShowDisabled() : b->ShowEnabled();
            b->setEnabled(!cycling);
        }
    m_tabKey = "captab";
    if (m_lastAction == "capstop")
        if (auto* b = Hover(kStartRecord)) b->ResetState();
}

// Makes one frame the current one and locks its button while freeing the other two. paintEvent and
// PictureSize read m_nCurrentFrame, so both follow the change.
void CGUITabST::SelectFrame(int frameId) {
    m_nCurrentFrame = frameId;
    const std::pair<int, int> buttons[] = {{kFrameLong, 1099}, {kFrameMiddle, 1100}, {kFrameStandard, 1102}};
    for (const auto& [frame, button] : buttons)
        if (auto* b = Hover(button)) frame == frameId ? b->LockPressed() : b->Unlock();
    // The standard and middle frames are smaller: repaint so the larger picture does not linger.
    if (frameId != kFrameLong && parentWidget()) parentWidget()->update();
    update();
}

// Gives the size at which the slot's picture is drawn: 542 x 439 for frame 1017 in the long
// layout. Another slot, or a frame this layout lacks, gives an empty size.
QSize CGUITabST::PictureSize(int slot) const {
    auto frame = m_frames.find(m_nCurrentFrame);
    return slot == Slot() && frame != m_frames.end() ? frame->second.size() : QSize();
}

// Paints in layers: the base first, then the picture, then the cycle countdown, so each later part
// lies on top.
void CGUITabST::paintEvent(QPaintEvent* event) {
    CViewBase::paintEvent(event);
    QPainter p(this);
    auto frame = m_frames.find(m_nCurrentFrame);
    if (frame != m_frames.end()) {
        QImage picture = PictureOfSlot(Slot());
        // drawImage scales the picture to the frame's rectangle. With no picture the frame is
        // filled black, so an old image does not remain.
        if (!picture.isNull())
            p.drawImage(frame->second, picture);
        else
            p.fillRect(frame->second, Qt::black);
    }
    if (!m_cycleText.empty()) {
        const QFont f = CycleCountdownFont();
        p.setFont(f);
        QFontMetrics fm(f);
        QString text = QString::fromStdString(m_cycleText);
        QPoint at = CycleCountdownPoint();
        // The black box is as wide as the text, so the digits stay readable over the skin.
        p.fillRect(QRect(at, QSize(fm.horizontalAdvance(text), fm.height())), Qt::black);
        p.setPen(Qt::white);
        // drawText takes the baseline, not the top, so the ascent is added to keep the text inside
        // the box that starts at `at`.
        p.drawText(at.x(), at.y() + fm.ascent(), text);
    }
}
