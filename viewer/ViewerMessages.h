#pragma once
#include <cstdint>

namespace kelview {

// The viewer hub's private messages; lParam is the slot or camera unless said otherwise.
enum ViewerMessage : uint32_t {
    UWM_TRAY_NOTIFY = 0x867,
    UWM_SET_VIEW_MODE = 0x879,  // lParam view number, wParam 1 = silent screen check; -1 refused
    UWM_EXIT_APP = 0x87a,       // lParam view number to remember; -1 declined
    UWM_MINIMIZE = 0x87b,
    UWM_SHOW_HELP = 0x87c,
    UWM_START_RECORD = 0x88a,
    UWM_STOP_RECORD = 0x88b,
    UWM_START_ALERT = 0x88c,  // carried by hidden buttons; not handled
    UWM_STOP_ALERT = 0x88d,
    UWM_START_MONITOR = 0x88e,
    UWM_STOP_MONITOR = 0x88f,
    UWM_SNAPSHOT = 0x890,  // -1 when refused
    UWM_NEXT_CAMERA = 0x894,
    UWM_PREV_CAMERA = 0x895,
    UWM_FETCH_TICK = 0x89c,
    UWM_VIEWER_SETTINGS = 0x8ac,
    UWM_CONNECT = 0x8ad,
    UWM_DISCONNECT = 0x8ae,
    UWM_VIEWER_FILE_MANAGER = 0x8af,
    UWM_VIEWER_SELECT_VIEW = 0x8b1,
};

constexpr int IDT_FETCH = 1010;
constexpr int kSlots = 16;

}  // namespace kelview
