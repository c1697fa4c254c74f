#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "FuzzFiles.hpp"
#include "FuzzInput.hpp"
#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"
#include "KelvoPlatform/FolderCloud/CloudAssetStore.hpp"
#include "KelvoPlatform/FolderCloud/CloudRecordCoding.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogReader.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"
#include "SeedAsset.hpp"

namespace {

using namespace kelvo;

const ConfinedPath& root() {
    static const ConfinedPath opened = ConfinedPath::openRoot(fuzzFolder());
    return opened;
}

const CloudAssetStore& assets() {
    static const CloudAssetStore store = [] {
        CloudAssetStore made(root() / "assets");
        std::error_code error;
        (void)made.put(std::string(seedAssetBytes), error);
        return made;
    }();
    return store;
}

const std::map<std::string, const EntityDescription*>& entities() {
    static const std::map<std::string, const EntityDescription*> byType{
        {"Event", &EventEntity::description()},
        {"EventRevision", &EventRevisionEntity::description()},
        {"EventAttachment", &EventAttachmentEntity::description()},
    };
    return byType;
}

// What an import makes of a saved line: the row's values, then the day, revision or attachment
// the rest of the application reads from that row.
void apply(const ChangeLogEntry& entry) {
    const auto entity = entities().find(entry.type);
    if (entity == entities().end() || entry.op != ChangeLogEntry::Operation::save) return;
    (void)CloudRecordCoding::awaitedAssets(*entity->second, entry.fields, assets());
    const auto values = CloudRecordCoding::decode(*entity->second, entry.fields, assets());
    if (!values) return;
    try {
        const auto row = ModelObject::make(*entity->second);
        for (std::size_t index = 0; index < values->size(); ++index) row->setStoredValue(index, (*values)[index]);
        if (entry.type == "Event") {
            (void)EventRowMapping::event(*row, ImageBytes::included);
        } else if (entry.type == "EventRevision") {
            const EventRevision revision = EventRevisionRowMapping::revision(*row);
            (void)revision.payload();
            (void)revision.resolvedRevisionIDs();
        } else {
            (void)EventAttachmentRowMapping::attachment(*row);
        }
    } catch (const std::exception&) {
    }
}

// A line that reads as an entry is written back as the same entry.
void checkRoundTrip(const ChangeLogEntry& entry) {
    const auto again = ChangeLogEntry::parse(entry.line());
    if (!again || again->seq != entry.seq || again->time != entry.time || again->type != entry.type ||
        again->record != entry.record || again->op != entry.op || again->fields != entry.fields) {
        __builtin_trap();
    }
}

}  // namespace

// Another computer's folder as a sync service delivered it: its changes.log read a batch at a time
// from where the last reading ended, each entry applied as an import does, and its positions file;
// and the tail this computer reads of its own log. Both files hold the same input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DeviceLogFolder folder(root() / "device");
    writeFuzzFile(fuzzFolder() / folder.openLog().relative(), fuzzInput(data, size));
    writeFuzzFile(fuzzFolder() / folder.positionsFile().relative(), fuzzInput(data, size));
    DeviceLogPlace place;
    std::int64_t afterSeq = 0;
    for (int batch = 0; batch < 8; ++batch) {
        const DeviceLogReader::Reading reading = DeviceLogReader::read(folder, afterSeq, place, 4);
        for (const DeviceLogReader::Line& line : reading.lines) {
            checkRoundTrip(line.entry);
            apply(line.entry);
        }
        if (!reading.batchFull) break;
        place = reading.end;
        afterSeq = reading.lastSeq;
    }
    (void)folder.readPositions();
    (void)ChangeLogFile::tail(folder.openLog());
    (void)ChangeLogFile::firstSeq(folder.openLog());
    return 0;
}
