#pragma once

#include "Kelvo/Views/List/ViewBackups.hpp"

namespace kelvo {

// The backup service and the store owner of the running copy. A recovery also tells the quit
// decision that Kelvo must end for the recovered store to open.
class LiveViewBackups final : public ViewBackups {
public:
    QFuture<void> exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                               const std::filesystem::path& file) override;
    BackupFile read(const std::filesystem::path& file) const override;
    ImportSummary merge(const BackupFile& backup, bool restoreSettings) override;
    void recover(const BackupFile& backup, bool restoreSettings) override;
    std::filesystem::path dataFolder() const override;
};

}  // namespace kelvo
