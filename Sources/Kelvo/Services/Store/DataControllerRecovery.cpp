// Building a recovery store from a backup while the store is in its fallback state.

#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/RecoveryStoreName.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view healthyStoreMessage = "当前数据库正常，请使用合并导入";
constexpr std::string_view targetExistsMessage = "恢复目标已经存在，不会覆盖它";

bool occupied(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// Removes what one call created under its new name: the store file, its journals and, when the call
// made it, the local folder. Failures are ignored.
void removeRecoveryStore(const fs::path& url, bool localFolderCreated) {
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(url.string() + suffix, ignored);
    if (localFolderCreated) fs::remove_all(DataController::recoveryLocalDirectory(url), ignored);
}

}  // namespace

fs::path DataController::recoveryLocalDirectory(const fs::path& url) {
    return url.parent_path() / (url.filename().string() + ".local");
}

std::unique_ptr<ModelContainer> DataController::prepareRecovery(const BackupFile& backup, const fs::path& url,
                                                                bool restoreSettings, BackupMergeAccess& backups) {
    if (occupied(url)) throw EventValidationError(targetExistsMessage);
    const bool localFolderCreated = !occupied(recoveryLocalDirectory(url));
    std::unique_ptr<ModelContainer> container;
    try {
        container = std::make_unique<ModelContainer>(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(url));
        backups.merge(backup, container->mainContext(), restoreSettings, recoveryLocalDirectory(url));
    } catch (...) {
        container.reset();
        removeRecoveryStore(url, localFolderCreated);
        throw;
    }
    return container;
}

ImportSummary DataController::recover(const BackupFile& backup, bool restoreSettings) {
    if (!startupError()) throw EventValidationError(healthyStoreMessage);
    accountGuard_.requireWritableSession();
    const fs::path folder = recoveryDirectory(paths_, isPreview_);
    if (const std::error_code error = PrivateFolders::create(folder)) throw FileError::writing(error);
    const std::string name = "recovered-" + UUID::random().uuidString() + ".store";
    const fs::path url = folder / name;
    const bool localFolderCreated = !occupied(recoveryLocalDirectory(url));

    std::unique_ptr<ModelContainer> container = prepareRecovery(backup, url, restoreSettings, backups_);
    std::int64_t days = 0;
    try {
        days = container->mainContext().fetchCount(EventEntity::all());
    } catch (...) {
        container.reset();
        removeRecoveryStore(url, localFolderCreated);
        throw;
    }
    container.reset();
    // Named only once the store is whole, so a later launch never opens a half-made one.
    defaults_.set(RecoveryStoreName::defaultsKey, name);
    return {days, static_cast<std::int64_t>(backup.events.size()) - days};
}

}  // namespace kelvo
