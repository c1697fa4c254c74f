/*
 * Queries the revision store anew for issues and conflicts, but takes active days from the shared
 * kept list, whatever context is passed.
 */
#include "Kelvo/Services/Store/ConflictStoreReads.hpp"

namespace kelvo {

std::vector<UUID> ConflictStoreReads::revisionIssues(ModelContext& context) {
    return store_.revisionStore().revisionIssues(context);
}

std::vector<ConflictGroup> ConflictStoreReads::pendingConflicts(ModelContext& context) {
    return store_.revisionStore().pendingConflicts(context);
}

std::vector<EventReference> ConflictStoreReads::activeEvents(ModelContext&) { return *days_.current(); }

}  // namespace kelvo
