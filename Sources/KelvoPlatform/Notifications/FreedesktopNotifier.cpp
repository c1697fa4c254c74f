#include "KelvoPlatform/Notifications/FreedesktopNotifier.hpp"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace kelvo {
namespace {

constexpr int callTimeoutMilliseconds = 5000;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, std::string bundleIdentifier)
    : bus_(std::move(bus)), bundleIdentifier_(QString::fromStdString(bundleIdentifier)) {}

bool FreedesktopNotifier::serverAvailable() const {
    if (!bus_.isConnected()) return false;
    const QDBusConnectionInterface* names = bus_.interface();
    if (!names) return false;
    const QDBusReply<bool> registered = names->isServiceRegistered(service);
    if (registered.isValid() && registered.value()) return true;
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

bool FreedesktopNotifier::serverTakesMarkup() const {
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    const QDBusReply<QStringList> capabilities = bus_.call(call, QDBus::Block, callTimeoutMilliseconds);
    return capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
}

std::optional<quint32> FreedesktopNotifier::show(const NotificationRequest& request) const {
    if (!bus_.isConnected()) return std::nullopt;
    QString body = QString::fromStdString(request.body);
    // Day names are the user's text: a server that reads markup must not take them as markup.
    if (serverTakesMarkup()) body = body.toHtmlEscaped();
    QVariantMap hints{{QStringLiteral("desktop-entry"), bundleIdentifier_}};
    if (request.sound) hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << QStringLiteral("Kelvo") << quint32(0) << bundleIdentifier_ << QString::fromStdString(request.title) << body
         << QStringList{QStringLiteral("default"), QStringLiteral("查看")} << hints << qint32(-1);
    const QDBusReply<quint32> reply = bus_.call(call, QDBus::Block, callTimeoutMilliseconds);
    if (!reply.isValid()) return std::nullopt;
    return reply.value();
}

void FreedesktopNotifier::close(quint32 id) const {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << id;
    bus_.call(call, QDBus::Block, callTimeoutMilliseconds);
}

bool FreedesktopNotifier::isFromServer(const QDBusMessage& message) const {
    const QDBusConnectionInterface* names = bus_.interface();
    if (!names) return false;
    const QDBusReply<QString> owner = names->serviceOwner(service);
    return owner.isValid() && owner.value() == message.service();
}

}  // namespace kelvo
