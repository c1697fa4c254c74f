/*
 * Turns notification requests into D-Bus calls and the server's replies into callbacks. Showing
 * takes two calls in a row: the server's capabilities decide whether the body is escaped, and only
 * then is the notification sent and its id handed on. Both replies are tied to the caller's
 * context object, so destroying it ends the chain without a callback. Of the methods here, only
 * the availability check waits for its answers.
 */
#include "KelvoPlatform/Notifications/FreedesktopNotifier.hpp"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QVariantMap>

namespace kelvo {
namespace {

// Holds for each call by itself: showing makes two, so a silent server can delay the callback by
// about 10 seconds.
constexpr int callTimeoutMilliseconds = 5000;

QDBusMessage notifyCall(const NotificationRequest& request, const QString& bundleIdentifier, bool takesMarkup) {
    QString body = QString::fromStdString(request.body);
    // Day names are the user's text: a server that reads markup must not take them as markup.
    if (takesMarkup) body = body.toHtmlEscaped();
    QVariantMap hints{{QStringLiteral("desktop-entry"), bundleIdentifier}};
    if (request.sound) hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    QDBusMessage call = QDBusMessage::createMethodCall(FreedesktopNotifier::service, FreedesktopNotifier::path,
                                                       FreedesktopNotifier::interface, QStringLiteral("Notify"));
    // The argument types are part of the call's signature, hence the explicit quint32 and qint32.
    // Id 0 replaces no earlier notification, and -1 leaves the expiry to the server. Actions come
    // as pairs of key and label.
    call << QStringLiteral("Kelvo") << quint32(0) << bundleIdentifier << QString::fromStdString(request.title) << body
         << QStringList{QStringLiteral("default"), QStringLiteral("查看")} << hints << qint32(-1);
    return call;
}

// `answered` runs with the watcher's reply once the call returns, unless `context` is gone by then.
template <typename Answered>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& call, QObject* context, Answered answered) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMilliseconds), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                         // Deleting the watcher directly would destroy it inside its own signal;
                         // keeping it would pile up one per call until the context goes.
                         finished->deleteLater();
                         answered(*finished);
                     });
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, std::string bundleIdentifier)
    : bus_(std::move(bus)), bundleIdentifier_(QString::fromStdString(bundleIdentifier)) {}

bool FreedesktopNotifier::serverAvailable() const {
    if (!bus_.isConnected()) return false;
    const QDBusConnectionInterface* names = bus_.interface();
    if (!names) return false;
    const QDBusReply<bool> registered = names->isServiceRegistered(service);
    if (registered.isValid() && registered.value()) return true;
    // A server that is not running still counts when the bus can start it.
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

void FreedesktopNotifier::show(const NotificationRequest& request, QObject* context,
                               std::function<void(std::optional<quint32>)> shown) const {
    if (!bus_.isConnected()) {
        // Queued although the outcome is known: showAndWait in ReminderDelivery quits its loop
        // from this callback, and a quit before exec would be lost and leave the loop waiting.
        QMetaObject::invokeMethod(context, [shown = std::move(shown)] { shown(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    const QDBusMessage capabilities =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    // The lambda holds copies because the request reference and this notifier may be gone when the
    // reply comes.
    whenAnswered(bus_, capabilities, context,
                 [bus = bus_, bundleIdentifier = bundleIdentifier_, request, context,
                  shown = std::move(shown)](const QDBusPendingReply<QStringList>& capabilities) {
                     const bool takesMarkup =
                         capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
                     whenAnswered(bus, notifyCall(request, bundleIdentifier, takesMarkup), context,
                                  [shown](const QDBusPendingReply<quint32>& reply) {
                                      // An absent id makes ReminderDelivery keep the request
                                      // pending.
                                      shown(reply.isValid() ? std::optional<quint32>(reply.value()) : std::nullopt);
                                  });
                 });
}

void FreedesktopNotifier::close(quint32 id) const {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << id;
    // Nothing in the answer matters, so nothing waits for it.
    bus_.send(call);
}

}  // namespace kelvo
