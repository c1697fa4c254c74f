#include "KelvoPlatform/Desktop/ShutdownWatch.hpp"

#include <QDBusConnectionInterface>

namespace kelvo {

ShutdownWatch::ShutdownWatch(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // No sender in the match: the owner is asked when a signal comes, so it follows the name.
    bus_.connect(QString(), QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                 QStringLiteral("PrepareForShutdown"), this, SLOT(prepareForShutdown(QDBusMessage)));
}

void ShutdownWatch::prepareForShutdown(const QDBusMessage& message) {
    if (message.signature() != QLatin1String("b") || !message.arguments().value(0).toBool()) return;
    const QDBusConnectionInterface* names = bus_.interface();
    if (!names) return;
    const QDBusReply<QString> owner = names->serviceOwner(QStringLiteral("org.freedesktop.login1"));
    if (!owner.isValid() || owner.value() != message.service()) return;
    emit shuttingDown();
}

}  // namespace kelvo
