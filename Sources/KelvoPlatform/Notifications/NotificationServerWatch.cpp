/*
 * Asks the bus two questions on construction and follows owner changes by signal from then on. A
 * counter falls as the replies arrive, in either order, and changed is held back until it reaches
 * zero, so listeners do not act on half an answer. Without a bus the counter stays at zero and
 * changed is not emitted.
 */
#include "KelvoPlatform/Notifications/NotificationServerWatch.hpp"

#include <QStringList>

#include "KelvoPlatform/BusDaemon.hpp"
#include "KelvoPlatform/Notifications/FreedesktopNotifier.hpp"

namespace kelvo {

NotificationServerWatch::NotificationServerWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    watcher_.setConnection(bus_);
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    watcher_.addWatchedService(FreedesktopNotifier::service);
    // Signals after the answer to GetNameOwner come after it on the connection, so the last word wins.
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // Kept even before the first answers are in; an empty owner means the server has
                // left the bus.
                owner_ = owner;
                if (known()) emit changed();
            });
    // Must equal the number of questions below, or known would turn true too early or not at all.
    unanswered_ = 2;
    BusDaemon::ask(bus_, QStringLiteral("GetNameOwner"), {FreedesktopNotifier::service}, this,
                   [this](const QDBusMessage& reply) {
                       owner_ = BusDaemon::ownerIn(reply);
                       answered();
                   });
    BusDaemon::ask(bus_, QStringLiteral("ListActivatableNames"), {}, this, [this](const QDBusMessage& reply) {
        // An error reply reads as not activatable but still counts as an answer.
        activatable_ = reply.type() == QDBusMessage::ReplyMessage &&
                       reply.arguments().value(0).toStringList().contains(FreedesktopNotifier::service);
        answered();
    });
}

void NotificationServerWatch::answered() {
    if (--unanswered_ == 0) emit changed();
}

}  // namespace kelvo
