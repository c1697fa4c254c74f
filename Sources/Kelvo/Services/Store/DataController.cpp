/*
 * Opens one day store and turns a failure on the way into an empty in-memory store plus a start-up
 * error. The constructor chooses the store, opens it, reads days and histories, attaches the
 * mirror and then anchors legacy dates; icon backfill and preview samples follow once that has
 * succeeded. Later reads combine the container's rows with the purged ids of the revision store,
 * keeping one row per day. Reconciliation is passed on to the revision store, with a rollback
 * around it on failure.
 */
#include "Kelvo/Services/Store/DataController.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unordered_set>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Backup/RecoveryBackupMerge.hpp"
#include "Kelvo/Services/Backup/StoreBackupRevisions.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Shell/ApplicationShell.hpp"
#include "Kelvo/Services/Store/PreviewSamples.hpp"
#include "Kelvo/Services/Store/RecoveryStoreName.hpp"
#include "Kelvo/Services/Store/StoreMaintenance.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {
namespace {

using Rows = std::vector<std::shared_ptr<ModelObject>>;

// The first row of each day id, in store order: a sync can leave several rows of one day.
Rows uniqueDays(Rows rows) {
    std::unordered_set<UUID> seen;
    // insert() reports false for an id already seen, which drops the row: rows A1, B1, A2 leave
    // A1, B1.
    std::erase_if(rows, [&](const auto& row) { return !seen.insert(row->get(EventEntity::id)).second; });
    return rows;
}

std::optional<CloudDatabase> cloudDatabase(const CloudSyncMode& mode, const BundleInfo& bundle) {
    // Without a container id the store gets no cloud database, and the constructor then makes no
    // mirror for it.
    if (!mode.containerID()) return std::nullopt;
    return CloudDatabase{*mode.containerID(), bundle.string("KelvoICloudEnvironment").value_or("Production")};
}

// Damaged pages can pass the opening, which does not read the store whole. The days and their
// histories, which the start reads first, are read here before anything is written, so that damage
// in them leaves the file as it was found and the store in its fallback state.
void readDaysAndHistories(ModelContext& context) {
    context.readEveryRow(EventEntity::description());
    context.readEveryRow(EventRevisionEntity::description());
}

}  // namespace

namespace {

DataController::WriteNeighbours applicationWrites() {
    // This runs while shared() is still constructing its instance, so the controller is passed as
    // a function to call later. Calling shared() directly here would re-enter its own static
    // initialisation.
    static StoreBackupRevisions revisions([]() -> DataController& { return DataController::shared(); });
    static RecoveryBackupMerge backups(revisions, AccountGuard::shared(), UserDefaults::standard());
    return {ApplicationShell::shared(), backups};
}

}  // namespace

// What chooseStore() decides. The defaults fit the preview and recovery stores: no sync, not
// paused, no icon backfill.
struct DataController::StoreChoice {
    ModelConfiguration configuration;
    std::optional<SchemaMigrationPlan> plan;
    CloudSyncMode syncMode = CloudSyncMode::disabled();
    bool paused = false;
    bool backfill = false;
};

DataController::DataController(const Environment& environment)
    : DataController(environment, applicationWrites()) {}

