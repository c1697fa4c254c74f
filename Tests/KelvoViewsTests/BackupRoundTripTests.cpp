/*
 * Runs the export and import commands against the real backup service and a temporary store, so a
 * test reads back the file the commands wrote. Days go into the world's store and the query is
 * reloaded before a command starts. The fake dialogs supply the file, and the outcome arrives
 * later as a message on the window model or an error on the router, so the tests wait for either
 * one.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "../KelvoServicesTests/BackupTestSupport.hpp"
#include "FakeFileDialogs.hpp"
#include "Kelvo/Views/List/BackupCommands.hpp"
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

// The real backup service and store owner on a temporary store.
class WorldBackups final : public ViewBackups {
public:
    explicit WorldBackups(testing::BackupWorld& world) : world_(world) {}

    // The icons, pinned day, preferences and time all come from the world, not from the views'
    // harness, so the backup describes the same store the days were inserted into.
    QFuture<void> exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                               const std::filesystem::path& file) override {
        return BackupService::exportBackup(
            events, file, {world_.icons.directory(), world_.pins.pinnedID, world_.defaults, Date(world_.now)});
    }
    BackupFile read(const std::filesystem::path& file) const override { return BackupService::read(file); }
    ImportSummary merge(const BackupFile& backup, bool restoreSettings) override {
        return world_.merge(backup, restoreSettings);
    }
    void recover(const BackupFile& backup, bool restoreSettings) override {
        world_.controller->recover(backup, restoreSettings);
    }
    std::filesystem::path dataFolder() const override { return world_.folder.path(); }

private:
    // Held by reference, so the world has to outlive this object; the fixture declares it first
    // and therefore destroys it last.
    testing::BackupWorld& world_;
};

struct BackupRoundTripTests : ::testing::Test {
    testing::BackupWorld world;
    testing::ViewsHarness harness;
    LiveViewStore store{*world.controller};
    ViewServices services{.store = store,
                          .pins = harness.pins,
                          .guard = harness.guard,
                          .conflicts = harness.conflicts,
                          .router = harness.router,
                          .clock = harness.clock,
                          .defaults = harness.defaults,
                          .undo = harness.undo,
                          .newDay = {},
                          .closeTrayPanel = {},
                          .contents = {}};
    EventQuery query{store, harness.clock};
    MainWindowModel model{services, query};
    WorldBackups backups{world};
    test::FakeFileDialogs dialogs;
    BackupCommands commands{services, query, model, backups, dialogs};

    void addDays(int count) {
        for (int index = 0; index < count; ++index)
            testing::insertDay(*world.context, testing::day(UUID::random(), std::string("Asia/Shanghai")));
        world.context->save();
        query.reload();
    }

    // Waits up to 30 seconds, running the event loop so that background work can report back. An
    // error also ends the wait, so a failure shows at once and not as a timeout. The message is
    // cleared after reading, otherwise the next call would return the old text immediately.
    QString nextMessage() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return model.message().has_value() || harness.router.error(); }, 30'000));
        EXPECT_EQ(harness.router.error(), std::nullopt);
        const QString text = model.message().value_or(QString());
        model.setMessage(std::nullopt);
        return text;
    }
};

TEST_F(BackupRoundTripTests, ExportedDaysComeBackAsDuplicatesOnly) {
    addDays(200);
    const std::filesystem::path file = world.folder.file("all.kelvo-backup");
    dialogs.saveAnswer = file;
    commands.exportBackup();
    EXPECT_EQ(nextMessage(), QStringLiteral("已导出 200 个日子，包含图标与偏好设置。"));

    dialogs.backupAnswer = file;
    commands.importBackup();
    ASSERT_TRUE(QTest::qWaitFor([this] { return commands.importing() || harness.router.error(); }, 30'000));
    // The wait above has already ended the test if neither state was reached, so when this fails
    // there is an error to print.
    ASSERT_TRUE(commands.importing()) << harness.router.error()->toStdString();
    EXPECT_TRUE(commands.importing()->summary(harness.defaults).startsWith(QStringLiteral("备份包含 200 个日子，导出于 ")));
    commands.confirmImport(false);
    EXPECT_EQ(nextMessage(), QStringLiteral("已导入 0 个日子，跳过 200 个重复记录。"));
    EXPECT_EQ(world.dayCount(), 200u);
}

TEST_F(BackupRoundTripTests, TwoExportsToOneFileEachReportAndLeaveOneWholeBackup) {
    addDays(50);
    const std::filesystem::path file = world.folder.file("twice.kelvo-backup");
    dialogs.saveAnswer = file;
    int messages = 0;
    // Each message is cleared as soon as it is counted, so that the second, identical text
    // registers as a new one. The early return covers a signal raised by that clearing.
    QObject::connect(&model, &MainWindowModel::messageChanged, [&] {
        if (!model.message()) return;
        if (model.message() == QStringLiteral("已导出 50 个日子，包含图标与偏好设置。")) ++messages;
        model.setMessage(std::nullopt);
    });
    commands.exportBackup();
    // Started without waiting for the first export, so the two may overlap on the same file.
    commands.exportBackup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages == 2; }, 30'000));
    EXPECT_EQ(BackupService::read(file).events.size(), 50u);
    EXPECT_FALSE(harness.router.error());
}

}  // namespace
}  // namespace kelvo
