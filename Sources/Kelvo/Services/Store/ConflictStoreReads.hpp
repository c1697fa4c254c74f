#pragma once

#include <memory>

#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"

namespace kelvo {

// The conflict center's reads on the store owner.
class ConflictStoreReads : public ConflictStoreAccess {
public:
    // The days come from `days`, shared with the store owner's other readers; it must outlive this.
    ConflictStoreReads(DataController& store, ActiveDays& days) : store_(store), days_(days) {}
    // With shared days of its own.
    explicit ConflictStoreReads(DataController& store)
        : store_(store), ownDays_(std::make_unique<ActiveDays>(store)), days_(*ownDays_) {}

    ModelContext& mainContext() override { return store_.container().mainContext(); }
    std::vector<UUID> revisionIssues(ModelContext& context) override;
    std::vector<ConflictGroup> pendingConflicts(ModelContext& context) override;
    std::vector<EventReference> activeEvents(ModelContext& context) override;
    // Any change of the store's data moves it, histories included.
    std::optional<std::uint64_t> dataGeneration() override { return days_.generation(); }

private:
    DataController& store_;
    std::unique_ptr<ActiveDays> ownDays_;
    ActiveDays& days_;
};

}  // namespace kelvo
