#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "StoreTestSupport.hpp"

namespace kelvo::testing {

// The neighbours an archive reads: a pin store in memory, defaults with the application's
// registered values, an empty theme library, a fixed clock and UTC.
struct ArchiveNeighbours {
    FakePinStore pins;
    UserDefaults defaults;
    std::function<std::string()> themeLibrary = [] { return CustomThemeLibrary().encoded(); };

    ArchiveNeighbours() { AppRuntime::registerDefaults(defaults); }

    SyncArchive::Environment environment() {
        return {pins,
                [this] { return pins.pinnedID; },
                defaults,
                [this] { return themeLibrary(); },
                [] { return Date(800'000'000); },
                TimeZone::utc(),
                TimeZone::utc()};
    }
};

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline std::string fileDigest(const std::filesystem::path& file) { return sha256Hex(readFile(file)); }

inline std::shared_ptr<ModelObject> insertAttachment(ModelContext& context, const std::string& content,
                                                     std::optional<std::string> hash = std::nullopt) {
    auto row = ModelObject::make(EventAttachmentEntity::description());
    row->set(EventAttachmentEntity::contentHash, hash.value_or(EventSyncPayload::imageHash(content)));
    row->set(EventAttachmentEntity::content, Blob{content});
    context.insert(row);
    return row;
}

// Every row of the store as comparable text: days by their payload and image, revisions and
// attachments by every stored value.
struct StoreRows {
    std::vector<std::string> events;
    std::vector<std::string> revisions;
    std::vector<std::string> attachments;

    bool operator==(const StoreRows&) const = default;
};

}  // namespace kelvo::testing
