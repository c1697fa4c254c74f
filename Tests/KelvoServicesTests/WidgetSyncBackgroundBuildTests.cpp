/*
 * Checks how the widget publisher splits a publish between threads. The held scheduler keeps each
 * build as two closures: work, which a test runs on a worker thread, and then, which it runs on
 * its own thread to hand the result back. A test must run them in that order for the same index,
 * and can look at the state in between, where nothing may have been written or reported yet.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "WidgetSyncTestSupport.hpp"

namespace kelvo {
namespace {

using namespace std::chrono_literals;

// Builds are held back, so the test decides on which thread and when each one runs.
class BackgroundBuildTest : public testing::PublishingTest {
protected:
    const std::thread::id mainThread = std::this_thread::get_id();

    void SetUp() override {
        scheduler.hold = true;
        make();
    }

    // Joins before returning, so the test can read what the worker changed without further
    // locking.
    void buildOnWorker(std::size_t index) {
        ASSERT_LT(index, scheduler.held.size());
        std::thread worker(scheduler.held[index].work);
        worker.join();
    }
    // Handing back a result can start the next build, which then appears in held at the following
    // index.
    void finishOnMain(std::size_t index) {
        ASSERT_LT(index, scheduler.held.size());
        scheduler.held[index].then();
    }
};

TEST_F(BackgroundBuildTest, TheArchiveIsBuiltOffTheCallingThreadAndItsResultComesBackOnIt) {
    std::vector<std::thread::id> reloadThreads;
    reloadTimelines = [&reloadThreads](const std::string&) { reloadThreads.push_back(std::this_thread::get_id()); };
    // SetUp has already made a publisher, so another is made now that the reload function has been
    // replaced.
    make();
    addDay("有图").setIconFile("A.png");
    neighbours.thumbnails["A.png"] = QImage(128, 128, QImage::Format_ARGB32);
    sync->schedule(false, true);
    scheduler.advance(0ms);

    EXPECT_EQ(reads, 1) << "the days are taken on the calling thread";
    ASSERT_EQ(scheduler.held.size(), 1u);
    EXPECT_TRUE(neighbours.thumbnailRequests.empty()) << "no icon is drawn on the calling thread";

    buildOnWorker(0);
    EXPECT_EQ(neighbours.thumbnailRequests, std::vector<std::string>{"A.png"});
    EXPECT_EQ(directoryCalls, 0) << "the result waits for the calling thread";
    EXPECT_EQ(sync->archive(), nullptr);

    finishOnMain(0);
    settle();
    ASSERT_TRUE(sync->archive());
    EXPECT_EQ(WidgetArchiveStore::read(archiveFolder), *sync->archive());
    ASSERT_TRUE(sync->archive()->events.at(0).iconData);
    // One publish makes two reload calls, and both must come from the test's own thread.
    EXPECT_EQ(reloadThreads, (std::vector<std::thread::id>{mainThread, mainThread}));
}

TEST_F(BackgroundBuildTest, RequestsDuringABuildRunOnceAfterItAndTheOvertakenBuildWritesNothing) {
    addDay("出发");
    sync->schedule(false, true);
    scheduler.advance(0ms);
    // The first build took its days before this one was added, so its archive is out of date by
    // the time it finishes.
    addDay("回家");
    for (int request = 0; request < 2; ++request) {
        sync->schedule(false, true);
        scheduler.advance(0ms);
    }
    // The flush joins the waiting requests. It starts no second build while one is held, and its
    // future stays unfinished until the newer archive has been dealt with.
    QFuture<void> flushed = sync->flushBeforeExit();
    EXPECT_EQ(scheduler.held.size(), 1u) << "never two builds at once";
    EXPECT_EQ(reads, 1);

    buildOnWorker(0);
    finishOnMain(0);
    EXPECT_EQ(directoryCalls, 0) << "the overtaken archive is not written";
    EXPECT_EQ(sync->archive(), nullptr);
    ASSERT_EQ(scheduler.held.size(), 2u) << "the waiting requests build once, together";
    EXPECT_FALSE(flushed.isFinished());

    buildOnWorker(1);
    finishOnMain(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flushed.isFinished(); }, 10'000));
    settle();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(directoryCalls, 1);
    EXPECT_EQ(reloads, reloadPairs(1));
    EXPECT_EQ(WidgetArchiveStore::read(archiveFolder).events.size(), 2u);
    // A leftover request or retry would show up here as a third build.
    scheduler.advance(10s);
    EXPECT_EQ(scheduler.held.size(), 2u);
}

TEST_F(BackgroundBuildTest, AFailedBuildIsReportedOnTheMainThread) {
    std::vector<std::thread::id> errorThreads;
    QObject::connect(sync.get(), &WidgetSync::errorChanged, [&errorThreads] {
        errorThreads.push_back(std::this_thread::get_id());
    });
    addDay("有图").setIconFile("A.png");
    // Makes drawing the icon fail inside the build, so the error arises on the worker and has to
    // be carried back to be reported.
    neighbours.thumbnailFailure = FileError(FileError::Kind::noReadPermission);
    sync->schedule(false, true);
    scheduler.advance(0ms);

    buildOnWorker(0);
    // The worker has failed by now, but the error stays unset until the second closure runs.
    EXPECT_EQ(sync->error(), std::nullopt);
    finishOnMain(0);
    EXPECT_EQ(sync->error(), std::string(WidgetSync::failurePrefix) + neighbours.thumbnailFailure->what());
    EXPECT_EQ(errorThreads, std::vector<std::thread::id>{mainThread});
    EXPECT_EQ(directoryCalls, 0);

    // Tried again after the first retry delay.
    neighbours.thumbnailFailure.reset();
    // The failed build is followed by a new one after a second; with the failure gone it succeeds
    // and clears the error.
    scheduler.advance(1s);
    ASSERT_EQ(scheduler.held.size(), 2u);
    buildOnWorker(1);
    finishOnMain(1);
    settle();
    EXPECT_EQ(sync->error(), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(archiveFile()));
}

TEST_F(BackgroundBuildTest, ABuildThatOutlivesItsPublisherChangesNothing) {
    addDay("除夕");
    sync->schedule(false, true);
    scheduler.advance(0ms);
    ASSERT_EQ(scheduler.held.size(), 1u);
    // Destroys the publisher while its build is still held. Both closures run afterwards, so they
    // must not touch the destroyed object, and the finished archive is dropped.
    finished.reset();
    sync.reset();

    buildOnWorker(0);
    finishOnMain(0);
    EXPECT_EQ(directoryCalls, 0);
    EXPECT_FALSE(std::filesystem::exists(archiveFile()));
    EXPECT_TRUE(reloads.empty());
}

}  // namespace
}  // namespace kelvo
