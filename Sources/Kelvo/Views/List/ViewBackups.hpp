#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <QFuture>

#include "Kelvo/Services/Backup/BackupMergeAccess.hpp"
#include "KelvoCore/Sync/BackupFile.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

// Backups as the footer and the recovery page use them. Failures are exceptions whose text the
// user reads.
class ViewBackups {
public:
    virtual ~ViewBackups() = default;

    // Writes the day rows with their icons, pin and settings; the work leaves the main thread and
    // the future finishes back on it.
    virtual QFuture<void> exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                                       const std::filesystem::path& file) = 0;
    // Reads and decodes a backup file; called off the main thread.
    virtual BackupFile read(const std::filesystem::path& file) const = 0;
    // Adds the backup's days the store lacks to the main context.
    virtual ImportSummary merge(const BackupFile& backup, bool restoreSettings) = 0;
    // Builds a new store from the backup, opened at the next start instead of the one that failed.
    virtual void recover(const BackupFile& backup, bool restoreSettings) = 0;
    // The folder the store and its files live in.
    virtual std::filesystem::path dataFolder() const = 0;
};

}  // namespace kelvo
