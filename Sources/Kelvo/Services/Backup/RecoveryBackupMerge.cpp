/*
 * Merges a backup into the store of the given context while keeping everything else in one local
 * folder. merge() creates that folder, builds icon and pin stores over it, and hands them with a
 * set of callbacks to BackupService::merge. Settings that come back through a callback are
 * filtered and written to a pending-settings file instead of being applied.
 */
#include "Kelvo/Services/Backup/RecoveryBackupMerge.hpp"

#include <algorithm>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"

namespace kelvo {
namespace {

// Only what the next start may apply, so that the file stays within what it reads.
void writePendingSettings(const std::map<std::string, std::string>& settings, const std::filesystem::path& folder) {
    json::Value document = json::Value::object();
    for (const auto& [key, value] : settings) {
        const bool known = std::find(AppRuntime::settingsKeys.begin(), AppRuntime::settingsKeys.end(), key) !=
                           AppRuntime::settingsKeys.end();
        // Unknown keys and oversized values are dropped without an error: a value of 256 bytes is
        // kept, one of 257 is not.
        if (known && value.size() <= RecoveryBackupMerge::maxPendingValueBytes) document[key] = value;
    }
    if (const std::error_code error =
            AtomicFile::write(folder / AccountGuard::pendingSettingsFileName, json::writeCompact(document))) {
        throw FileError::writing(error);
    }
}

}  // namespace

ImportSummary RecoveryBackupMerge::merge(const BackupFile& backup, ModelContext& context, bool restoreSettings,
                                         const std::filesystem::path& localDirectory) {
    // A folder that cannot be made stops the merge here, before the store is touched.
    if (const std::error_code error = PrivateFolders::create(localDirectory)) throw FileError::writing(error);
    IconStore icons([localDirectory] { return localDirectory / "Icons"; });
    PinStore pins(localDirectory / PinStore::fileName, {});
    // The callbacks refer to the local pins and to localDirectory, so the target is good only
    // during this call. The empty last entry is where the running copy's merge announces changed
    // data.
    const BackupMergeTarget target{
        context,
        revisions_,
        icons,
        [&pins] { return pins.pinnedID(); },
        [&pins](const UUID& eventID) { pins.pin(eventID, false); },
        [this] { guard_.requireWritableSession(); },
        [&localDirectory](const auto& settings) { writePendingSettings(settings, localDirectory); },
        {},
    };
    return BackupService::merge(backup, target, restoreSettings, Clock::now(), AppTimeZone::current(defaults_));
}

}  // namespace kelvo
