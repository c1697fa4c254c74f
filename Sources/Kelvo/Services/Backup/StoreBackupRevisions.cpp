/*
 * Lets a backup merge read which events have histories or were purged, and add revisions through
 * the store owner.
 */
#include "Kelvo/Services/Backup/StoreBackupRevisions.hpp"

#include "Kelvo/Services/Store/DataController.hpp"

namespace kelvo {

std::unordered_set<UUID> StoreBackupRevisions::purgedEventIDs(ModelContext& context) {
    return owner_().revisionStore().purgedEventIDs(context);
}

std::unordered_set<UUID> StoreBackupRevisions::recordedEventIDs(ModelContext& context) {
    if (!RevisionStore::hasRevisions(context)) return {};
    std::unordered_set<UUID> recorded;
    for (const auto& history : RevisionStore::histories(context)) recorded.insert(history.eventID);
    return recorded;
}

void StoreBackupRevisions::insertRevision(ModelObject& event, bool newHistory, ModelContext& context) {
    // The caller decides whether the event starts a history; nothing here checks that against
    // recordedEventIDs().
    if (newHistory) {
        owner_().insertFirstRevision(event, context);
    } else {
        owner_().insertRevision(event, false, context);
    }
}

}  // namespace kelvo
