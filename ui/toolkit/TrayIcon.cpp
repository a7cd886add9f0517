/*
 * Builds the tray icon and translates Qt's activation reasons into the mouse message numbers the
 * window's handler takes.
 */
#include "ui/toolkit/TrayIcon.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include "ui/toolkit/ResourceRegistry.h"

namespace {
int64_t MouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return kTrayLeftPress;
        case QSystemTrayIcon::Context:
            return kTrayRightPress;
        case QSystemTrayIcon::DoubleClick:
            return kTrayLeftDoubleClick;
        // A middle click and an unknown reason both end here, as a press that TrayPressRestores
        // does not accept.
        default:
            return kTrayMiddlePress;
    }
}
}  // namespace

QSystemTrayIcon* MakeTrayIcon(QWidget* owner, const QString& tip, std::function<void(int64_t)> notify) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    auto* tray = new QSystemTrayIcon(CResourceRegistry::Instance().Icon(kTrayIconId), owner);
    tray->setToolTip(tip);
    // The icon is also the context object, so the connection and its copy of notify end with it.
    QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                     [notify = std::move(notify)](QSystemTrayIcon::ActivationReason reason) {
                         notify(MouseMessageOf(reason));
                     });
    return tray;
}
