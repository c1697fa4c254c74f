#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvo/Services/CloudSyncMode.hpp"
#include "Kelvo/Services/RevisionStore.hpp"
#include "Kelvo/Services/StoreNeighbours.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// The one owner of the day store for the whole run. Opening decides once which store it is (the
// preview's in-memory store with sample days, a recovery store named in the settings, or the
// account's store), carries it forward and keeps it usable; when anything on that road fails it
// keeps an empty in-memory store and the failure's sentence as its start-up error instead. The
// choice holds until the process ends. Main thread only.
//
// Active rows are those of EventEntity::notDeleted(), trashed rows those of EventEntity::trashed().
class DataController {
public:
    // What the opening reads. The neighbours must outlive the controller.
    struct Environment {
        AccountGuardAccess& accountGuard;
        PinStoreAccess& pins;
        IconStoreAccess& icons;
        UserDefaults& defaults;
        const BundleInfo& bundle;
        AppPaths paths;
        bool isPreview;
        Date now;
    };

    explicit DataController(const Environment& environment);
    DataController(const DataController&) = delete;
    DataController& operator=(const DataController&) = delete;

    // The process's one instance, opened at first use (after the account guard has settled).
    static DataController& shared();

    ModelContainer& container() { return *container_; }
    // Absent when the chosen store opened.
    const std::optional<std::string>& startupError() const { return startupError_; }
    const CloudSyncMode& syncMode() const { return syncMode_; }
    // The account store opened without its mirror because sync is paused by an account switch.
    bool syncPausedByAccountSwitch() const { return syncPausedByAccountSwitch_; }
    const RevisionStore& revisionStore() const { return revisionStore_; }

    // Where recovery stores lie: Kelvo/Recovery (KelvoPreview/Recovery in the preview) in the
    // Application Support folder. Not created here.
    static std::filesystem::path recoveryDirectory(const AppPaths& paths, bool isPreview);
    static std::filesystem::path recoveryDirectory();

    // This computer's id in revisions: stored under syncDeviceID at first use, then the same for
    // good.
    static std::string deviceID(UserDefaults& defaults = UserDefaults::standard());

    // Rows not in the trash, one per day (the first in store order), without purged days; in store
    // order.
    std::vector<std::shared_ptr<ModelObject>> activeEvents(ModelContext& context) const;
    // Rows in the trash, one per day, most recently trashed first (equal times keep store order).
    std::vector<std::shared_ptr<ModelObject>> trashedEvents(ModelContext& context) const;
    // Days whose history has two or more current versions that can be read, by ascending id.
    static std::vector<ConflictGroup> pendingConflicts(ModelContext& context);

    // Brings rows, histories and attachments in line after a sync (RevisionStore::reconcileSyncedState).
    // A failed run leaves the context as it found it: one without unsaved changes is rolled back
    // before the error is passed on, and one with changes of its own is the caller's to roll back.
    void reconcileSyncedState(ModelContext& context, Date now) const;

private:
    struct StoreChoice;

    StoreChoice chooseStore(const Environment& environment) const;
    void seedPreview(const Environment& environment);

    std::unique_ptr<ModelContainer> container_;
    std::optional<std::string> startupError_;
    CloudSyncMode syncMode_ = CloudSyncMode::disabled();
    bool syncPausedByAccountSwitch_ = false;
    RevisionStore revisionStore_;
};

}  // namespace kelvo
