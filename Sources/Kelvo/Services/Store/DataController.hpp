#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <QImage>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"
#include "Kelvo/Services/Backup/BackupMergeAccess.hpp"
#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "Kelvo/Services/Sync/FolderCloudSyncAccess.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Sync/BackupFile.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

class QUndoStack;

namespace kelvo {

// The one owner of the day store for the whole run. Opening decides once which store it is (the
// preview's in-memory store with sample days, a recovery store named in the settings, or the
// account's store), carries it forward and keeps it usable; when anything on that road fails it
// keeps an empty in-memory store and the failure's sentence as its start-up error instead. The
// choice holds until the process ends. Damage that a later read meets in the store becomes its
// start-up error from then on, as if the store had not opened: the file is written no more, and
// everything that waits for a recovery treats it so. Main thread only.
//
// Active rows are those of EventEntity::notDeleted(), trashed rows those of EventEntity::trashed().
//
// Every write a user starts runs its checks first and changes nothing when one fails; once it has
// changed the context, a failure rolls the context back, puts the day object back and passes the
// error on. The pin, the selection, icon files and the data-changed signal follow only a save.
class DataController {
public:
    // Makes the mirror of a store opened with a cloud database.
    using MirrorFactory = std::function<std::unique_ptr<StoreMirror>(ModelContainer& container)>;

    // What the opening reads. The neighbours must outlive the controller. Without `makeMirror` no
    // store is mirrored.
    struct Environment {
        AccountGuardAccess& accountGuard;
        PinStoreAccess& pins;
        IconStoreAccess& icons;
        UserDefaults& defaults;
        const BundleInfo& bundle;
        AppPaths paths;
        bool isPreview;
        Date now;
        MirrorFactory makeMirror = {};
    };

    // What the writes reach besides the store. They must outlive the controller.
    struct WriteNeighbours {
        StoreShellAccess& shell;
        BackupMergeAccess& backups;
    };

    // The writes reach the running application and the stand-in backup merge.
    explicit DataController(const Environment& environment);
    DataController(const Environment& environment, const WriteNeighbours& writes);
    DataController(const DataController&) = delete;
    DataController& operator=(const DataController&) = delete;

    // The process's one instance, opened at first use (after the account guard has settled).
    static DataController& shared();

    ModelContainer& container() { return *container_; }
    // Absent when the chosen store opened and no read has met damage in it since.
    std::optional<std::string> startupError() const;
    // Gives a store made by an earlier build the lookup indexes it lacks. Left out of the opening so
    // the first frame does not wait for it; a damaged file is left as it is, and one that cannot take
    // them now (read-only, full) only looks rows up slower until the next start.
    void addMissingIndexes();
    const CloudSyncMode& syncMode() const { return syncMode_; }
    // The account store opened without its mirror because sync is paused by an account switch.
    bool syncPausedByAccountSwitch() const { return syncPausedByAccountSwitch_; }
    // The store's mirror; absent for a store without a cloud database.
    StoreMirror* mirror() { return mirror_.get(); }
    // The notifications of the store's mirror, for the sync status.
    SyncNotificationSource& syncNotifications() { return syncNotifications_; }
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
    // The rows activeEvents would give for these days only, in store order.
    std::vector<std::shared_ptr<ModelObject>> activeEventsAmong(ModelContext& context,
                                                                const std::unordered_set<UUID>& eventIDs) const;
    // Rows in the trash, one per day, most recently trashed first (equal times keep store order).
    std::vector<std::shared_ptr<ModelObject>> trashedEvents(ModelContext& context) const;
    // Days whose history has two or more current versions that can be read, by ascending id.
    static std::vector<ConflictGroup> pendingConflicts(ModelContext& context);

