/*
 * Passes both calls on to the object that owner_() returns, asking for it at each call and keeping
 * no reference.
 */
#include "Kelvo/Services/StoreBackupRevisions.hpp"

#include "Kelvo/Services/DataController.hpp"

namespace kelvo {

std::unordered_set<UUID> StoreBackupRevisions::purgedEventIDs(ModelContext& context) {
    return owner_().revisionStore().purgedEventIDs(context);
}

void StoreBackupRevisions::insertFirstRevision(ModelObject& event, ModelContext& context) {
    owner_().insertRevision(event, false, context);
}

}  // namespace kelvo
