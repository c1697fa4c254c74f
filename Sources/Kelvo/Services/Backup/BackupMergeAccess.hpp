#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "KelvoCore/Sync/BackupFile.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

// What merging a backup brought in: the days imported and the duplicates left out.
struct ImportSummary {
    std::int64_t imported = 0;
    std::int64_t skipped = 0;

    // The sentence shown once the merge is done.
    std::string message() const {
        return "已导入 " + std::to_string(imported) + " 个日子，跳过 " + std::to_string(skipped) + " 个重复记录。";
    }

    bool operator==(const ImportSummary&) const = default;
};

// The backup merge as the store owner's recovery uses it.
class BackupMergeAccess {
public:
    virtual ~BackupMergeAccess() = default;

    // Merges the backup's days into `context`, passing the write guard and recording each day's
    // revision, and saves. The icon files, the pin and, with `restoreSettings`, the pending settings
    // go to `localDirectory`: the local folder of the store `context` belongs to, never assumed to be
    // the running copy's.
    virtual ImportSummary merge(const BackupFile& backup, ModelContext& context, bool restoreSettings,
                                const std::filesystem::path& localDirectory) = 0;
};

}  // namespace kelvo
