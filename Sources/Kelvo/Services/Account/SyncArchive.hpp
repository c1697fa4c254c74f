#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

class UserDefaults;

// The whole content of one local copy of the store as one JSON document: every day (trashed ones
// too) with its image, every revision with its stored bytes unchanged, every attachment, and beside
// them the pinned day, the settings that backups carry and the encoded custom-theme library.
//
// Large stores are never held whole: writing encodes row by row into the file and verifies it by
// digest and a streaming read, and the move of a legacy store copies row by row. Only a decoded
// archive (decode, restore) is a value in memory. Everything here runs on the main thread and
// passes no write guard: these are maintenance operations.
class SyncArchive {
public:
    static constexpr std::int64_t currentVersion = 1;
    static constexpr const char* fileName = "archive.json";

    struct EventRow {
        EventSyncPayload payload;
        std::optional<std::string> image;
    };
    struct RevisionRow {
        UUID id;
        UUID eventID;
        std::optional<UUID> parent;
        std::string device;
        Date date;
        // The stored payload bytes, never decoded.
        std::string raw;
        std::string resolved;
    };
    struct AttachmentRow {
        std::string hash;
        std::string content;
    };

    // What an archive reads besides the store, and what a move hands the legacy pin to.
    struct Environment {
        PinStoreAccess& pins;
        std::function<std::optional<UUID>()> pinnedID;
        UserDefaults& defaults;
        // CustomThemeLibrary::encoded() of the theme store; throws what the encoding throws.
        std::function<std::string()> encodedThemeLibrary;
        std::function<Date()> now;
        // The zone a zone-less day's payload is read in.
        TimeZone systemTimeZone;
        // The zone the legacy pin's keeper is chosen in.
        TimeZone applicationTimeZone;

        // The process's pin store, standard defaults and theme store, the wall clock and the zones.
        static Environment application();
    };

    std::int64_t version = currentVersion;
    std::vector<EventRow> events;
    std::vector<RevisionRow> revisions;
    std::vector<AttachmentRow> attachments;
    std::optional<UUID> pin;
    std::map<std::string, std::string> preferences;
    std::optional<std::string> customThemes;

    // Saves the context, then reads every row and the neighbours' state. Throws the save's, the
    // store's and the theme library's errors.
    static SyncArchive build(ModelContext& context, const Environment& environment);

    // The document's bytes. Throws json::EncodingError.
    static std::string encode(const SyncArchive& archive);
    // Reads a document: unknown keys are ignored, nothing missing is filled in, Base64 is strict.
    // Throws json::DecodingError.
    static SyncArchive decode(std::string_view bytes);

    // Inserts the rows into the empty store of `context` and saves. Throws EventValidationError
    // ("完整归档版本不受支持", "恢复目标必须是独立空库", "完整归档附件校验失败"), the theme library's
    // decoding errors and the store's; on failure nothing is saved and the context must be discarded.
    void restore(ModelContext& context) const;

    // The archive action's entry: writes the context's archive, verified, into a new folder
    // "SyncQuarantine-<seconds since 1970>-<UUID>" in `to` (made with its parents when missing) and
    // gives that folder. Only a complete, verified folder is ever given that name; a failed write
    // leaves at most a hidden ".archive-" folder whose removal failed.
    static std::filesystem::path write(ModelContext& context, const std::filesystem::path& to, Date now,
                                       const Environment& environment);
    static std::filesystem::path write(ModelContext& context, const std::filesystem::path& to, Date now);

    // Brings the closed store at `from` into a new store at `to` (".../store-N/default.store", whose
    // folder must not exist yet). The legacy file is only ever read through a private copy, so it
    // stays as it was whatever happens; `to`'s folder appears only complete. What moves killed
    // midway left beside it is removed first. Throws the first error met ("副本迁移校验失败，原库保持不变"
    // when the counts differ).
    static void migrateClosedLegacyStore(const std::filesystem::path& from, const std::filesystem::path& to,
                                         const Environment& environment);
    static void migrateClosedLegacyStore(const std::filesystem::path& from, const std::filesystem::path& to);
};

}  // namespace kelvo
