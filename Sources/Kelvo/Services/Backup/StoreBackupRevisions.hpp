#pragma once

#include <functional>

#include "Kelvo/Services/Backup/BackupMergeTarget.hpp"

namespace kelvo {

class DataController;

// The store owner's histories as a backup merge reaches them. The owner is asked for at each use,
// so the application's one can be named before it exists.
class StoreBackupRevisions : public BackupRevisionAccess {
public:
    explicit StoreBackupRevisions(std::function<DataController&()> owner) : owner_(std::move(owner)) {}

    std::unordered_set<UUID> purgedEventIDs(ModelContext& context) override;
    std::unordered_set<UUID> recordedEventIDs(ModelContext& context) override;
    void insertRevision(ModelObject& event, bool newHistory, ModelContext& context) override;

private:
    std::function<DataController&()> owner_;
};

}  // namespace kelvo
