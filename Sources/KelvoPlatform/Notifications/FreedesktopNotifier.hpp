#pragma once

#include <optional>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>

#include "KelvoPlatform/Notifications/NotificationRequest.hpp"

namespace kelvo {

// Shows and closes notifications through the desktop's notification server
// (org.freedesktop.Notifications) on a session bus.
class FreedesktopNotifier {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");

    FreedesktopNotifier(QDBusConnection bus, std::string bundleIdentifier);

    const QDBusConnection& bus() const { return bus_; }

    // The server runs or the bus can start it.
    bool serverAvailable() const;
    // The server's id for the shown notification; absent when no server took it.
    std::optional<quint32> show(const NotificationRequest& request) const;
    void close(quint32 id) const;
    // Whether a signal comes from the server's current owner, not anyone else on the bus.
    bool isFromServer(const QDBusMessage& message) const;

private:
    bool serverTakesMarkup() const;

    QDBusConnection bus_;
    QString bundleIdentifier_;
};

}  // namespace kelvo
