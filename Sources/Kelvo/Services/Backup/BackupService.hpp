#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <QFuture>

#include "Kelvo/Services/Backup/BackupMergeAccess.hpp"
#include "Kelvo/Services/Backup/BackupMergeTarget.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/BackupFile.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Backup files of the days: writes the days with their icons, the pin and the backed-up settings,
// reads such a file back, and merges one into a store without ever changing a day the store has.
// Refusals the user reads are EventValidationError; file failures are FileError. Export, merge and
// the settings run on the main thread; read runs on any thread.
class BackupService {
public:
    BackupService() = delete;

    static constexpr std::string_view fileExtension = ".kelvo-backup";
    // A kind of application/json.
    static constexpr std::string_view mimeType = "application/vnd.kelvo.backup+json";
    // For the file dialogs that open and save backups.
    static constexpr std::string_view nameFilter = "Kelvo 备份 (*.kelvo-backup)";
    // An icon file larger than this counts as unreadable; the day's stored bytes stand in.
    static constexpr std::size_t maxIconFileBytes = 20'000'000;

    // What an export reads besides the days.
    struct ExportSource {
        std::filesystem::path iconDirectory;
        std::optional<UUID> pinnedID;
        const UserDefaults& defaults;
        Date now;
    };

    // The document of the day rows in the given order: each icon as an import would keep it, sort
    // order 0, the pin, and the backed-up settings as text (Booleans "1" or "0"). Throws for a day
    // whose record a backup cannot hold, and for more days than a backup may hold.
    static BackupFile document(const std::vector<std::shared_ptr<ModelObject>>& events, const ExportSource& source);
    // Builds the document here, then encodes and writes it atomically on a worker thread. The
    // future finishes on the main thread, carrying the failure if there is one; no partial file
    // is ever left.
    static QFuture<void> exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                                      const std::filesystem::path& file, const ExportSource& source);
    // The same with the running copy's icons, pin and settings.
    static QFuture<void> exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                                      const std::filesystem::path& file);
    // Encodes the document and writes it atomically; any thread. A record that cannot be encoded
    // fails it with the sentence that names the day.
    static void write(const BackupFile& document, const std::filesystem::path& file);

    // The document in a regular file of at most 32 MiB, read without trusting the size the file
    // claims, and decoded; any thread. A document the JSON reader refuses is a BackupReadError.
    static BackupFile read(const std::filesystem::path& file, const TimeZone& systemTimeZone = TimeZone::system());

    // Merges the records whose days `target` does not have, as one transaction: on any failure
    // nothing is inserted, the icon files written are removed, and nothing is pinned, applied or
    // announced. A record of a purged day comes back under restoredID. `timeZone`: the zone of
    // days that name none, and of the pin's choice.
    static ImportSummary merge(const BackupFile& backup, const BackupMergeTarget& target, bool restoreSettings,
                               Date now, const TimeZone& timeZone);
    // The same into the store owner's main context, with the running copy's icons, pin and settings.
    static ImportSummary merge(const BackupFile& backup, bool restoreSettings);

    // The id a purged day's record comes back under: its name-based id in Kelvo's namespace,
    // derived again while that id is purged too.
    static UUID restoredID(const UUID& purgedID, const std::unordered_set<UUID>& purged);

    // The backed-up settings as the user defaults hold them now; keys without a value are left out.
    static std::map<std::string, std::string> settings(const UserDefaults& defaults);
    // Writes each value of the map that its key accepts; anything else is skipped without a word.
    // `themeIDs`: the themes this computer has.
    static void applySettings(const std::map<std::string, std::string>& settings, UserDefaults& defaults,
                              const std::vector<std::string>& themeIDs);
    // The same against the theme library's themes.
    static void applySettings(const std::map<std::string, std::string>& settings, UserDefaults& defaults);
};

}  // namespace kelvo
