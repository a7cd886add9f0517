/*
 * Two constant tables drive the two menus: one pass over a table fills a menu, and a later lookup
 * by item id turns the chosen entry into a hub command or a view number. The ids are the only link
 * between these steps, so within a table each entry needs its own. No state is kept here between
 * calls.
 */
#include "ui/views/ViewMenus.h"

#include <QString>

#include "ui/hub/HubMessages.h"
#include "ui/toolkit/SkinMenu.h"

namespace {
// How an item's lParam is made.
enum class Param { None, Background, CurrentSlot, Fixed702 };

struct SystemItem {
    int id;  // 0: separator
    const char* text;
    uint32_t message;
    Param param;
};
// The texts begin with a blank, as the menu resource holds them.
constexpr SystemItem kSystemItems[] = {
    {32860, " General Setting", UWM_GENERAL_SETTING, Param::Background},
    {0, nullptr, 0, Param::None},
    {32873, " Camera Basic Setting", UWM_CAMERA_BASIC_SETTING, Param::CurrentSlot},
    {32870, " Camera Motion Detection Setting", UWM_MOTION_SETTING, Param::CurrentSlot},
    {32871, " Camera Alert Type Setting", UWM_ALERT_TYPE_SETTING, Param::CurrentSlot},
    {32872, " Camera Alert Fire Setting", UWM_ALERT_FIRE_SETTING, Param::CurrentSlot},
    {32869, " Camera Event Scheduler Setting", UWM_EVENT_SCHEDULER_SETTING, Param::CurrentSlot},
    {33180, " Camera Video Setting", UWM_CAMERA_VIDEO_SETTING, Param::CurrentSlot},
    {0, nullptr, 0, Param::None},
    {32875, " Remote Video Monitor Setting", UWM_REMOTE_MONITOR_SETTING, Param::Background},
    {33184, " Data Backup Setting", UWM_BACKUP_SETTING, Param::Fixed702},
    {0, nullptr, 0, Param::None},
    {33188, " Welcome Wizard", UWM_WELCOME_WIZARD, Param::Background},
    {0, nullptr, 0, Param::None},
    {32874, " Camera Manager", UWM_CAMERA_MANAGER, Param::Background},
    {33176, " File Manager", UWM_FILE_MANAGER, Param::Background},
    {33177, " Log Browser", UWM_LOG_BROWSER, Param::Background},
    {32922, " Help", UWM_SHOW_HELP, Param::Background},
    {0, nullptr, 0, Param::None},
    {32923, " Exit", UWM_EXIT_APP, Param::None},
};

struct ViewTypeItem {
    int id;
    const char* text;
    int viewNumber;
};
// Table order is menu order, not number order. The view numbers 1 to 15 each occur once, so
// leaving out one number drops exactly one entry.
constexpr ViewTypeItem kViewTypeItems[] = {
    {33190, " 1 Camera [Thin]", 15},       {33099, " 1 Camera [Standard]", 1},
    {33186, " 1 Camera [large] ", 14},     {33172, " 1 Camera [800 * 600]", 12},
    {33173, " 1 Camera [1024 * 768]", 13}, {33100, " 3 Camera [Vertical]", 2},
    {33101, " 3 Camera [Horizontal]", 3},  {33102, " 4 Camera [Vertical]", 4},
    {33103, " 4 Camera [Horizontal]", 5},  {33104, " 4 Camera [800 * 600]", 6},
    {33105, " 4 Camera [1024 * 768]", 9},  {33106, " 9 Camera [800 * 600]", 7},
    {33107, " 9 Camera [1024 * 768]", 10}, {33108, " 16 Camera [800 * 600]", 8},
    {33109, " 16 Camera [1024 *768]", 11},
};
}  // namespace

void FillSystemMenu(CSkinMenu& menu) {
    // Without this return, a repeated call would append every entry a second time.
    if (menu.HasMenu()) return;
    for (const SystemItem& item : kSystemItems) {
        if (item.id == 0)
            menu.AppendSeparator();
        else
            menu.AppendItem(item.id, QString::fromUtf8(item.text));
    }
    menu.SetBandTextMode(0);
}

// Finds the entry and fills both outputs; for an unknown id it returns false and leaves them
// untouched. Item 32870 with current slot 3 gives UWM_MOTION_SETTING and lParam 3, while 33184
// gives 702 whatever the background or slot.
bool SystemMenuCommand(int itemId, int backgroundId, int currentSlot, uint32_t& message, int64_t& lParam) {
    for (const SystemItem& item : kSystemItems) {
        // Separators carry id 0, so an item id of 0 is refused instead of matching one of them.
        if (item.id == 0 || item.id != itemId) continue;
        message = item.message;
        switch (item.param) {
            case Param::None:
                lParam = 0;
                break;
            case Param::Background:
                lParam = backgroundId;
                break;
            case Param::CurrentSlot:
                lParam = currentSlot;
                break;
            case Param::Fixed702:
                lParam = 702;
                break;
        }
        return true;
    }
    return false;
}

void FillViewTypeMenu(CSkinMenu& menu, int ownViewNumber) {
    if (menu.HasMenu()) return;
    // For view number 4 the menu gets the 14 entries other than 33102; a number not in the table,
    // such as 0, leaves all 15. The number counts only when the menu is first filled, because
    // later calls return above.
    for (const ViewTypeItem& item : kViewTypeItems)
        if (item.viewNumber != ownViewNumber) menu.AppendItem(item.id, QString::fromUtf8(item.text));
    menu.SetBandTextMode(1);
}

int ViewNumberOfViewTypeItem(int itemId) {
    for (const ViewTypeItem& item : kViewTypeItems)
        if (item.id == itemId) return item.viewNumber;
    // No entry has view number 0, so callers can take it as an unknown id.
    return 0;
}