DataController::DataController(const Environment& environment, const WriteNeighbours& writes)
    : accountGuard_(environment.accountGuard),
      pins_(environment.pins),
      icons_(environment.icons),
      defaults_(environment.defaults),
      paths_(environment.paths),
      isPreview_(environment.isPreview),
      shell_(writes.shell),
      backups_(writes.backups),
      revisionStore_(environment.icons.directory()) {
    const VersionedSchema& schema = KelvoSchemaV8();
    const TimeZone timeZone = AppTimeZone::current(environment.defaults);
    bool backfill = false;
    try {
        // Thrown so that a failed folder preparation takes the same road to the fallback store as
        // a failed opening.
        if (auto error = environment.accountGuard.preparationError()) throw EventValidationError(*error);
        StoreChoice choice = chooseStore(environment);
        container_ = std::make_unique<ModelContainer>(schema, std::move(choice.plan), std::move(choice.configuration));
        readDaysAndHistories(container_->mainContext());
        // Mirrored from the start, so that the maintenance's writes travel like any other.
        if (container_->configuration().cloudDatabase && environment.makeMirror) {
            mirror_ = environment.makeMirror(*container_);
        }
        StoreMaintenance::anchorLegacyDates(container_->mainContext(), timeZone);
        // Taken over only after every step above has passed, so the fallback store keeps sync
        // disabled, not paused and without backfill.
        syncMode_ = choice.syncMode;
        syncPausedByAccountSwitch_ = choice.paused;
        backfill = choice.backfill;
    } catch (const std::exception& error) {
        startupError_ = error.what();
        // The mirror is tied to the container it was made with, so it must go before that
        // container is replaced below.
        mirror_.reset();
        try {
            container_ = std::make_unique<ModelContainer>(schema, std::nullopt, ModelConfiguration::inMemory());
        } catch (const std::exception& fallbackError) {
            std::fprintf(stderr, "Kelvo: 无法创建内存中的数据存储：%s\n", fallbackError.what());
            // container() dereferences its pointer unchecked, so the process cannot go on without
            // any store.
            std::exit(EXIT_FAILURE);
        }
    }
    if (backfill) {
        // Reached only for the account's store, the one choice that sets the flag.
        StoreMaintenance::backfillIconContent(container_->mainContext(), environment.icons.directory());
        environment.icons.materializeMissing(container_->mainContext());
    }
    // A preview whose opening failed stays empty, and its pin is left alone.
    if (environment.isPreview && !startupError_) seedPreview(environment);
    // The pointer is null when no mirror was made or the fallback dropped it.
    syncNotifications_.follow(mirror_.get());
    revisionStore_.follow(container_->mainContext());
}

std::optional<std::string> DataController::startupError() const {
    // The opening's error wins over later damage. Damage is asked for at each call, so the answer
    // can change from none to an error during the run.
    if (startupError_) return startupError_;
    if (const auto& damage = container_->damage()) return std::string(damage->what());
    return std::nullopt;
}

void DataController::addMissingIndexes() {
    if (startupError()) return;
    try {
        // Only store errors are swallowed, since lookups work without the indexes; any other
        // exception reaches the caller.
        container_->createMissingIndexes();
    } catch (const ModelStoreError&) {
    }
}

DataController::StoreChoice DataController::chooseStore(const Environment& environment) const {
    // Tested first, so the preview ignores a recovery store named in the settings. The members
    // left out keep their defaults.
    if (environment.isPreview) return {ModelConfiguration::inMemory(), std::nullopt};
    if (const auto recovery = RecoveryStoreName::current(environment.defaults)) {
        return {ModelConfiguration::file(recoveryDirectory(environment.paths, environment.isPreview) / *recovery, true),
                KelvoMigrationPlan()};
    }
    const std::filesystem::path storeURL = environment.accountGuard.storeURL();
    // Works from the path, because the container for this file is made only after this function
    // returns.
    StoreMaintenance::exportLegacyPins(storeURL, environment.pins, environment.now,
                                       AppTimeZone::current(environment.defaults));
    const CloudSyncMode prepared = environment.accountGuard.preparedMode();
    const bool paused = environment.defaults.boolean("syncPausedByAccountSwitch");
    // A pause overrides the prepared mode, and both the cloud database and the reported sync mode
    // follow from the result.
    const CloudSyncMode mode = paused ? CloudSyncMode::disabled() : prepared;
    return {ModelConfiguration{storeURL, false, cloudDatabase(mode, environment.bundle)}, KelvoMigrationPlan(), mode,
            paused, true};
}

void DataController::seedPreview(const Environment& environment) {
    ModelContext& context = container_->mainContext();
    const std::vector<Event> days = PreviewSamples::days(environment.now, AppTimeZone::current(environment.defaults));
    try {
        for (const Event& day : days) {
            auto row = ModelObject::make(EventEntity::description());
            EventRowMapping::write(day, *row, ImageBytes::included);
            context.insert(row);
        }
        // All samples share one save, so a failure in any row before it leaves none of them saved
        // by this function.
        context.save();
    } catch (const std::exception&) {
        // The preview goes on with whatever the store kept.
    }
    // Needs at least one sample day. The pin uses the sample's own id, not one read back from the
    // store.
    environment.pins.pin(days.front().id(), false);
}

