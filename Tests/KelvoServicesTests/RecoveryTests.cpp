/*
 * Exercises recovery from a broken store: a backup is merged into a new store in the recovery
 * folder, and the name of that store is put in the defaults for the next launch. RecoveryWorld
 * opens a controller in the fallback state, and each test that needs a merge sets `backups.run`
 * before it starts one. The folder given to the merge is then found in `backups.targets`. A
 * success must leave both a name and files, a refusal or failure neither.
 */
#include <gtest/gtest.h>

#include "Kelvo/Services/Store/RecoveryStoreName.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "WriteTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// The store in its fallback state, as recovery finds it.
struct RecoveryWorld : WriteWorld {
    std::unique_ptr<DataController> fallback;
    BackupFile backup;

    RecoveryWorld() {
        // The error has to be set before open(), so that the controller opened here starts in the
        // fallback state.
        guard.error = "数据库无法打开。";
        fallback = open();
        // Three events match the 3 in mergeDays, whose summary for two days is {2, 1}.
        backup.events.resize(3);
    }

    std::filesystem::path recoveryFolder() const { return DataController::recoveryDirectory(paths, false); }

    std::vector<std::string> recoveryFiles() const {
        std::vector<std::string> names;
        std::error_code ignored;
        // directory_iterator throws on a missing path, so a folder that was never created is
        // answered as an empty list, the same as one that was emptied.
        if (!std::filesystem::exists(recoveryFolder(), ignored)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(recoveryFolder())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // A merge that inserts `days` days and leaves a file in its target folder, as the real one
    // leaves icons and the pin there.
    void mergeDays(int days) {
        // `days` is copied because the closure runs after mergeDays has returned, and the target
        // is looked up inside it because it is known only once recovery calls the merge. `days`
        // should stay within 0 to 3, or a count in the summary turns negative.
        backups.run = [this, days](ModelContext& context) {
            for (int index = 0; index < days; ++index) insertDay(context, day(UUID::random(), "UTC"));
            context.save();
            std::filesystem::create_directories(backups.targets.back());
            folder.write("marker", "");
            // copy_file throws if the destination exists, so this merge can run only once per
            // target folder.
            std::filesystem::copy_file(folder.file("marker"), backups.targets.back() / "local-pin.json");
            return ImportSummary{days, 3 - days};
        };
    }
};

struct RecoveryTests : ::testing::Test, RecoveryWorld {};

TEST_F(RecoveryTests, RecoveryBuildsANewStoreForTheNextLaunch) {
    mergeDays(2);
    pins.pinnedID = UUID::random();
    const auto pinned = pins.pinnedID;

    const ImportSummary summary = fallback->recover(backup, true);

    EXPECT_EQ(summary, (ImportSummary{2, 1}));
    const auto name = RecoveryStoreName::current(defaults);
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->starts_with("recovered-"));
    const std::filesystem::path store = recoveryFolder() / *name;
    // Comparing the whole list also shows that the merge ran exactly once.
    ASSERT_EQ(backups.targets, std::vector<std::filesystem::path>{recoveryFolder() / (*name + ".local")})
        << "the merge writes into the recovery store's own folder";
    EXPECT_TRUE(std::filesystem::exists(backups.targets.front() / "local-pin.json"));
    // Opening the file in a second container shows that the two days reached the disk and not just
    // the merge's context.
    ModelContainer reopened(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(store, true));
    EXPECT_EQ(reopened.mainContext().fetchCount(EventEntity::all()), 2);

    EXPECT_EQ(shell.dataChanges, 0) << "the running copy is not touched";
    EXPECT_EQ(pins.pinnedID, pinned);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "local-pin.json"));
    // The fallback's own container still holds no days, so the merge did not write into the store
    // that is open.
    EXPECT_EQ(fallback->container().mainContext().fetchCount(EventEntity::all()), 0);
}

TEST_F(RecoveryTests, RefusalsCreateNothing) {
    struct Case {
        const char* label;
        // Takes the world as an argument because each case runs in a fresh one, and returns the
        // controller on which recovery is tried.
        std::function<DataController&(RecoveryWorld&)> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"healthy store", [](RecoveryWorld& f) -> DataController& { return *f.controller; },
         "当前数据库正常，请使用合并导入"},
        {"writes blocked",
         [](RecoveryWorld& f) -> DataController& {
             f.guard.writeRefusal = "只读";
             return *f.fallback;
         },
         "只读"},
        {"merge refused",
         [](RecoveryWorld& f) -> DataController& {
             // Saves a day and creates a folder before it throws, so the refusal comes when there
             // is already something on disk to remove.
             f.backups.run = [&f](ModelContext& context) -> ImportSummary {
                 insertDay(context, day(UUID::random(), "UTC"));
                 context.save();
                 std::filesystem::create_directories(f.backups.targets.back() / "Icons");
                 throw EventValidationError("备份无法合并");
             };
             return *f.fallback;
         },
         "备份无法合并"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // A new world for each case keeps a blocked guard or a throwing merge from reaching the
        // next one.
        RecoveryWorld f;
        DataController& store = test.arrange(f);
        try {
            store.recover(f.backup, false);
            // ADD_FAILURE lets the loop go on, where FAIL would return from the test and skip the
            // remaining cases.
            ADD_FAILURE() << "recovered";
        } catch (const EventValidationError& error) {
            EXPECT_EQ(error.message(), test.message);
        }
        EXPECT_EQ(RecoveryStoreName::current(f.defaults), std::nullopt);
        EXPECT_EQ(f.recoveryFiles(), std::vector<std::string>{}) << "no store, journal or local folder is left";
    }
}

// The store is counted before it is named, so a store that cannot be counted is never chosen.
TEST_F(RecoveryTests, AStoreThatCannotBeCountedIsRemovedAndNotNamed) {
    backups.run = [](ModelContext& context) {
        insertDay(context, day(UUID::random(), "UTC"));
        context.save();
        // The merge itself succeeds and returns a summary; only the count that follows finds the
        // table gone.
        context.performBookkeeping([](SqliteConnection& connection) { connection.execute("DROP TABLE Event"); });
        return ImportSummary{1, 0};
    };
    EXPECT_ANY_THROW(fallback->recover(backup, false));
    EXPECT_EQ(RecoveryStoreName::current(defaults), std::nullopt);
    EXPECT_EQ(recoveryFiles(), std::vector<std::string>{});
}

TEST_F(RecoveryTests, AnExistingTargetIsNeverOverwritten) {
    std::filesystem::create_directories(recoveryFolder());
    const auto target = recoveryFolder() / "recovered-X.store";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // recovery looks at the target.
    std::ofstream(target) << "someone's store";
    mergeDays(1);
    try {
        // Called directly because it takes the target path, which recover() does not let the
        // caller choose.
        DataController::prepareRecovery(backup, target, false, backups);
        FAIL() << "prepared";
    } catch (const EventValidationError& error) {
        EXPECT_EQ(error.message(), "恢复目标已经存在，不会覆盖它");
    }
    // No target was recorded, so the refusal came before the merge was started.
    EXPECT_TRUE(backups.targets.empty());
    std::ifstream file(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "someone's store");
}

}  // namespace
}  // namespace kelvo
