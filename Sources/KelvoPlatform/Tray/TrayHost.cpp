/*
 * Merges two sources into one answer: the owner of the watcher's bus name, reported by signal, and
 * the older tray, polled by a timer. The first reply and later owner changes both go through
 * watcherOwned, which starts or stops the polling, and update then emits changed only if the
 * merged result differs.
 */
#include "KelvoPlatform/Tray/TrayHost.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QSystemTrayIcon>

#include "KelvoPlatform/Tray/StatusNotifierItem.hpp"

namespace kelvo {

TrayHost::TrayHost(QDBusConnection bus, std::function<bool()> olderTray, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), olderTray_(std::move(olderTray)) {
    olderTrayLook_.setInterval(olderTrayLookMilliseconds);
    connect(&olderTrayLook_, &QTimer::timeout, this, &TrayHost::update);
    if (!bus_.isConnected()) {
        // Answered on a later turn, like a bus would.
        QMetaObject::invokeMethod(this, [this] { watcherOwned(false); }, Qt::QueuedConnection);
        return;
    }
    const QString watcher = QString::fromLatin1(StatusNotifierItem::watcherService);
    // Set up before the question below is sent, so no change of owner can fall between the two.
    auto* watch = new QDBusServiceWatcher(watcher, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChangeSeen_ = true;
                watcherOwned(!newOwner.isEmpty());
            });
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << watcher;
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (ownerChangeSeen_) return;
        const QDBusPendingReply<bool> reply = *call;
        // A failed call counts as no watcher, which leaves the decision to the older tray.
        watcherOwned(!reply.isError() && reply.value());
    });
}

TrayHost* TrayHost::application(QObject* parent) {
    return new TrayHost(QDBusConnection::sessionBus(), [] { return QSystemTrayIcon::isSystemTrayAvailable(); }, parent);
}

void TrayHost::watcherOwned(bool owned) {
    watcherOwned_ = owned;
    // Qt's check would ask the bus again; with a watcher there is no need.
    if (owned) olderTrayLook_.stop();
    else olderTrayLook_.start();
    update();
}

void TrayHost::update() {
    // Before the first answer nothing is known, and present() stays empty.
    if (!watcherOwned_) return;
    const bool present = *watcherOwned_ || (olderTray_ && olderTray_());
    // An empty optional equals neither true nor false, so the first result is announced even when
    // it is false.
    if (present_ == present) return;
    present_ = present;
    emit changed();
}

}  // namespace kelvo
