// Ending a day's conflict by adopting one of its current versions.

#include <algorithm>

#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/StoreMaintenance.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"

namespace kelvo {
namespace {

constexpr std::string_view versionsChangedMessage = "冲突版本已变化，请重新处理";
constexpr std::string_view newVersionArrivedMessage = "比较期间又收到新版本，请重新核对候选。";

}  // namespace

// Adopting deletes no competing revision. It appends a new one whose parent is the adopted tip and
// whose resolved list names the other tips: with tips A, B and C and B adopted, the parent is B
// and the list is A, C.
void DataController::resolveConflict(const UUID& eventID, const UUID& adoptRevisionID,
                                     const std::optional<std::set<UUID>>& expectedRevisionIDs, ModelContext& context) {
    accountGuard_.requireWritableSession();
    revisionStore_.requireSupportedHistory(eventID, context);
    std::vector<EventRevision> history;
    for (const auto& row : context.fetch(EventRevisionEntity::withEventID(eventID))) {
        history.push_back(EventRevisionRowMapping::revision(*row));
    }
    const std::vector<EventRevision> tips = RevisionGraph::pendingConflictTips(history);
    const auto adopted = std::find_if(tips.begin(), tips.end(),
                                      [&](const EventRevision& tip) { return tip.revisionID() == adoptRevisionID; });
    // The chosen revision may have stopped being a tip since the user saw it, for instance after a
    // resolution elsewhere; a tip whose payload cannot be decoded is refused with the same
    // message.
    if (adopted == tips.end()) throw EventValidationError(versionsChangedMessage);
    const std::optional<EventSyncPayload> payload = adopted->payload();
    if (!payload) throw EventValidationError(versionsChangedMessage);
    // The whole set must match, not just the adopted tip: if the user compared A and B and C has
    // since arrived, adopting A would also settle C unseen. Without an expected set this check is
    // skipped.
    if (expectedRevisionIDs) {
        std::set<UUID> current;
        for (const EventRevision& tip : tips) current.insert(tip.revisionID());
        if (current != *expectedRevisionIDs) throw EventValidationError(newVersionArrivedMessage);
    }
    // Validation and the image lookup come before this method changes any row, so a throw here
    // needs no rollback.
    payload->validate(eventID, TimeZone::system());
    const std::optional<std::string> image = revisionStore_.attachmentData(*payload, context, true);
    std::vector<UUID> resolved;
    for (const EventRevision& tip : tips) {
        if (tip.revisionID() != adoptRevisionID) resolved.push_back(tip.revisionID());
    }

    try {
        const auto rows = context.fetch(EventEntity::withID(eventID));
        // An adopted tombstone deletes every row of the day, while a live version is written to
        // the first row, or to a new one when the day has none.
        if (payload->purged) {
            for (const auto& row : rows) context.deleteObject(row);
        } else {
            std::shared_ptr<ModelObject> row = rows.empty() ? nullptr : rows.front();
            if (!row) {
                row = ModelObject::make(EventEntity::description());
                row->set(EventEntity::id, eventID);
                context.insert(row);
            }
            // Further rows of the day are the reconciliation's.
            StoreMaintenance::applyArchivedPayload(*payload, image, *row);
        }
        const EventRevision resolution(UUID::random(), eventID, adoptRevisionID, deviceID(defaults_), Clock::now(),
                                       *payload, resolved);
        auto revisionRow = ModelObject::make(EventRevisionEntity::description());
        EventRevisionRowMapping::write(resolution, *revisionRow);
        context.insert(revisionRow);
        // Reconciling before the save puts its changes and the resolution into one commit, so a
        // failure in either rolls back both.
        revisionStore_.reconcileSyncedState(context, Clock::now());
        context.save();
    } catch (...) {
        context.rollback();
        throw;
    }

    // The context's rollback does not reach the pins, so the pin is released only after the purge
    // is stored.
    if (payload->purged) pins_.releaseIfPinned(eventID);
    shell_.dataChanged();
}

}  // namespace kelvo