DataController& DataController::shared() {
    // Never destroyed: the store stays open until the process ends, whatever is torn down before.
    static DataController* const instance = new DataController(
        {AccountGuard::shared(), PinStore::shared(), IconStore::shared(), UserDefaults::standard(), BundleInfo::main(),
         AppPaths::current(), AppRuntime::isPreview(), Clock::now(), [](ModelContainer& container) {
             // Never destroyed, because the mirror keeps using it for as long as the process's one
             // controller lives.
             static auto* const scheduler = new QtScheduler;
             return std::make_unique<StoreMirror>(container, FolderCloudConfiguration::fromEnvironment(), *scheduler);
         }});
    return *instance;
}

std::filesystem::path DataController::recoveryDirectory(const AppPaths& paths, bool isPreview) {
    return paths.applicationSupport() / (isPreview ? "KelvoPreview" : "Kelvo") / "Recovery";
}

std::filesystem::path DataController::recoveryDirectory() {
    return recoveryDirectory(AppPaths::current(), AppRuntime::isPreview());
}

std::string DataController::deviceID(UserDefaults& defaults) {
    if (auto stored = defaults.string("syncDeviceID")) return *stored;
    const std::string created = UUID::random().uuidString();
    // Stored before it is returned, so the next call finds this id and does not make another.
    defaults.set("syncDeviceID", created);
    return created;
}

std::vector<std::shared_ptr<ModelObject>> DataController::activeEvents(ModelContext& context) const {
    Rows rows = context.fetch(EventEntity::notDeleted());
    const std::unordered_set<UUID> purged = revisionStore_.purgedEventIDs(context);
    std::unordered_set<UUID> seen;
    seen.reserve(rows.size());
    // Each id is read once: the first row of a day is the day, unless the day is purged.
    std::erase_if(rows, [&](const auto& row) {
        const UUID id = row->get(EventEntity::id);
        // With rows A1, B1, A2 and B purged, only A1 stays: A2 repeats an id and B1 is purged.
        return !seen.insert(id).second || purged.contains(id);
    });
    return rows;
}

std::vector<std::shared_ptr<ModelObject>> DataController::activeEventsAmong(
    ModelContext& context, const std::unordered_set<UUID>& eventIDs) const {
    const std::unordered_set<UUID> purged = revisionStore_.purgedEventIDs(context);
    Rows rows;
    for (const UUID& eventID : eventIDs) {
        if (purged.contains(eventID)) continue;
        for (const auto& row : context.fetch(EventEntity::withID(eventID))) {
            // Skips trashed rows without giving up on the day: a later row of the same id outside
            // the trash still counts, as it does in activeEvents().
            if (row->get(EventEntity::deletedAt)) continue;
            rows.push_back(row);
            break;
        }
    }
    // The ids come out of a hash set in no useful order, so sorting by row key brings back store
    // order.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->persistentID() < b->persistentID(); });
    return rows;
}

std::vector<std::shared_ptr<ModelObject>> DataController::trashedEvents(ModelContext& context) const {
    // Duplicates go before the sort, so a day is ranked by its first row in the store: rows
    // trashed at 3 and then 9 rank the day at 3.
    Rows rows = uniqueDays(context.fetch(EventEntity::trashed()));
    const auto trashedAt = [](const auto& row) { return row->get(EventEntity::deletedAt).value_or(Date::distantPast()); };
    // Comparing with > puts the latest first, and the stable sort is what keeps store order for
    // equal times.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return trashedAt(a) > trashedAt(b); });
    return rows;
}

std::vector<ConflictGroup> DataController::pendingConflicts(ModelContext& context) {
    return RevisionStore::pendingConflictsReadInFull(context);
}

void DataController::reconcileSyncedState(ModelContext& context, Date now) const {
    reconcile(context, [&] {
        revisionStore_.reconcileSyncedState(context, now);
        // A full run has no result to report; the value only fits the signature shared with the
        // partial run.
        return false;
    });
}

bool DataController::reconcileSyncedStatePart(ModelContext& context, Date now, std::size_t dayLimit,
                                              std::unordered_set<UUID>& run) const {
    return reconcile(context, [&] { return revisionStore_.reconcileSyncedStatePart(context, now, dayLimit, run); });
}

bool DataController::reconcile(ModelContext& context, const std::function<bool()>& run) const {
    // Must be read before the run: afterwards the caller's unsaved changes and the run's own can
    // no longer be told apart.
    const bool startedClean = !context.hasChanges();
    try {
        return run();
    } catch (...) {
        // A context that already had changes is left alone, because a rollback would also discard
        // the caller's edits.
        if (startedClean) context.rollback();
        throw;
    }
}

}  // namespace kelvo
