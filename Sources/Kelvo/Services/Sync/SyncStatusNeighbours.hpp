#pragma once

#include <functional>
#include <optional>
#include <string>

#include "KelvoPlatform/FolderCloud/CloudError.hpp"
#include "KelvoPlatform/FolderCloud/CloudExchangeEvent.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"

namespace kelvo {

// The two account requests of a cloud container, as the sync status asks them. Answers come on a
// later turn of the main thread; a record answer may carry neither a name nor an error.
class SyncAccountAccess {
public:
    using StatusHandler = std::function<void(CloudAccountStatus status, std::optional<CloudError> error)>;
    using RecordHandler = std::function<void(std::optional<std::string> recordName, std::optional<CloudError> error)>;

    virtual ~SyncAccountAccess() = default;

    virtual void accountStatus(const std::string& containerID, StatusHandler handler) = 0;
    virtual void userRecordID(const std::string& containerID, RecordHandler handler) = 0;
};

// What the store's mirror announces: a synced change saved into the store, and an exchange that
// started or ended. Handlers are called on the main thread until the observation is removed.
class SyncNotificationSource {
public:
    using Token = int;

    virtual ~SyncNotificationSource() = default;

    virtual Token observeRemoteChange(std::function<void()> handler) = 0;
    virtual Token observeExchangeEvent(std::function<void(const CloudExchangeEvent&)> handler) = 0;
    virtual void removeObserver(Token token) = 0;
};

}  // namespace kelvo
