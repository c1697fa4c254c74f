#include "Kelvo/Services/Store/ConflictStoreReads.hpp"

#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {

std::vector<UUID> ConflictStoreReads::revisionIssues(ModelContext& context) {
    return store_.revisionStore().revisionIssues(context);
}

std::vector<ConflictGroup> ConflictStoreReads::pendingConflicts(ModelContext& context) {
    return DataController::pendingConflicts(context);
}

std::vector<Event> ConflictStoreReads::activeEvents(ModelContext& context) {
    std::vector<Event> days;
    for (const auto& row : store_.activeEvents(context)) days.push_back(EventRowMapping::event(*row, ImageBytes::omitted));
    return days;
}

}  // namespace kelvo
