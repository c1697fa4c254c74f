#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QPointer>

#include "Kelvo/Services/Sync/SyncStatusNeighbours.hpp"
#include "KelvoPlatform/FolderCloud/CloudAccount.hpp"
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"

namespace kelvo {

// The sync status's account requests on this computer's folder-cloud account, made at the first
// request so that a run that never asks touches no cloud folder.
class FolderCloudSyncAccount : public SyncAccountAccess {
public:
    FolderCloudSyncAccount(FolderCloudConfiguration configuration, Scheduler& scheduler)
        : configuration_(std::move(configuration)), scheduler_(scheduler) {}

    void accountStatus(const std::string& containerID, StatusHandler handler) override {
        account().accountStatus(containerID, std::move(handler));
    }
    void userRecordID(const std::string& containerID, RecordHandler handler) override {
        account().userRecordID(containerID, std::move(handler));
    }

private:
    CloudAccount& account() {
        if (!account_) account_ = std::make_unique<CloudAccount>(configuration_, scheduler_);
        return *account_;
    }

    FolderCloudConfiguration configuration_;
    Scheduler& scheduler_;
    std::unique_ptr<CloudAccount> account_;
};

// The notifications of the store's current mirror. An observation outlives the mirror it was made
// on: `follow` carries it to the next one, so a service that observes once keeps hearing whichever
// mirror the store has. Without a mirror (an unsynced store) nothing is announced.
class StoreMirrorNotifications : public SyncNotificationSource {
public:
    explicit StoreMirrorNotifications(StoreMirror* mirror = nullptr) : mirror_(mirror) {}
    StoreMirrorNotifications(const StoreMirrorNotifications&) = delete;
    StoreMirrorNotifications& operator=(const StoreMirrorNotifications&) = delete;
    ~StoreMirrorNotifications() override;

    // From now on the observations hear `mirror`, or nothing when it is absent.
    void follow(StoreMirror* mirror);

    Token observeRemoteChange(std::function<void()> handler) override;
    Token observeExchangeEvent(std::function<void(const CloudExchangeEvent&)> handler) override;
    void removeObserver(Token token) override;

private:
    struct Observation {
        std::function<void()> remoteChange;
        std::function<void(const CloudExchangeEvent&)> exchangeEvent;
        QMetaObject::Connection connection;
    };

    Token keep(Observation observation);
    void connect(Observation& observation);

    // Guarded: a mirror destroyed without a `follow` must not be reached again.
    QPointer<StoreMirror> mirror_;
    std::map<Token, Observation> observations_;
    Token nextToken_ = 1;
};

}  // namespace kelvo
