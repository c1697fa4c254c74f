/*
 * Settles on one kind of tray item from what the desktop offers at the moment of the call; a
 * watcher or tray that appears later does not change the object already handed out.
 */
#include "KelvoPlatform/Tray/StatusItem.hpp"

#include <QDBusConnection>
#include <QSystemTrayIcon>

#include "KelvoPlatform/Tray/QtTrayStatusItem.hpp"
#include "KelvoPlatform/Tray/StatusNotifierItem.hpp"

namespace kelvo {

std::unique_ptr<StatusItem> StatusItem::make(QObject* parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (StatusNotifierItem::watcherPresent(bus)) return std::make_unique<StatusNotifierItem>(bus, parent);
    if (QSystemTrayIcon::isSystemTrayAvailable()) return std::make_unique<QtTrayStatusItem>(parent);
    return std::make_unique<UnavailableStatusItem>(parent);
}

}  // namespace kelvo
