#pragma once
#include <cstdint>

class CSkinMenu;

// The popup menus of the split and multi views, filled from one table each.

// The system menu (resource 153): settings, tools, help and exit, in the resource's order and texts.
void FillSystemMenu(CSkinMenu& menu);

// The message and lParam a system-menu item sends from a view with `backgroundId` while the hub's
// current slot is `currentSlot`; false for an id the menu does not hold.
bool SystemMenuCommand(int itemId, int backgroundId, int currentSlot, uint32_t& message, int64_t& lParam);

// The view-type menu (resource 840) without the entry of `ownViewNumber`. No control shows it.
void FillViewTypeMenu(CSkinMenu& menu, int ownViewNumber);

// The view number a view-type item selects; 0 for an id the menu does not hold.
int ViewNumberOfViewTypeItem(int itemId);
