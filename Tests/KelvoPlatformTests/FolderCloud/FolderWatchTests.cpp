#include <fstream>

#include <gtest/gtest.h>

#include <QTest>

#include "KelvoPlatform/FolderCloud/FolderWatch.hpp"
#include "KelvoPlatform/QtScheduler.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// Another computer's log grows by appends in place, which leave its folder as it was: the watch
// sees them at once, without waiting for the poll.
TEST(FolderWatch, AFileAppendedToInPlaceIsNoticedWithoutThePoll) {
    const testing::TemporaryFolder folder;
    const auto log = folder.write("changes.log", "{\"seq\":1}\n");
    QtScheduler scheduler;
    int calls = 0;
    FolderWatch watch(scheduler, std::chrono::hours(1), [&] { ++calls; });
    watch.watch({folder.path(), log});
    QCoreApplication::processEvents();
    calls = 0;

    std::ofstream(log, std::ios::app) << "{\"seq\":2}\n";
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
}

// The poll behind the watch is slow, so a path that is made only after the watch began (another
// computer's first file, in a folder that did not exist yet) must be seen by the watch too.
TEST(FolderWatch, APathMadeAfterTheWatchBeganIsNoticedWithoutThePoll) {
    const testing::TemporaryFolder folder;
    const std::filesystem::path values = folder.path() / "accounts" / "alice" / "values";
    QtScheduler scheduler;
    int calls = 0;
    FolderWatch watch(scheduler, std::chrono::hours(1), [&] { ++calls; });
    watch.watch({values, values / "other.json"});
    QCoreApplication::processEvents();

    std::filesystem::create_directories(values);
    std::ofstream(values / "other.json") << "{}";
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
}

}  // namespace
}  // namespace kelvo
