/*
 * Produces the ChangeLogRead and CloudKeyValueRead seeds by running the real cloud writers in a
 * scratch folder and reading back the files they leave. Seed days pass through row mappings into
 * model rows, are encoded into log entries against an asset store, and end up as lines appended to
 * one log. The key-value seed needs an account and a device ID on disk, since its path is built
 * from both. Fixed IDs and times derived from seedCreated stand in for generated ones. Failures
 * become exceptions, which end the run before the affected seed is written.
 */
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoPlatform/FolderCloud/ChangeLogEntry.hpp"
#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"
#include "KelvoPlatform/FolderCloud/CloudAssetStore.hpp"
#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"
#include "KelvoPlatform/FolderCloud/CloudRecordCoding.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"
#include "SeedAsset.hpp"
#include "SeedDays.hpp"
#include "SeedFiles.hpp"
#include "Seeds.hpp"

namespace kelvo::seeds {
namespace {

const std::string deviceID = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// The row must already be filled by its mapping, because both the type name and the encoded fields
// are taken from it.
ChangeLogEntry saved(std::int64_t seq, const std::shared_ptr<ModelObject>& row, const std::string& record,
                     const CloudAssetStore& assets) {
    std::error_code error;
    // Times follow the sequence: seq 3 is stamped three seconds after seedCreated, at 760'000'003.
    ChangeLogEntry entry{.seq = seq, .time = seedCreated.timeIntervalSinceReferenceDate() + static_cast<double>(seq),
                         .type = row->entity().name(), .record = record, .op = ChangeLogEntry::Operation::save,
                         .fields = CloudRecordCoding::encode(*row, assets, error)};
    // The error is filled while the entry is being initialised, so it can be tested only once the
    // whole entry exists.
    if (error) throw std::system_error(error);
    return entry;
}

// A computer's log as the mirror writes it: a day with its image, its revision and attachment,
// another day, and a removal.
std::string changeLog(const std::filesystem::path& scratch) {
    const ConfinedPath root = ConfinedPath::openRoot(scratch);
    const CloudAssetStore assets(root / "assets");
    std::vector<Event> days = seedDays();
    // The image has to be set before the row and the revision below are built, as both take their
    // content from this day.
    days[0].setIconImageData(std::string(seedAssetBytes));

    const auto firstDay = ModelObject::make(EventEntity::description());
    EventRowMapping::write(days[0], *firstDay, ImageBytes::included);
    const auto secondDay = ModelObject::make(EventEntity::description());
    EventRowMapping::write(days[1], *secondDay, ImageBytes::included);
    // Parsing returns an optional that is dereferenced at once, so the literal must remain a
    // well-formed UUID.
    const EventRevision revision(*UUID::parse("9C5B94B1-35AD-49BB-B118-8E8FC24ABF80"), days[0].id(), std::nullopt,
                                 deviceID, seedCreated, EventSyncPayload(days[0], false, TimeZone::utc()), {});
    const auto revisionRow = ModelObject::make(EventRevisionEntity::description());
    EventRevisionRowMapping::write(revision, *revisionRow);
    const auto attachmentRow = ModelObject::make(EventAttachmentEntity::description());
    EventAttachmentRowMapping::write(EventAttachment(std::string(seedAssetBytes)), *attachmentRow);

    // Entries 4 and 5 name the same record, so a reader meets a save of the second day and then
    // its removal. The removal has no row behind it, which is why its type is spelled out and it
    // carries no fields.
    const std::vector<ChangeLogEntry> entries{
        saved(1, firstDay, days[0].id().uuidString(), assets),
        saved(2, revisionRow, revision.revisionID().uuidString(), assets),
        saved(3, attachmentRow, "A5F1C2D3-0B4E-4F6A-8C7D-9E0F1A2B3C4D", assets),
        saved(4, secondDay, days[1].id().uuidString(), assets),
        ChangeLogEntry{.seq = 5, .time = seedCreated.timeIntervalSinceReferenceDate() + 5, .type = "Event",
                       .record = days[1].id().uuidString(), .op = ChangeLogEntry::Operation::remove},
    };
    std::vector<std::string> lines;
    for (const ChangeLogEntry& entry : entries) lines.push_back(entry.line());
    // Lines are appended, so the scratch folder must not already hold a log or the seed would have
    // more than five entries.
    if (const std::error_code error = ChangeLogFile::append(root / "changes.log", lines)) throw std::system_error(error);
    return readWhole(scratch / "changes.log");
}

// This computer's key-value file after one exchange, one value of every kind the store keeps.
std::string keyValueFile(const std::filesystem::path& scratch) {
    // Both folders lie inside the scratch folder, which keeps the store away from the user's own
    // cloud folder and configuration.
    const FolderCloudConfiguration configuration{scratch / "root", scratch / "config"};
    SignedInState state;
    state.account = "seed";
    state.status = CloudAccountStatus::available;
    if (const std::error_code error = state.write(configuration)) throw std::system_error(error);
    // The ID is stored with a line end, while the file name read back at the end of this function
    // uses it without one.
    if (const std::error_code error = AtomicFile::write(configuration.deviceIDFile(), deviceID + "\n")) {
        throw std::system_error(error);
    }
    // A named object, so the clock stays at seedCreated until the function returns, through the
    // set calls and the exchange.
    const Clock::ScopedOverride now(seedCreated);
    ManualScheduler scheduler;
    CloudKeyValueStore store(configuration, scheduler);
    // A string, a boolean, an integer, a fraction and raw bytes, in that order.
    store.set("sortMode", DefaultsValue("daysAsc"));
    store.set("showLunar", DefaultsValue(true));
    store.set("reminderHour", DefaultsValue(9));
    store.set("fontScale", DefaultsValue(1.25));
    store.set("customThemes", DefaultsValue(DefaultsValue::Bytes{{0x7B, 0x7D}}));
    if (!store.synchronize()) throw std::runtime_error("the key-value store wrote nothing");
    return readWhole(configuration.keyValueFolder("seed") / (deviceID + ".json"));
}

}  // namespace

void writeCloudSeeds(const std::filesystem::path& corpus) {
    // Shared by both writers, which use different names in it; it must outlive the read of the
    // key-value file.
    const ScratchFolder scratch;
    const std::string log = changeLog(scratch.path());
    write(corpus / "ChangeLogRead", "five-lines", log);
    // Dropping the last 20 bytes ends the text inside the fifth entry, whose record ID alone is 36
    // characters, as an interrupted append would. The log must stay longer than 20 bytes, or the
    // subtraction would wrap around.
    write(corpus / "ChangeLogRead", "torn-last-line", log.substr(0, log.size() - 20));
    write(corpus / "CloudKeyValueRead", "five-values", keyValueFile(scratch.path()));
}

}  // namespace kelvo::seeds
