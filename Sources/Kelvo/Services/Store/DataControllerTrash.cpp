// Moving days to the trash and back, and purging the trash.

#include <QUndoStack>

#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/TrashUndoCommand.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {
namespace {

// Writes `deletedAt`, records the revision and saves; on failure the context and the day's
// deletion time go back as they were.
template <typename Record>
void moveAndSave(ModelObject& event, std::optional<Date> deletedAt, ModelContext& context, Record record) {
    const std::optional<Date> previous = event.get(EventEntity::deletedAt);
    event.set(EventEntity::deletedAt, deletedAt);
    try {
        // The new deletion time is already on the row here, because the revision is built from the
        // row's current values.
        record();
        context.save();
    } catch (...) {
        context.rollback();
        // Comes after the rollback, so the object the caller still holds ends with its earlier
        // deletion time whatever the rollback did to it.
        event.set(EventEntity::deletedAt, previous);
        throw;
    }
}

}  // namespace

// The pin, the undo stack and the selection are touched only after the save has succeeded, so a
// failed removal leaves all three as they were.
void DataController::remove(const std::shared_ptr<ModelObject>& event, ModelContext& context, QUndoStack* undo) {
    accountGuard_.requireWritableSession();
    const UUID eventID = event->get(EventEntity::id);
    const bool wasPinned = pins_.isPinned(eventID);
    revisionStore_.requireSupportedHistory(eventID, context);
    moveAndSave(*event, Clock::now(), context, [&] { insertRevision(*event, false, context); });

    if (wasPinned) pins_.pin(std::nullopt, true);
    // The pin is already cleared by now, so the command is given the earlier state. The stack
    // takes ownership of the command and calls its redo() during push, when the day is already in
    // the trash.
    if (undo) undo->push(new TrashUndoCommand(*this, context, eventID, wasPinned));
    if (shell_.selectedID() == eventID) shell_.setSelectedID(std::nullopt);
    shell_.dataChanged();
}

// With pinned false the current pin is left alone; it does not unpin anything.
void DataController::restore(const std::shared_ptr<ModelObject>& event, ModelContext& context, bool pinned) {
    accountGuard_.requireWritableSession();
    const UUID eventID = event->get(EventEntity::id);
    revisionStore_.requireSupportedHistory(eventID, context);
    moveAndSave(*event, std::nullopt, context, [&] { insertRevision(*event, false, context); });

    if (pinned) pins_.pin(eventID, true);
    shell_.dataChanged();
}

// All days go in a single save: if one of them throws, the rollback brings back the days handled
// before it too. Days skipped as active do not count in the result.
std::int64_t DataController::emptyTrash(ModelContext& context) {
    accountGuard_.requireWritableSession();
    const std::vector<std::shared_ptr<ModelObject>> trash = trashedEvents(context);
    if (trash.empty()) return 0;

    std::vector<UUID> purged;
    std::vector<std::string> iconNames;
    try {
        for (const auto& trashed : trash) {
            const UUID eventID = trashed->get(EventEntity::id);
            const auto rows = context.fetch(EventEntity::withID(eventID));
            // Still active on some row: the reconciliation brings the rows to the history's current
            // version, and purging would take that version away.
            const bool active = std::any_of(rows.begin(), rows.end(),
                                            [](const auto& row) { return !row->get(EventEntity::deletedAt); });
            if (active) continue;
            revisionStore_.requireSupportedHistory(eventID, context);
            // The tombstone is built from the trashed row, so it has to be recorded before the
            // rows are deleted. In a store without revisions this call adds nothing and only the
            // rows go.
            insertRevision(*trashed, true, context);
            for (const auto& row : rows) {
                // The names are gathered while the rows still exist, but the files wait until
                // after the save; otherwise a rollback would bring back rows whose icons are gone.
                if (auto name = row->get(EventEntity::iconFile)) iconNames.push_back(std::move(*name));
                context.deleteObject(row);
            }
            purged.push_back(eventID);
        }
        // Reached when every trashed day was skipped as active, so there is nothing to save or
        // announce.
        if (purged.empty()) return 0;
        context.save();
    } catch (...) {
        context.rollback();
        throw;
    }

    for (const UUID& eventID : purged) pins_.releaseIfPinned(eventID);
    icons_.deleteUnreferenced(iconNames, context);
    if (const auto selected = shell_.selectedID();
        selected && std::find(purged.begin(), purged.end(), *selected) != purged.end()) {
        shell_.setSelectedID(std::nullopt);
    }
    shell_.dataChanged();
    return static_cast<std::int64_t>(purged.size());
}

}  // namespace kelvo
