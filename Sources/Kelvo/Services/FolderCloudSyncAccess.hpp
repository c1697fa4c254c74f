#pragma once

#include <map>
#include <memory>


#include "Kelvo/Services/SyncStatusNeighbours.hpp"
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

// The notifications of a store's mirror; without a mirror (an unsynced store) nothing is announced.
class StoreMirrorNotifications : public SyncNotificationSource {
public:
    explicit StoreMirrorNotifications(StoreMirror* mirror) : mirror_(mirror) {}
    ~StoreMirrorNotifications() override;

    Token observeRemoteChange(std::function<void()> handler) override;
    Token observeExchangeEvent(std::function<void(const CloudExchangeEvent&)> handler) override;
    void removeObserver(Token token) override;

private:
    Token keep(QMetaObject::Connection connection);

    StoreMirror* mirror_;
    std::map<Token, QMetaObject::Connection> connections_;
    Token nextToken_ = 1;
};

}  // namespace kelvo
