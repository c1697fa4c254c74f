/*
 * Connects observers to a store mirror's signals and keeps each connection under a token, so that
 * one observer can be removed by its token and the rest are disconnected on destruction.
 */
#include "Kelvo/Services/FolderCloudSyncAccess.hpp"

namespace kelvo {

StoreMirrorNotifications::~StoreMirrorNotifications() {
    for (const auto& [token, connection] : connections_) QObject::disconnect(connection);
}

SyncNotificationSource::Token StoreMirrorNotifications::observeRemoteChange(std::function<void()> handler) {
    // Without a mirror the caller still gets a token of its own, backed by an empty connection, so
    // removal works the same way.
    if (!mirror_) return keep({});
    return keep(QObject::connect(mirror_, &StoreMirror::remoteChange, mirror_, std::move(handler)));
}

SyncNotificationSource::Token StoreMirrorNotifications::observeExchangeEvent(
    std::function<void(const CloudExchangeEvent&)> handler) {
    if (!mirror_) return keep({});
    return keep(QObject::connect(mirror_, &StoreMirror::eventChanged, mirror_, std::move(handler)));
}

void StoreMirrorNotifications::removeObserver(Token token) {
    const auto found = connections_.find(token);
    if (found == connections_.end()) return;
    QObject::disconnect(found->second);
    connections_.erase(found);
}

// Tokens count up from 1 and are not reused, so an old token cannot remove a newer observer.
SyncNotificationSource::Token StoreMirrorNotifications::keep(QMetaObject::Connection connection) {
    const Token token = nextToken_++;
    connections_.emplace(token, std::move(connection));
    return token;
}

}  // namespace kelvo
