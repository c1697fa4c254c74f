#include "KelvoPlatform/Desktop/ShutdownWatch.hpp"

#include "KelvoPlatform/BusDaemon.hpp"

namespace kelvo {

ShutdownWatch::ShutdownWatch(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // No sender in the match: the owner is asked when a signal comes (its answer through the event
    // loop), so it follows the name.
    bus_.connect(QString(), QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                 QStringLiteral("PrepareForShutdown"), this, SLOT(prepareForShutdown(QDBusMessage)));
}

void ShutdownWatch::prepareForShutdown(const QDBusMessage& message) {
    if (message.signature() != QLatin1String("b") || !message.arguments().value(0).toBool()) return;
    BusDaemon::ask(bus_, QStringLiteral("GetNameOwner"), {QStringLiteral("org.freedesktop.login1")}, this,
                   [this, sender = message.service()](const QDBusMessage& reply) {
                       if (BusDaemon::ownerIn(reply) == sender) emit shuttingDown();
                   });
}

}  // namespace kelvo
