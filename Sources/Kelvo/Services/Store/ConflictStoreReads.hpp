#pragma once

#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"

namespace kelvo {

// The conflict center's reads on the store owner.
class ConflictStoreReads : public ConflictStoreAccess {
public:
    explicit ConflictStoreReads(DataController& store) : store_(store) {}

    ModelContext& mainContext() override { return store_.container().mainContext(); }
    std::vector<UUID> revisionIssues(ModelContext& context) override;
    std::vector<ConflictGroup> pendingConflicts(ModelContext& context) override;
    std::vector<Event> activeEvents(ModelContext& context) override;

private:
    DataController& store_;
};

}  // namespace kelvo
