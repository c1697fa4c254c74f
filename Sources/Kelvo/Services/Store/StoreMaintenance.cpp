/*
 * Moves data of older stores into the form the current code works with, and writes one synced
 * payload onto a day row. The pin path picks a way to open the old store by its version number,
 * turns the marked rows into temporary events, lets EventPinning choose one and hands the result
 * to the pin store. The zone and icon steps work on a context that is already open: they fetch
 * only rows with a gap, fill it, and save once at the end if something changed. The payload writer
 * neither saves nor inserts, so its caller does both.
 */
#include "Kelvo/Services/Store/StoreMaintenance.hpp"

#include <stdlib.h>

#include <memory>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "Kelvo/Services/Store/IconFiles.hpp"
#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "KelvoCore/Engine/EventPinning.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/FrozenEventEntities.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/StoreFileSnapshot.hpp"

namespace kelvo {
namespace {

// Splits three cases in exportLegacyPins: a version 5 store is left alone, version 4 is opened
// where it lies, and version 3 is copied first.
constexpr int legacyPinVersion = 4;

// A folder only this user can enter, removed with what it holds when the scope ends.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the six X characters in place, so the pattern must be a mutable string,
        // and after the call it holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-legacy-pins-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload reports a failed removal instead of throwing, which a destructor
        // must not do; the folder then stays behind.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Two copies would own one folder, and the first to be destroyed would delete it under the
    // other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The pinned legacy row as a transient day, only for the keeper choice.
EventReference legacyDay(const ModelObject& row) {
    const std::optional<Recurrence> recurrence = Recurrence::decode(row.get(SchemaV4Event::recurrenceRaw));
    // Any calendar text other than "lunar" counts as solar, and a recurrence that does not decode
    // counts as none. The reminder, note and display values are fixed fillers, since only the id
    // of the chosen day is used afterwards.
    return std::make_shared<const Event>(Event::Arguments{
        .id = row.get(SchemaV4Event::id),
        .name = row.get(SchemaV4Event::name),
        .calendarKind = row.get(SchemaV4Event::calendarKindRaw) == "lunar" ? CalendarKind::lunar : CalendarKind::solar,
        .targetDate = row.get(SchemaV4Event::targetDate),
        .lunarMonth = row.get(SchemaV4Event::lunarMonth),
        .lunarDay = row.get(SchemaV4Event::lunarDay),
        .isLeapMonth = row.get(SchemaV4Event::isLeapMonth),
        .recurrence = recurrence.value_or(Recurrence::none),
        .startDate = std::nullopt,
        .reminderEnabled = false,
        .reminderHour = 9,
        .reminderMinute = 0,
        .reminderAdvanceDays = 0,
        .note = "",
        .iconFile = std::nullopt,
        .presetIcon = std::nullopt,
        .dateTimeZoneID = row.get(SchemaV4Event::dateTimeZoneID),
        .displayUnit = DisplayUnit::day,
        .displayStyle = DisplayStyle::text,
        .createdAt = row.get(SchemaV4Event::createdAt),
        .deletedAt = std::nullopt,
    });
}

void adoptPins(ModelContainer& legacy, PinStoreAccess& pins, Date now, const TimeZone& timeZone) {
    std::vector<std::shared_ptr<ModelObject>> pinned;
    try {
        pinned = legacy.mainContext().fetch(SchemaV4Event::withPin());
    } catch (const ModelStoreError&) {
        // The pin store has not been touched at this point, so an unreadable legacy store changes
        // nothing there.
        return;
    }
    if (pinned.empty()) return;
    std::vector<UUID> pinnedIDs;
    std::vector<EventReference> days;
    for (const auto& row : pinned) {
        days.push_back(legacyDay(*row));
        pinnedIDs.push_back(days.back()->id());
    }
    // Older stores mark pins per day, so several rows can be marked. With three marked rows,
    // adoptLegacy receives all three ids and at most one keeper, or no keeper if none was chosen.
    const EventReference keeper = EventPinning::chooseKeeper(days, now, timeZone);
    pins.adoptLegacy(pinnedIDs, keeper ? std::optional<UUID>(keeper->id()) : std::nullopt);
}

}  // namespace

void StoreMaintenance::exportLegacyPins(const std::filesystem::path& storeURL, PinStoreAccess& pins, Date now,
                                        const TimeZone& timeZone) {
    try {
        if (!pins.needsLegacyAdoption()) return;
        // Missing files, other applications' files and stores past version 4 (which hold no marks)
        // are all left alone, unopened.
        const std::optional<int> version = StoreFileSnapshot::version(storeURL);
        if (!version || *version > legacyPinVersion) return;
        if (*version == legacyPinVersion) {
            ModelContainer legacy(KelvoSchemaV4(), KelvoLegacyToV4MigrationPlan(),
                                  ModelConfiguration::file(storeURL, true));
            adoptPins(legacy, pins, now, timeZone);
            return;
        }
        // Declared before the container, so it is destroyed after it: the copy is closed before
        // its folder is removed.
        const ScratchFolder scratch;
        const std::filesystem::path copy = scratch.path() / "legacy.store";
        StoreFileSnapshot::copy(storeURL, copy);
        ModelContainer legacy(KelvoSchemaV4(), KelvoLegacyToV4MigrationPlan(), ModelConfiguration::file(copy, true));
        adoptPins(legacy, pins, now, timeZone);
    } catch (...) {
        // The opening goes on without the legacy pin.
    }
}

void StoreMaintenance::anchorLegacyDates(ModelContext& context, const TimeZone& timeZone) {
    const auto rows = context.fetch(EventEntity::withoutTimeZone());
    if (rows.empty()) return;
    // Collected in one pass over the revisions, so the loop below needs no query per row.
    std::unordered_set<UUID> daysWithHistory;
    if (RevisionStore::hasRevisions(context)) {
        for (const auto& revision : context.fetch(EventRevisionEntity::all())) {
            daysWithHistory.insert(revision->get(EventRevisionEntity::eventID));
        }
    }
    bool stamped = false;
    try {
        for (const auto& row : rows) {
            if (daysWithHistory.contains(row->get(EventEntity::id))) continue;
            row->set(EventEntity::dateTimeZoneID, std::optional<std::string>(timeZone.identifier()));
            stamped = true;
        }
        if (stamped) context.save();
    } catch (...) {
        // Takes the zones already set back out of the context, so that a later save by the caller
        // cannot write a half-finished run.
        context.rollback();
        throw;
    }
}

void StoreMaintenance::backfillIconContent(ModelContext& context, const std::filesystem::path& iconDirectory) {
    try {
        bool filled = false;
        const auto rows = context.fetch(EventEntity::withIconFile());
        if (rows.empty()) return;
        // Which days hold bytes, from one read of their sizes: reading every picture to learn it
        // cost about 160 ms at each start of a store with 1,000 pictures.
        const auto stored = context.storedByteCounts(EventEntity::description(), EventEntity::iconImageData);
        for (const auto& row : rows) {
            const auto key = row->persistentID();
            // A row without a persistent id cannot be looked up among the stored sizes, so its own
            // value is asked instead.
            if (key ? stored.contains(*key) : row->get(EventEntity::iconImageData).has_value()) continue;
            // The dereference relies on the fetch above, which returns only rows that name an icon
            // file.
            auto bytes = IconFiles::read(iconDirectory, *row->get(EventEntity::iconFile));
            // A file of exactly the limit is still taken, one byte more is not. A skipped row
            // keeps its gap and is tried again on the next call.
            if (!bytes || bytes->size() > RevisionStore::attachmentLimit) continue;
            row->set(EventEntity::iconImageData, std::optional<Blob>(Blob{std::move(*bytes)}));
            filled = true;
        }
        if (filled) context.save();
    } catch (...) {
        // The rollback can throw as well, and this method must not let a failure reach its caller.
        try {
            context.rollback();
        } catch (...) {
            // Nothing more to undo with.
        }
    }
}

void StoreMaintenance::applyArchivedPayload(const EventSyncPayload& payload, const std::optional<std::string>& image,
                                            ModelObject& row) {
    // The id is not among the fields written, so a new row needs its id beforehand, as
    // followHistory gives it. The row may still be outside any context.
    row.set(EventEntity::name, payload.name);
    row.set(EventEntity::calendarKindRaw, payload.calendarKindRaw);
    row.set(EventEntity::targetDate, payload.targetDate);
    row.set(EventEntity::lunarMonth, payload.lunarMonth);
    row.set(EventEntity::lunarDay, payload.lunarDay);
    row.set(EventEntity::isLeapMonth, payload.isLeapMonth);
    row.set(EventEntity::recurrenceRaw, payload.recurrenceRaw);
    row.set(EventEntity::startDate, payload.startDate);
    row.set(EventEntity::reminderEnabled, payload.reminderEnabled);
    row.set(EventEntity::reminderHour, payload.reminderHour);
    row.set(EventEntity::reminderMinute, payload.reminderMinute);
    row.set(EventEntity::reminderAdvanceDays, payload.reminderAdvanceDays);
    row.set(EventEntity::note, payload.note);
    row.set(EventEntity::presetIconRaw, payload.presetIconRaw);
    row.set(EventEntity::dateTimeZoneID, payload.dateTimeZoneID);
    row.set(EventEntity::displayUnitRaw, payload.displayUnitRaw);
    row.set(EventEntity::displayStyleRaw, payload.displayStyleRaw);
    row.set(EventEntity::createdAt, payload.createdAt);
    row.set(EventEntity::deletedAt, payload.deletedAt);
    // A hash wins over the received file name: hash "ab12" gives "ab12.png", whatever iconFile
    // says.
    row.set(EventEntity::iconFile,
            payload.iconImageHash ? std::optional<std::string>(*payload.iconImageHash + ".png") : payload.iconFile);
    // Without an image the row's old bytes are cleared, so a picture of an earlier version never
    // stays beside new content. followHistory then marks the day as waiting, and a later run
    // writes the bytes once the attachment is there.
    row.set(EventEntity::iconImageData, image ? std::optional<Blob>(Blob{*image}) : std::nullopt);
}

}  // namespace kelvo
