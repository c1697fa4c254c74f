/*
 * Sends a method call to the bus daemon and hands the reply to a callback later, through a watcher
 * that lives no longer than the context object.
 */
#include "KelvoPlatform/BusDaemon.hpp"

#include <QDBusPendingCallWatcher>

namespace kelvo {

void BusDaemon::ask(const QDBusConnection& bus, const QString& method, const QVariantList& arguments, QObject* context,
                    std::function<void(const QDBusMessage& reply)> answered) {
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    QDBusMessage call = QDBusMessage::createMethodCall(daemon, QStringLiteral("/org/freedesktop/DBus"), daemon, method);
    call.setArguments(arguments);
    // The context is the watcher's parent, so destroying it also drops the pending question.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                         // Deferred, because the watcher is still emitting its signal here.
                         finished->deleteLater();
                         answered(finished->reply());
                     });
}

QString BusDaemon::ownerIn(const QDBusMessage& reply) {
    // value(0) on an empty argument list gives an invalid variant, which reads as an empty string.
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

}  // namespace kelvo
