#pragma once
#include <QString>
#include <cstdint>
#include <functional>

class QSystemTrayIcon;
class QWidget;

// The tray icon of a program's main window: picture 166 (also the windows' icon) with its tip.
// Presses reach the window as the mouse messages its tray handler takes; only a left or right
// press brings the window back. UI thread.
constexpr int kTrayIconId = 166;
constexpr int64_t kTrayLeftPress = 0x201, kTrayLeftDoubleClick = 0x203, kTrayRightPress = 0x204,
                  kTrayMiddlePress = 0x207;

// Whether a tray mouse message is one that restores the window.
inline bool TrayPressRestores(int64_t mouseMessage) {
    return mouseMessage == kTrayLeftPress || mouseMessage == kTrayRightPress;
}

// The icon, owned by `owner` and not shown yet; null on a desktop without a tray. `notify` gets
// each press as its mouse message.
QSystemTrayIcon* MakeTrayIcon(QWidget* owner, const QString& tip, std::function<void(int64_t)> notify);
