/*
 * Stands in for the store code's neighbours and builds rows and stores for tests. Each fake keeps
 * its state in public fields, which a test sets to steer answers or reads to see what was called.
 * The free functions work in steps: a day becomes a payload, a payload a revision, and the insert
 * helpers write a day or revision into a context. They never save, so rows stay pending until
 * someone else does.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvo/Services/Store/IconFiles.hpp"
#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"

namespace kelvo::testing {

class FakeAccountGuard : public AccountGuardAccess {
public:
    std::optional<std::string> error;
    CloudSyncMode mode = CloudSyncMode::disabled();
    std::filesystem::path store;
    std::filesystem::path local;
    // Mutable because storeURL() is const in the interface, yet each read has to be counted.
    mutable int storeURLReads = 0;

    std::optional<std::string> preparationError() const override { return error; }
    CloudSyncMode preparedMode() const override { return mode; }
    std::filesystem::path storeURL() const override {
        ++storeURLReads;
        return store;
    }
    std::filesystem::path localDirectory() const override { return local; }
    void requireWritableSession() const override {
        if (writeRefusal) throw EventValidationError(*writeRefusal);
    }
    // The sentence the write guard refuses with; none lets every write through.
    std::optional<std::string> writeRefusal;
};

// Keeps the pin in memory and, when given a pin file, writes the pinned id there as the pin store does.
class FakePinStore : public PinStoreAccess {
public:
    std::optional<std::filesystem::path> pinFile;
    std::optional<UUID> pinnedID;
    int adoptions = 0;
    std::vector<std::pair<std::optional<UUID>, bool>> pins;

    // Adoption is due only while nothing is pinned and no pin file exists. An existing file blocks
    // it even with no pin in memory, since its content is not read here.
    bool needsLegacyAdoption() const override {
        return !pinnedID && (!pinFile || !std::filesystem::exists(*pinFile));
    }
    void adoptLegacy(const std::vector<UUID>& pinnedIDs, const std::optional<UUID>& keeper) override {
        // Counted before the checks, so calls that adopt nothing show up too.
        ++adoptions;
        if (!needsLegacyAdoption() || !keeper) return;
        // A keeper outside the list is refused: with keeper B and only A in the list, nothing is
        // pinned and no file is written.
        if (std::find(pinnedIDs.begin(), pinnedIDs.end(), *keeper) == pinnedIDs.end()) return;
        pinnedID = keeper;
        if (pinFile) std::ofstream(*pinFile) << keeper->uuidString();
    }
    // Changes memory and the call log but not the pin file. Unpinning with no file on disk
    // therefore makes adoption due again.
    void pin(const std::optional<UUID>& eventID, bool notify) override {
        pins.emplace_back(eventID, notify);
        pinnedID = eventID;
    }
    bool isPinned(const UUID& eventID) const override { return pinnedID == eventID; }
    void releaseIfPinned(const UUID& eventID) override {
        // Goes through pin(), so a release is logged as an empty id with notify true; any other id
        // leaves the log unchanged.
        if (isPinned(eventID)) pin(std::nullopt, true);
    }
};

// Writes missing icon files as the icon store does; a name that is not safe is never written.
class FakeIconStore : public IconStoreAccess {
public:
    std::filesystem::path folder;
    int materializations = 0;

    std::filesystem::path directory() const override { return folder; }
    void materializeMissing(ModelContext& context) override {
        ++materializations;
        for (const auto& row : context.fetch(EventEntity::withIconFile())) {
            const auto file = IconFiles::path(folder, *row->get(EventEntity::iconFile));
            if (!file) continue;
            const auto bytes = row->get(EventEntity::iconImageData);
            // A file already on disk is kept as it is, even if the row's bytes differ.
            if (bytes && !std::filesystem::exists(*file)) std::ofstream(*file, std::ios::binary) << bytes->bytes;
        }
    }
    // The stores' writes are tested with the real icon store; these only keep the interface whole.
    std::string savePNG(const QImage&) override { throw FileError(FileError::Kind::writeFailed); }
    void remove(const std::optional<std::string>&) override {}
    void deleteUnreferenced(const std::vector<std::string>&, ModelContext&) override {}
};

// Counts the data-changed signals and holds the selection and the error alert as the router does.
class FakeShell : public StoreShellAccess {
public:
    int dataChanges = 0;
    std::optional<UUID> selected;
    std::vector<std::string> errors;

    void dataChanged() override { ++dataChanges; }
    std::optional<UUID> selectedID() const override { return selected; }
    void setSelectedID(std::optional<UUID> eventID) override { selected = eventID; }
    void showError(const std::string& message) override { errors.push_back(message); }
};

// The text must be a well-formed UUID, since the parse result is dereferenced directly.
inline UUID uuid(const char* text) { return *UUID::parse(text); }

// A plain day, zone-less unless given one.
inline Event day(const UUID& id, std::optional<std::string> zone = std::nullopt) {
    // The dates and the name are fixed, so a test can build the same day again from its id and
    // zone instead of keeping it.
    Event event(Date(700'000'000));
    event.setId(id);
    event.setName("日子");
    event.setTargetDate(Date(800'000'000));
    event.setDateTimeZoneID(std::move(zone));
    return event;
}

// Returns the very row that was inserted, so a test can compare query results by pointer.
inline std::shared_ptr<ModelObject> insertDay(ModelContext& context, const Event& event) {
    auto row = ModelObject::make(EventEntity::description());
    EventRowMapping::write(event, *row, ImageBytes::included);
    context.insert(row);
    return row;
}

inline EventSyncPayload payloadOf(const Event& event, bool purged = false) {
    return EventSyncPayload(event, purged, TimeZone::utc());
}

inline std::shared_ptr<ModelObject> insertRevision(ModelContext& context, const EventRevision& revision) {
    auto row = ModelObject::make(EventRevisionEntity::description());
    EventRevisionRowMapping::write(revision, *row);
    context.insert(row);
    return row;
}

// A revision of the day's content with no parent, at `createdAt`.
inline EventRevision revisionOf(const EventSyncPayload& payload, Date createdAt,
                                const std::optional<UUID>& parent = std::nullopt) {
    // The day id comes from the payload; to file a revision under another day, change it
    // afterwards with setEventID(). The revision's own id is random, so a child has to be given
    // its parent's revisionID().
    return EventRevision(UUID::random(), payload.id, parent, "mac-1", createdAt, payload, {});
}

// A revision whose body is not a payload.
inline EventRevision unreadableRevision(const UUID& eventID, Date createdAt) {
    EventRevision revision(createdAt);
    revision.setEventID(eventID);
    revision.setPayloadData("{not json");
    return revision;
}

// Each call builds a new container owned by the caller, and a context taken from it must not
// outlive it.
inline std::unique_ptr<ModelContainer> memoryStore(const VersionedSchema& schema = KelvoSchemaV8()) {
    return std::make_unique<ModelContainer>(schema, std::nullopt, ModelConfiguration::inMemory());
}

// Repeatable bytes: the same size and seed give the same content and so the same hash. With seed 7
// they start 7, 138, 18 (269 - 251), stay within 0 to 250 and repeat after 251 bytes, zeros
// included.
inline std::string patternBytes(std::size_t size, unsigned seed = 7) {
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>((index * 131 + seed) % 251);
    return bytes;
}

}  // namespace kelvo::testing
