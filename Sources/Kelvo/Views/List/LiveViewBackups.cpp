/*
 * Passes exporting, reading and merging on to the backup service and recovery to the shared data
 * controller, and holds no state of its own. Nothing is caught here, so a failure reaches the
 * caller as the exception that was thrown.
 */
#include "Kelvo/Views/List/LiveViewBackups.hpp"

#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Services/Shell/AppTermination.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoPlatform/AppPaths.hpp"

namespace kelvo {

QFuture<void> LiveViewBackups::exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                                            const std::filesystem::path& file) {
    return BackupService::exportBackup(events, file);
}

BackupFile LiveViewBackups::read(const std::filesystem::path& file) const { return BackupService::read(file); }

ImportSummary LiveViewBackups::merge(const BackupFile& backup, bool restoreSettings) {
    return BackupService::merge(backup, restoreSettings);
}

void LiveViewBackups::recover(const BackupFile& backup, bool restoreSettings) {
    DataController::shared().recover(backup, restoreSettings);
    // Reached only when recover returned without throwing, so a failed recovery leaves the flag as
    // it was.
    AppTermination::shared().recoveryPending = true;
}

std::filesystem::path LiveViewBackups::dataFolder() const { return AppPaths::current().applicationSupport(); }

}  // namespace kelvo
