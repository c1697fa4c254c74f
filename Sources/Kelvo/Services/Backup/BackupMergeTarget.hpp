#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>

#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

// What a backup merge needs of the store owner's histories.
class BackupRevisionAccess {
public:
    virtual ~BackupRevisionAccess() = default;

    // The days whose history ends in a purge.
    virtual std::unordered_set<UUID> purgedEventIDs(ModelContext& context) = 0;
    // Every day that has a history, purged or not.
    virtual std::unordered_set<UUID> recordedEventIDs(ModelContext& context) = 0;
    // Records the revision of a day just inserted into `context`, unsaved; `newHistory`: the day is
    // known to have none yet, so no history is read.
    virtual void insertRevision(ModelObject& event, bool newHistory, ModelContext& context) = 0;
};

// Where one merge writes: the store's context and histories, the icon files, the pin and the
// settings of that same store's local copy, never assumed to be the running copy's.
struct BackupMergeTarget {
    ModelContext& context;
    BackupRevisionAccess& revisions;
    IconStoreAccess& icons;
    std::function<std::optional<UUID>()> pinnedID;
    // Pins the day and announces it as the copy does.
    std::function<void(const UUID& eventID)> pin;
    // Returns when writes are allowed, else throws EventValidationError.
    std::function<void()> requireWritableSession;
    // Takes the backup's settings map when they are to be restored.
    std::function<void(const std::map<std::string, std::string>& settings)> applySettings;
    // Empty when nothing else follows the store.
    std::function<void()> dataChanged;
};

}  // namespace kelvo
