/*
 * Prepares a recovery store from a backup and checks that what the backup carries lands beside
 * that store while the running world stays untouched. The test builds a backup of two days, one of
 * them pinned and with an icon, passes it to DataController::prepareRecovery, and then reads first
 * the new store with its local directory and afterwards the world's own icons, pins, settings,
 * signal and rows.
 */
#include <gtest/gtest.h>

#include "BackupTestSupport.hpp"
#include "IconTestImages.hpp"
#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Backup/RecoveryBackupMerge.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "KelvoCore/Support/Json.hpp"

namespace kelvo::testing {
namespace {

std::size_t filesIn(const std::filesystem::path& folder) {
    std::error_code ignored;
    // A missing folder counts as empty; the directory_iterator made below without an error code
    // would throw on it.
    if (!std::filesystem::exists(folder, ignored)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(BackupRecoveryTests, TheRecoveryCopyAloneReceivesTheIconsThePinAndTheSettings) {
    BackupWorld world;
    const int changesBefore = world.shell.dataChanges;
    RecoveryBackupMerge recovery(world.revisions, world.guard, world.defaults);
    BackupEvent pinned = record(UUID::random(), "置顶", true);
    pinned.iconBase64 = base64Of(pngBytes(16, 16));
    BackupFile file = document({pinned, record(UUID::random(), "另一个")});
    // Of these three just sortMode reaches the pending settings file; notASetting and the
    // 300-character themeId are dropped without failing the recovery.
    file.settings = std::map<std::string, std::string>{
        {"sortMode", "manual"}, {"notASetting", "x"}, {"themeId", std::string(300, 'q')}};
    const std::filesystem::path url = world.folder.file("Recovery") / "recovered.store";
    std::filesystem::create_directories(url.parent_path());

    auto container = DataController::prepareRecovery(file, url, true, recovery);
    const std::filesystem::path local = DataController::recoveryLocalDirectory(url);

    EXPECT_EQ(container->mainContext().fetchCount(EventEntity::all()), 2);
    EXPECT_EQ(container->mainContext().fetchCount(EventRevisionEntity::all()), 2);
    EXPECT_EQ(filesIn(local / "Icons"), 1u);
    EXPECT_EQ(PinStore(local / PinStore::fileName, {}).pinnedID(), pinned.id);
    std::ifstream pending(local / AccountGuard::pendingSettingsFileName);
    ASSERT_TRUE(pending);
    EXPECT_EQ(json::parse(std::string(std::istreambuf_iterator<char>(pending), {})),
              json::parse(R"({"sortMode": "manual"})"));

    // The merge was built on this world's revisions, guard and defaults, so a write that went to
    // the wrong side would show here.
    EXPECT_EQ(world.iconFileCount(), 0u);
    EXPECT_TRUE(world.pins.pins.empty());
    EXPECT_EQ(world.defaults.object("sortMode"), std::nullopt);
    EXPECT_EQ(world.shell.dataChanges, changesBefore);
    EXPECT_EQ(world.dayCount(), 0u);
}

}  // namespace
}  // namespace kelvo::testing
