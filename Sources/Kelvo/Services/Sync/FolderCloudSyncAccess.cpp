/*
 * Keeps a table of handlers by token and wires each one to the signals of whichever store mirror
 * is current. Registering stores the handler and connects it at once if a mirror exists; following
 * another mirror drops every connection and makes it anew from the stored handlers, so tokens stay
 * valid throughout.
 */
#include "Kelvo/Services/Sync/FolderCloudSyncAccess.hpp"

namespace kelvo {

StoreMirrorNotifications::~StoreMirrorNotifications() {
    for (const auto& [token, observation] : observations_) QObject::disconnect(observation.connection);
}

void StoreMirrorNotifications::follow(StoreMirror* mirror) {
    mirror_ = mirror;
    for (auto& [token, observation] : observations_) {
        QObject::disconnect(observation.connection);
        connect(observation);
    }
}

SyncNotificationSource::Token StoreMirrorNotifications::observeRemoteChange(std::function<void()> handler) {
    return keep({.remoteChange = std::move(handler), .exchangeEvent = {}, .connection = {}});
}

SyncNotificationSource::Token StoreMirrorNotifications::observeExchangeEvent(
    std::function<void(const CloudExchangeEvent&)> handler) {
    return keep({.remoteChange = {}, .exchangeEvent = std::move(handler), .connection = {}});
}

void StoreMirrorNotifications::removeObserver(Token token) {
    const auto found = observations_.find(token);
    if (found == observations_.end()) return;
    QObject::disconnect(found->second.connection);
    observations_.erase(found);
}

SyncNotificationSource::Token StoreMirrorNotifications::keep(Observation observation) {
    // Tokens count up from 1 and are not reused, so removing an old token twice cannot hit a newer
    // observation.
    const Token token = nextToken_++;
    connect(observations_.emplace(token, std::move(observation)).first->second);
    return token;
}

void StoreMirrorNotifications::connect(Observation& observation) {
    // Cleared first, so that without a mirror no stale connection remains; the handler waits in
    // the table for the next follow.
    observation.connection = {};
    if (!mirror_) return;
    if (observation.remoteChange) {
        observation.connection = QObject::connect(mirror_, &StoreMirror::remoteChange, mirror_, observation.remoteChange);
    } else {
        observation.connection =
            QObject::connect(mirror_, &StoreMirror::eventChanged, mirror_, observation.exchangeEvent);
    }
}

}  // namespace kelvo
