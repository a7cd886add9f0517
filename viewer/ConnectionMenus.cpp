/*
 * Builds the two popup menus with separate ids for entries of the same text: Setting is 33196
 * while disconnected and 33211 while connected.
 */
#include "viewer/ConnectionMenus.h"

#include <utility>

#include "ui/toolkit/SkinMenu.h"

namespace kelview {

ConnectionMenus BuildConnectionMenus(QWidget* owner) {
    ConnectionMenus menus;
    menus.disconnected = new CSkinMenu(owner);
    // Only the first entry names std::pair: the list's element type is deduced from it, and the
    // bare braces after it convert to that type.
    for (auto [id, text] : {std::pair{33199, " Connect"},
                            {33196, " Setting"},
                            {33215, " File Manager"},
                            {33190, " Help"},
                            {33192, " Exit"}})
        menus.disconnected->AppendItem(id, text);
    menus.connected = new CSkinMenu(owner);
    for (auto [id, text] : {std::pair{33210, " Disconnect"},
                            {33211, " Setting"},
                            {33217, " File Manager"},
                            {33212, " Help"},
                            {33213, " Exit"}})
        menus.connected->AppendItem(id, text);
    return menus;
}

}  // namespace kelview
