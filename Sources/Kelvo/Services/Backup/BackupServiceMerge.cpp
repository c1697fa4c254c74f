// Merging a backup into a store: new days only, as one transaction.

#include <exception>
#include <unordered_map>
#include <utility>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Backup/BackupService.hpp"
#include "KelvoCore/Engine/EventPinning.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

// Fixed for good: every computer must derive the same id for the same purged day.
const UUID restoredNamespace = *UUID::parse("5F1B7C1E-2A4D-4C3B-9E57-6B0D3A8C4E21");

struct StoredDays {
    std::unordered_set<UUID> ids;
    // The first row of each day that is not in the trash.
    std::unordered_map<UUID, std::shared_ptr<ModelObject>> active;
};

StoredDays storedDays(ModelContext& context) {
    StoredDays days;
    for (auto& row : context.fetch(EventEntity::all())) {
        const UUID id = row->get(EventEntity::id);
        days.ids.insert(id);
        if (!row->get(EventEntity::deletedAt)) days.active.try_emplace(id, std::move(row));
    }
    return days;
}

// The days the merge brought in, the icon files it wrote, and who may take the pin.
struct MergeWork {
    std::unordered_map<UUID, EventReference> inserted;
    std::vector<std::string> iconFiles;
    std::int64_t imported = 0;
};

void insertRecord(const BackupEvent& record, const UUID& id, bool newHistory, const BackupMergeTarget& target,
                  const TimeZone& timeZone, const TimeZone& systemTimeZone, MergeWork& work) {
    Event event = record.makeEvent(std::nullopt, systemTimeZone);
    // Validation has refused text that is not strict Base64 already.
    const std::optional<std::string> bytes = record.iconBase64 ? base64Decode(*record.iconBase64) : std::nullopt;
    if (bytes) {
        const QImage image =
            IconStore::validatedImage(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
        work.iconFiles.push_back(target.icons.savePNG(image));
        event.setIconFile(work.iconFiles.back());
    }
    event.setId(id);
    // As decoded, not re-encoded: the bytes other computers receive stay the backup's.
    event.setIconImageData(bytes);
    if (!event.dateTimeZoneID()) event.setDateTimeZoneID(timeZone.identifier());
    auto row = ModelObject::make(EventEntity::description());
    EventRowMapping::write(event, *row, ImageBytes::included);
    target.context.insert(row);
    target.revisions.insertRevision(*row, newHistory, target.context);
    work.inserted.emplace(id, std::make_shared<const Event>(std::move(event)));
    ++work.imported;
}

// The days of the document's pinned records that the store now has outside the trash, in
// document order.
std::vector<EventReference> pinCandidates(const std::vector<std::pair<UUID, bool>>& recordIDs, const MergeWork& work,
                                          const StoredDays& stored) {
    std::vector<EventReference> candidates;
    std::unordered_set<UUID> seen;
    for (const auto& [id, pinned] : recordIDs) {
        if (!pinned || !seen.insert(id).second) continue;
        if (const auto found = work.inserted.find(id); found != work.inserted.end()) {
            candidates.push_back(found->second);
        } else if (const auto row = stored.active.find(id); row != stored.active.end()) {
            candidates.push_back(std::make_shared<const Event>(EventRowMapping::event(*row->second, ImageBytes::omitted)));
        }
    }
    return candidates;
}

}  // namespace

UUID BackupService::restoredID(const UUID& purgedID, const std::unordered_set<UUID>& purged) {
    UUID id = UUID::nameBased(restoredNamespace, purgedID.uuidString());
    // Each step leaves the purged set, which is finite, so the chain ends.
    for (std::size_t step = 0; purged.contains(id) && step <= purged.size(); ++step) {
        id = UUID::nameBased(restoredNamespace, id.uuidString());
    }
    return id;
}

ImportSummary BackupService::merge(const BackupFile& backup, const BackupMergeTarget& target, bool restoreSettings,
                                   Date now, const TimeZone& timeZone) {
    if (backup.version != 1 && backup.version != 2) throw EventValidationError("备份版本不受支持");
    target.requireWritableSession();
    const std::unordered_set<UUID> purged = target.revisions.purgedEventIDs(target.context);
    const std::unordered_set<UUID> recorded = target.revisions.recordedEventIDs(target.context);
    const StoredDays stored = storedDays(target.context);
    const TimeZone systemTimeZone = TimeZone::system();

    // Every record under the id its day has in this store.
    std::vector<std::pair<UUID, bool>> recordIDs;
    recordIDs.reserve(backup.events.size());
    for (const BackupEvent& record : backup.events) {
        recordIDs.emplace_back(purged.contains(record.id) ? restoredID(record.id, purged) : record.id, record.pinned);
    }

    MergeWork work;
    try {
        std::unordered_set<UUID> taken = stored.ids;
        for (const BackupEvent& record : BackupCodec::newEvents(backup, stored.ids)) {
            const UUID id = purged.contains(record.id) ? restoredID(record.id, purged) : record.id;
            // A purged day imported before is found under its restored id.
            if (!taken.insert(id).second) continue;
            insertRecord(record, id, !recorded.contains(id), target, timeZone, systemTimeZone, work);
        }
        target.context.save();
    } catch (...) {
        target.context.rollback();
        for (const std::string& name : work.iconFiles) target.icons.remove(name);
        throw;
    }

    if (!target.pinnedID()) {
        const std::vector<EventReference> candidates = pinCandidates(recordIDs, work, stored);
        if (!candidates.empty()) {
            if (const EventReference keeper = EventPinning::chooseKeeper(candidates, now, timeZone)) target.pin(keeper->id());
        }
    }
    if (restoreSettings && backup.settings) target.applySettings(*backup.settings);
    if (target.dataChanged) target.dataChanged();
    return {work.imported, static_cast<std::int64_t>(backup.events.size()) - work.imported};
}

}  // namespace kelvo
