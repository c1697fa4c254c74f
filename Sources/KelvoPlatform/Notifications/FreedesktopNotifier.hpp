#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include "KelvoPlatform/Notifications/NotificationRequest.hpp"

namespace kelvo {

// Shows and closes notifications through the desktop's notification server
// (org.freedesktop.Notifications) on a session bus. Showing and closing wait for nothing: a slow
// server must not hold the caller's thread.
class FreedesktopNotifier {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");

    FreedesktopNotifier(QDBusConnection bus, std::string bundleIdentifier);

    const QDBusConnection& bus() const { return bus_; }

    // The server runs or the bus can start it. Waits for the bus's answers: the application's
    // centre follows the server with a NotificationServerWatch instead.
    bool serverAvailable() const;
    // `shown` gets the server's id for the shown notification, absent when no server took it. It
    // runs from the event loop, never from this call, and not at all once `context` is gone.
    void show(const NotificationRequest& request, QObject* context,
              std::function<void(std::optional<quint32>)> shown) const;
    void close(quint32 id) const;

private:
    QDBusConnection bus_;
    QString bundleIdentifier_;
};

}  // namespace kelvo
