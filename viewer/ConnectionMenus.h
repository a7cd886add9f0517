#pragma once
class CSkinMenu;
class QWidget;

namespace kelview {

// The views' two popup menus, owned by `owner`: the one shown while disconnected (Connect,
// Setting, File Manager, Help, Exit) and the one shown while connected (Disconnect first).
struct ConnectionMenus {
    CSkinMenu* disconnected = nullptr;
    CSkinMenu* connected = nullptr;
};
ConnectionMenus BuildConnectionMenus(QWidget* owner);

}  // namespace kelview
