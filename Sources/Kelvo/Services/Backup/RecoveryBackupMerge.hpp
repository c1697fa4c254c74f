#pragma once

#include "Kelvo/Services/Backup/BackupMergeAccess.hpp"
#include "Kelvo/Services/Backup/BackupMergeTarget.hpp"
#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// The backup merge of a new recovery store: its icon files, pin and pending settings go to the
// recovery copy's own folder, and nothing of the running copy changes or is announced.
class RecoveryBackupMerge : public BackupMergeAccess {
public:
    // Values longer than any a backed-up setting accepts are not kept for the next start.
    static constexpr std::size_t maxPendingValueBytes = 256;

    RecoveryBackupMerge(BackupRevisionAccess& revisions, const AccountGuardAccess& guard, const UserDefaults& defaults)
        : revisions_(revisions), guard_(guard), defaults_(defaults) {}

    ImportSummary merge(const BackupFile& backup, ModelContext& context, bool restoreSettings,
                        const std::filesystem::path& localDirectory) override;

private:
    BackupRevisionAccess& revisions_;
    const AccountGuardAccess& guard_;
    const UserDefaults& defaults_;
};

}  // namespace kelvo
