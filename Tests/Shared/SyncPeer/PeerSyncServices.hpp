#pragma once

#include <memory>
#include <string>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Store/ConflictStoreReads.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "Kelvo/Services/Sync/FolderCloudSyncAccess.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// The sync status and the conflict center of a guarded peer, on its store, guard and mirror, wired
// as the application wires them: the status's data-changed signal refreshes the conflicts.
class PeerSyncServices {
public:
    struct Parts {
        DataController& store;
        AccountGuard& guard;
        StoreMirror* mirror;
        IconStoreAccess& icons;
        UserDefaults& defaults;
        const FolderCloudConfiguration& configuration;
        Scheduler& scheduler;
    };

    explicit PeerSyncServices(Parts parts);
    ~PeerSyncServices();

    // Answers "syncServices" (what both services show) and "editDay" (a day written with a new
    // revision of its history, as an edit does); anything else gives absent.
    std::optional<json::Value> handle(const json::Value& command);

private:
    json::Value shown() const;
    json::Value editDay(const json::Value& command);

    Parts parts_;
    FolderCloudSyncAccount account_;
    StoreMirrorNotifications notifications_;
    ConflictStoreReads conflicts_;
    std::unique_ptr<ConflictCenter> center_;
    std::unique_ptr<SyncStatusService> status_;
    int dataChanges_ = 0;
};

}  // namespace kelvo
