/*
 * Checks exporting and importing backups from the main window, with fakes for the file dialogs and
 * the backup work. An export asks for a file name, hands the job over and later reports by a
 * message on the window model or an error on the router. An import reads the chosen file off the
 * main thread, holds the result as a preview, and writes nothing until it is confirmed. Because
 * results arrive later, the tests wait on the message, the error or the preview before they look.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <future>

#include <QTest>
#include <QThreadPool>

#include "FakeFileDialogs.hpp"
#include "FakeViewBackups.hpp"
#include "Kelvo/Views/List/BackupCommands.hpp"
#include "TemporaryFolder.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::ViewsHarness;

// 2026-03-05T17:30:00Z: already the 6th in Shanghai, still the 5th in UTC.
Date lateEvening() { return Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(2026, 3, 5) * 86400 + 63000)); }

// Makes a readable backup with the given number of days. Without settings the file has none, which
// is different from an empty set and decides whether the preview offers to restore them.
BackupFile backupOf(std::size_t days, std::optional<std::map<std::string, std::string>> settings = std::nullopt) {
    BackupFile file;
    // 2026-03-05T04:00:00Z
    file.exportedAt = Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(2026, 3, 5) * 86400 + 4 * 3600));
    for (std::size_t index = 0; index < days; ++index)
        file.events.emplace_back(testing::day("日子" + std::to_string(index), testing::shanghaiDate(2026, 5, 1)),
                                 std::nullopt, false, 0);
    file.settings = std::move(settings);
    return file;
}

// The order of the members matters: they are initialised from top to bottom, and the query, the
// model and the commands each take earlier ones in their constructors.
struct BackupCommandsTests : ::testing::Test {
    ViewsHarness harness{lateEvening()};
    EventQuery query{harness.store, harness.clock};
    MainWindowModel model{harness.services, query};
    test::FakeViewBackups backups;
    test::FakeFileDialogs dialogs;
    BackupCommands commands{harness.services, query, model, backups, dialogs};

    // Adds the active days first and marks the rest as deleted: with 3 and 2, the rows at index 3
    // and 4 go to the trash.
    void addDays(int active, int trashed) {
        for (int index = 0; index < active + trashed; ++index) {
            auto row = harness.store.add(testing::day("日子" + std::to_string(index), testing::shanghaiDate(2026, 5, 1)));
            if (index >= active) row->set(EventEntity::deletedAt, std::optional<Date>(testing::shanghaiDate(2026, 3, 1)));
        }
        harness.store.mainContext().save();
    }

    // Imports with the file the dialog answers and waits for the read to come back.
    void importAndWait() {
        dialogs.backupAnswer = "/backups/days.kelvo-backup";
        commands.importBackup();
        // Ends on a preview or an error, whichever comes. It returns at once if one is still there
        // from before, so a test that calls this again has to clear both first.
        ASSERT_TRUE(QTest::qWaitFor([this] { return commands.importing() || harness.router.error(); }, 10'000));
    }
};

TEST_F(BackupCommandsTests, TheProposedNameUsesTheApplicationZonesDateAndTheDaysOutsideTheTrash) {
    // Two of the five days are in the trash, so both the name and the export must say 3.
    addDays(3, 2);
    dialogs.saveAnswer = "/backups/a.kelvo-backup";
    commands.exportBackup();
    ASSERT_EQ(dialogs.proposedNames.size(), 1u);
    EXPECT_EQ(dialogs.proposedNames[0], std::filesystem::path(u8"Kelvo备份-20260306-3.kelvo-backup"));
    ASSERT_EQ(backups.exports.size(), 1u);
    EXPECT_EQ(backups.exports[0].days, 3u);
    EXPECT_EQ(backups.exports[0].file, "/backups/a.kelvo-backup");
    // The export is recorded during the call, but its message comes later through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([this] { return model.message().has_value(); }, 5'000));
    EXPECT_EQ(*model.message(), QStringLiteral("已导出 3 个日子，包含图标与偏好设置。"));
}

TEST_F(BackupCommandsTests, ProposedNamesTable) {
    struct Case {
        const char* zone;
        std::size_t count;
        const char* name;
    };
    // The moment is 17:30 in UTC. Shanghai is 8 hours ahead, at 01:30 on the 6th; Los Angeles is 8
    // behind, at 09:30 on the 5th; Kiritimati is 14 ahead, at 07:30 on the 6th. The count is
    // written without padding or grouping.
    for (const Case& c : std::vector<Case>{{"Asia/Shanghai", 3, "Kelvo备份-20260306-3.kelvo-backup"},
                                           {"UTC", 3, "Kelvo备份-20260305-3.kelvo-backup"},
                                           {"America/Los_Angeles", 0, "Kelvo备份-20260305-0.kelvo-backup"},
                                           {"Pacific/Kiritimati", 10000, "Kelvo备份-20260306-10000.kelvo-backup"}}) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(BackupCommands::proposedName(lateEvening(), *TimeZone::named(c.zone), c.count), QString::fromUtf8(c.name));
    }
}

// An empty store is not an error: the dialog, the file and the message come as usual, with a count
// of 0.
TEST_F(BackupCommandsTests, WithoutDaysTheExportStillWritesAndCountsNone) {
    dialogs.saveAnswer = "/backups/empty.kelvo-backup";
    commands.exportBackup();
    EXPECT_EQ(dialogs.proposedNames.at(0), std::filesystem::path(u8"Kelvo备份-20260306-0.kelvo-backup"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return model.message().has_value(); }, 5'000));
    EXPECT_EQ(*model.message(), QStringLiteral("已导出 0 个日子，包含图标与偏好设置。"));
}

TEST_F(BackupCommandsTests, CancelledDialogsDoNothing) {
    // No answers are set on the dialogs, which stands for the user cancelling them.
    addDays(2, 0);
    commands.exportBackup();
    commands.importBackup();
    // Gives work that was started by mistake time to show up before the checks that nothing
    // happened.
    testing::settle();
    EXPECT_EQ(dialogs.proposedNames.size(), 1u);
    EXPECT_EQ(dialogs.backupDialogs, 1);
    EXPECT_TRUE(backups.exports.empty());
    EXPECT_FALSE(commands.importing());
    EXPECT_FALSE(model.message());
    EXPECT_FALSE(harness.router.error());
}

TEST_F(BackupCommandsTests, AFailedExportShowsItsErrorAndLeavesTheMessage) {
    // An earlier message is put in place so that the test can tell one left alone from one cleared
    // or replaced.
    model.setMessage(QStringLiteral("之前的消息"));
    backups.exportFailure = "磁盘已满";
    dialogs.saveAnswer = "/backups/a.kelvo-backup";
    commands.exportBackup();
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness.router.error().has_value(); }, 5'000));
    EXPECT_EQ(*harness.router.error(), QStringLiteral("磁盘已满"));
    EXPECT_EQ(model.message(), QStringLiteral("之前的消息"));
}

TEST_F(BackupCommandsTests, TwoExportsAtOnceEachEndWithTheirOwnMessage) {
    addDays(1, 0);
    dialogs.saveAnswer = "/backups/a.kelvo-backup";
    int messages = 0;
    QObject::connect(&model, &MainWindowModel::messageChanged, [&] {
        if (!model.message()) return;
        ++messages;
        // Both exports end with the same text, so the first message is cleared to let the second
        // arrive as a change. The clearing may signal too, which the check at the top of this
        // handler ignores.
        model.setMessage(std::nullopt);
    });
    commands.exportBackup();
    commands.exportBackup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages == 2; }, 5'000));
}

TEST_F(BackupCommandsTests, AReadBackupWaitsInAPreviewThatSaysWhatItHolds) {
    struct Case {
        const char* name;
        std::optional<std::map<std::string, std::string>> settings;
        bool offersSettings;
    };
    for (const Case& c : std::vector<Case>{{"without settings", std::nullopt, false},
                                           {"with settings", std::map<std::string, std::string>{{"themeID", "paper"}}, true}}) {
        SCOPED_TRACE(c.name);
        // The settings are copied into the reader, as it runs later and on another thread.
        backups.reader = [settings = c.settings](const std::filesystem::path&) { return backupOf(3, settings); };
        importAndWait();
        ASSERT_TRUE(commands.importing());
        EXPECT_EQ(commands.importing()->summary(harness.defaults), QStringLiteral("备份包含 3 个日子，导出于 2026年3月5日。"));
        EXPECT_EQ(commands.importing()->offersSettings(), c.offersSettings);
        // Removes the preview, or the wait of the next case would end at once on this one.
        commands.cancelImport();
    }
}

TEST_F(BackupCommandsTests, EveryReadIsANewPreview) {
    backups.reader = [](const std::filesystem::path&) { return backupOf(1); };
    importAndWait();
    const UUID first = commands.importing()->id;
    commands.importBackup();
    // The first preview is still open, so waiting for just any preview would prove nothing; the
    // changed ID shows that the second read replaced it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return commands.importing() && commands.importing()->id != first; }, 10'000));
}

TEST_F(BackupCommandsTests, ConfirmingMergesOrRecoversAndReportsIt) {
    struct Case {
        const char* name;
        std::optional<std::string> startupError;
        bool restoreSettings;
        bool recovery;
        QString message;
    };
    const std::vector<Case> cases{
        {"a merge", std::nullopt, false, false, QStringLiteral("已导入 2 个日子，跳过 1 个重复记录。")},
        {"a merge restoring settings", std::nullopt, true, false, QStringLiteral("已导入 2 个日子，跳过 1 个重复记录。")},
        {"a recovery while the store failed to open", "数据库文件已损坏", true, true,
         QStringLiteral("备份已恢复至独立新库，原库完整保留。请退出并重新打开Kelvo以载入恢复后的日子。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store's startup error is what turns confirming from a merge into a recovery; the
        // steps of the user are the same.
        harness.store.error = c.startupError;
        backups.confirms.clear();
        // The counts the fake reports back, 2 added and 1 skipped, are the ones in the merge
        // message. The recovery message has no counts.
        backups.summary = {2, 1};
        backups.reader = [](const std::filesystem::path&) { return backupOf(3); };
        importAndWait();

        commands.confirmImport(c.restoreSettings);
        // The preview is closed as soon as confirming returns, with no wait in between.
        EXPECT_FALSE(commands.importing());
        ASSERT_EQ(backups.confirms.size(), 1u);
        EXPECT_EQ(backups.confirms[0].recovery, c.recovery);
        EXPECT_EQ(backups.confirms[0].days, 3u);
        EXPECT_EQ(backups.confirms[0].restoreSettings, c.restoreSettings);
        EXPECT_EQ(model.message(), c.message);
        EXPECT_FALSE(harness.router.error());
        // The two merges give the same text, so a message left over from the first would hide a
        // missing one in the second.
        model.setMessage(std::nullopt);
    }
}

TEST_F(BackupCommandsTests, AFailedConfirmClosesThePreviewAndShowsTheError) {
    for (const std::optional<std::string>& startupError : {std::optional<std::string>(), std::optional<std::string>("坏了")}) {
        SCOPED_TRACE(startupError.value_or("merge"));
        harness.store.error = startupError;
        // The first round ends with an error on the router, and importAndWait would take it for
        // the end of the second read and return before there is a preview.
        harness.router.setError(std::nullopt);
        model.setMessage(QStringLiteral("之前的消息"));
        // The failure comes from the write, after a read that worked, and must look the same for a
        // merge and a recovery.
        backups.confirmFailure = "当前账户暂不可写入";
        backups.reader = [](const std::filesystem::path&) { return backupOf(3); };
        importAndWait();
        commands.confirmImport(false);
        EXPECT_FALSE(commands.importing());
        EXPECT_EQ(harness.router.error(), QStringLiteral("当前账户暂不可写入"));
        EXPECT_EQ(model.message(), QStringLiteral("之前的消息"));
    }
}

TEST_F(BackupCommandsTests, CancellingWritesNothing) {
    backups.reader = [](const std::filesystem::path&) { return backupOf(3); };
    importAndWait();
    commands.cancelImport();
    EXPECT_FALSE(commands.importing());
    // Confirming with no preview open must do nothing, so a late confirmation after cancelling
    // can't write.
    commands.confirmImport(true);
    EXPECT_TRUE(backups.confirms.empty());
    EXPECT_FALSE(model.message());
}

TEST_F(BackupCommandsTests, UnreadableFilesEndInTheErrorWithoutAPreview) {
    testing::TemporaryFolder folder;
    std::ofstream(folder.file("other.json")) << R"({"name": "not a backup"})";
    const std::filesystem::path fifo = folder.file("pipe.kelvo-backup");
    // Opening a pipe that nobody writes to normally blocks, so an error within the wait shows that
    // the read doesn't hang on something that isn't a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& file : {folder.file("other.json"), fifo, folder.file("missing.kelvo-backup")}) {
        SCOPED_TRACE(file.filename().string());
        // Clears the error of the file before, which would otherwise fail the check right after
        // the import starts.
        harness.router.setError(std::nullopt);
        dialogs.backupAnswer = file;
        commands.importBackup();
        // The read is not done on the main thread's turn: the window answers meanwhile.
        EXPECT_FALSE(harness.router.error());
        ASSERT_TRUE(QTest::qWaitFor([this] { return harness.router.error().has_value(); }, 10'000));
        EXPECT_FALSE(harness.router.error()->isEmpty());
        // This is the text a bare std::exception commonly gives, which would mean that the real
        // sentence was lost on the way from the thread that read the file.
        EXPECT_NE(*harness.router.error(), QStringLiteral("std::exception"));
        EXPECT_FALSE(commands.importing());
    }
}

TEST_F(BackupCommandsTests, TheReadersOwnSentenceReachesTheErrorFromTheWorker) {
    // Thrown where the file is read, so the sentence has to be carried over to the main thread to
    // reach the router.
    backups.reader = [](const std::filesystem::path&) -> BackupFile { throw std::runtime_error("备份文件超过 32 MB"); };
    dialogs.backupAnswer = "/backups/large.kelvo-backup";
    commands.importBackup();
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness.router.error().has_value(); }, 10'000));
    EXPECT_EQ(*harness.router.error(), QStringLiteral("备份文件超过 32 MB"));
}

TEST_F(BackupCommandsTests, OnlyTheLatestReadOpensAPreview) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    backups.reader = [&](const std::filesystem::path& file) {
        // Holds the first read back until the test lets go, so the second one is sure to finish
        // before it.
        if (file.filename() == "slow.kelvo-backup") released.wait();
        // The two files hold different numbers of days, 1 for the slow and 2 for the fast, which
        // tells at the end whose preview is open.
        return backupOf(file.filename() == "slow.kelvo-backup" ? 1 : 2);
    };
    dialogs.backupAnswer = "/backups/slow.kelvo-backup";
    commands.importBackup();
    dialogs.backupAnswer = "/backups/fast.kelvo-backup";
    commands.importBackup();
    ASSERT_TRUE(QTest::qWaitFor([this] { return commands.importing().has_value(); }, 10'000));
    // Let go once the newer preview is open, so the older read ends last and could replace it if
    // its age were not checked.
    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    // The thread being done doesn't mean that its result has been handled: that takes turns of the
    // event loop, and without them the check below would come too early to catch a late preview.
    testing::settle();
    EXPECT_EQ(commands.importing()->file.events.size(), 2u);
}

TEST_F(BackupCommandsTests, TheDataFolderGoesToTheFolderOpener) {
    commands.openDataFolder();
    // The path isn't set in this test; it comes from the fixture's set-up and must arrive
    // unchanged, a single time.
    EXPECT_EQ(dialogs.openedFolders, std::vector<std::filesystem::path>{"/data/Kelvo"});
}

}  // namespace
}  // namespace kelvo
