// Another computer makes its folder first and writes its log into it a moment later. The poll behind
// the folder watch is slow, so a folder seen while it was still empty must be watched all the same.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "MirroredComputer.hpp"

namespace kelvo {
namespace {

TEST(NewComputerWatch, theFirstLogOfAComputerWhoseFolderWasSeenEmptyIsImportedWithoutThePoll) {
    const testing::TemporaryFolder folder;
    ManualScheduler scheduler;
    testing::MirroredComputer watcher(folder, "watcher", scheduler);
    watcher.addDays(1);
    testing::MirroredComputer newcomer(folder, "newcomer", scheduler);
    scheduler.runDue();
    scheduler.advance(FolderWatch::firstLook);
    ASSERT_TRUE(watcher.mirror->isAttached());
    ASSERT_TRUE(newcomer.mirror->isAttached());
    const std::filesystem::path devices =
        folder.path() / "root" / FolderCloudConfiguration::databasePath("alice", {"iCloud.com.kelvo.app", "Production"}) / "devices";
    ASSERT_TRUE(std::filesystem::is_directory(devices / watcher.mirror->deviceID()));

    // The newcomer's folder, still without a log, as the watcher sees it: made by its first
    // import's positions, or here, which sets off both computers' watches of the devices folder.
    const std::size_t pending = scheduler.pendingCount();
    if (std::filesystem::create_directory(devices / newcomer.mirror->deviceID())) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() >= pending + 2; }, 5000));
        scheduler.runDue();
    }
    ASSERT_FALSE(std::filesystem::exists(devices / newcomer.mirror->deviceID() / "changes.log"));

    newcomer.addDays(1);
    scheduler.advance(StoreMirror::exportDebounce);
    ASSERT_TRUE(std::filesystem::exists(devices / newcomer.mirror->deviceID() / "changes.log"));
    ASSERT_LT(StoreMirror::exportDebounce, StoreMirror::importPoll);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            scheduler.runDue();
            return watcher.dayCount() == 2;
        },
        5000));
}

}  // namespace
}  // namespace kelvo
