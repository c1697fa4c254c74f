#include "Kelvo/Services/Store/ConflictStoreReads.hpp"

namespace kelvo {

std::vector<UUID> ConflictStoreReads::revisionIssues(ModelContext& context) {
    return store_.revisionStore().revisionIssues(context);
}

std::vector<ConflictGroup> ConflictStoreReads::pendingConflicts(ModelContext& context) {
    return store_.revisionStore().pendingConflicts(context);
}

std::vector<Event> ConflictStoreReads::activeEvents(ModelContext&) {
    std::vector<Event> days;
    for (const EventReference& day : *days_.current()) days.push_back(*day);
    return days;
}

}  // namespace kelvo