    // Brings rows, histories and attachments in line after a sync (RevisionStore::reconcileSyncedState).
    // A failed run leaves the context as it found it: one without unsaved changes is rolled back
    // before the error is passed on, and one with changes of its own is the caller's to roll back.
    void reconcileSyncedState(ModelContext& context, Date now) const;
    // One part of it (RevisionStore::reconcileSyncedStatePart), failing alike.
    bool reconcileSyncedStatePart(ModelContext& context, Date now, std::size_t dayLimit,
                                  std::unordered_set<UUID>& run) const;

    // Appends one revision of the day's current state (its tombstone when `purged`) to its history,
    // unsaved: the caller has written the day and saves or rolls back. Refuses a history with
    // several current versions or one that ends in a purge.
    void insertRevision(ModelObject& event, bool purged, ModelContext& context);
    // The same for a day the caller knows to have no history yet, without reading the histories:
    // for inserting many new days at once.
    void insertFirstRevision(ModelObject& event, ModelContext& context);

    // Writes the editor's buffer into `event`, or into a new day when it is absent; `image` is a newly
    // cropped icon to store. The caller's buffer is never changed.
    void save(const EventDraft& draft, const std::shared_ptr<ModelObject>& event, ModelContext& context,
              const std::optional<QImage>& image);
    // Stores a new day made elsewhere (the festival library's) with its first revision; refused like
    // a save while the store waits for recovery, and rolled back when any step fails.
    void insert(const Event& day, ModelContext& context);
    // Moves the day to the trash. With an undo stack, pushes "删除日子", which restores the day
    // with its former pin and trashes it again.
    void remove(const std::shared_ptr<ModelObject>& event, ModelContext& context, QUndoStack* undo);
    // Takes the day out of the trash; pins it when `pinned`.
    void restore(const std::shared_ptr<ModelObject>& event, ModelContext& context, bool pinned);
    // Purges every trashed day that has no row outside the trash; the number of days purged.
    std::int64_t emptyTrash(ModelContext& context);
    // Ends a day's conflict by adopting one of its current versions. `expectedRevisionIDs`: the
    // versions the user compared; a different current set refuses the adoption.
    void resolveConflict(const UUID& eventID, const UUID& adoptRevisionID,
                         const std::optional<std::set<UUID>>& expectedRevisionIDs, ModelContext& context);

    // Only in the fallback state: builds a new recovery store from the backup and names it for the
    // next launch. The running store stays as it is.
    ImportSummary recover(const BackupFile& backup, bool restoreSettings);
    // Creates the store at `url` and merges the backup into it, its local folder beside it
    // (recoveryLocalDirectory). Whatever this call created is removed again when it fails.
    static std::unique_ptr<ModelContainer> prepareRecovery(const BackupFile& backup, const std::filesystem::path& url,
                                                           bool restoreSettings, BackupMergeAccess& backups);
    // The local folder of a recovery store: its icons, pin and pending settings.
    static std::filesystem::path recoveryLocalDirectory(const std::filesystem::path& url);

    StoreShellAccess& shell() { return shell_; }

private:
    struct StoreChoice;

    StoreChoice chooseStore(const Environment& environment) const;
    void seedPreview(const Environment& environment);
    // Runs `run`, rolling a context it found without changes back when it fails.
    bool reconcile(ModelContext& context, const std::function<bool()>& run) const;
    void appendRevision(ModelObject& event, bool purged, const std::optional<UUID>& parent, ModelContext& context);

    AccountGuardAccess& accountGuard_;
    PinStoreAccess& pins_;
    IconStoreAccess& icons_;
    UserDefaults& defaults_;
    AppPaths paths_;
    bool isPreview_;
    StoreShellAccess& shell_;
    BackupMergeAccess& backups_;
    std::unique_ptr<ModelContainer> container_;
    // Declared after the container, so it goes first: it unhooks itself from the open store.
    std::unique_ptr<StoreMirror> mirror_;
    StoreMirrorNotifications syncNotifications_;
    std::optional<std::string> startupError_;
    CloudSyncMode syncMode_ = CloudSyncMode::disabled();
    bool syncPausedByAccountSwitch_ = false;
    RevisionStore revisionStore_;
};

}  // namespace kelvo
