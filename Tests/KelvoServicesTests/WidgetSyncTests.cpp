/*
 * Exercises the widget publisher from request to written archive: when a request runs, what it
 * reads, when it writes and announces, and how it retries. The first argument of schedule forces a
 * write, and the second tells a data change, which runs without delay, from a clock request, which
 * waits for the quiet period. Time moves by advance, so no test waits for the real delays.
 * Counters in the fixture separate the stages: reads for taking the days, directoryCalls for write
 * attempts, reloads for announcements.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <QBuffer>
#include <QImageReader>

#include "KelvoCore/Support/Clock.hpp"
#include "WidgetSyncTestSupport.hpp"

namespace kelvo {
namespace {

using namespace std::chrono_literals;
using testing::PublishingTest;

// Builds the text the publisher shows for a file error, so tests can compare the whole sentence.
std::string failureText(const FileError& error) { return std::string(WidgetSync::failurePrefix) + error.what(); }

TEST_F(PublishingTest, AnUnchangedArchiveIsWrittenAndAnnouncedOnce) {
    addDay("生日");
    // The fixed time lets lastSynced be compared exactly. The later override is 600 ahead, so a
    // wrongly repeated write would be visible in that value.
    const Clock::ScopedOverride first(Date(800'000'000));
    sync->schedule(false, true);
    advance(0ms);
    ASSERT_TRUE(std::filesystem::exists(archiveFile()));
    ASSERT_EQ(reloads, reloadPairs(1));
    EXPECT_EQ(sync->lastSynced(), Date(800'000'000));
    EXPECT_EQ(WidgetArchiveStore::read(archiveFolder), *sync->archive());

    // A failed read leaves its sentence until a later publish finds nothing new to write.
    const Clock::ScopedOverride later(Date(800'000'600));
    readFailure = FileError(FileError::Kind::readFailed);
    sync->schedule(false, false);
    advance(WidgetSync::quietPeriod);
    EXPECT_EQ(sync->error(), failureText(*readFailure));
    readFailure.reset();
    // The retry comes after one second. It reads an archive equal to the last one, so it clears
    // the error but neither writes, reloads nor changes lastSynced.
    advance(1s);

    EXPECT_EQ(sync->error(), std::nullopt);
    EXPECT_EQ(directoryCalls, 1) << "the equal archive is not written";
    EXPECT_EQ(reloads, reloadPairs(1));
    EXPECT_EQ(sync->lastSynced(), Date(800'000'000));
}

TEST_F(PublishingTest, AnArchiveLostOnDiskOrAForcedRequestIsWrittenAgain) {
    struct Case {
        const char* name;
        bool force;
        std::function<void(const std::filesystem::path&)> change;
    };
    // Without force an equal archive is skipped only if the file on disk can still be trusted: a
    // missing file and a damaged one both lead to a new write. The forced case leaves the file
    // intact and must be written anyway.
    const Case cases[] = {
        {"deleted", false, [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"damaged", false, [](const std::filesystem::path& file) { std::ofstream(file, std::ios::trunc) << "{"; }},
        {"forced", true, [](const std::filesystem::path&) {}},
    };
    addDay("纪念日");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new publisher for each case starts without a remembered archive, so the first request
        // writes once and the second brings the count to 2.
        make();
        reloads.clear();
        directoryCalls = 0;
        sync->schedule(false, true);
        advance(0ms);
        c.change(archiveFile());
        sync->schedule(c.force, true);
        advance(0ms);

        EXPECT_EQ(directoryCalls, 2);
        EXPECT_EQ(reloads, reloadPairs(2));
        EXPECT_EQ(WidgetArchiveStore::read(archiveFolder), *sync->archive());
    }
}

TEST_F(PublishingTest, RequestsInQuickSuccessionPublishOnceWithTheNewerData) {
    addDay("出发");
    sync->schedule(false, false);
    advance(100ms);
    addDay("回家");
    sync->schedule(false, false);
    advance(100ms);
    // At this point 200 ms have passed since the first request but 100 ms since the second, so the
    // test depends on a quiet period longer than 100 ms.
    EXPECT_EQ(reads, 0) << "the newer request waits its own quiet period";
    advance(80ms);
    // Gives the replaced first request plenty of time to run, which would raise the number of
    // reads to 2.
    advance(10s);

    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(sync->archive());
    EXPECT_EQ(WidgetArchiveStore::read(archiveFolder).events.size(), 2u);
}

TEST_F(PublishingTest, AClockRequestAfterAnUnfinishedDataChangeSkipsTheWait) {
    addDay("端午");
    sync->schedule(false, true);
    // This request replaces the immediate one before it has run. It must not wait the quiet
    // period, because the data change is still unpublished.
    sync->schedule(false, false);
    advance(0ms);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(reloads, reloadPairs(1));

    // Once that publish succeeded, clock requests wait again.
    sync->schedule(false, false);
    advance(0ms);
    EXPECT_EQ(reads, 1);
    advance(WidgetSync::quietPeriod);
    EXPECT_EQ(reads, 2);
}

TEST_F(PublishingTest, AnOvertakenWriteChangesNothingAndTheNewerOneWritesAgain) {
    addDay("中秋");
    sync->schedule(false, true);
    scheduler.runDue();  // the first write is now with the writer
    // Arrives before the first write has reported back, so that write's result no longer counts
    // and must not be announced.
    sync->schedule(false, true);
    advance(0ms);

    // Both archives are equal, and the second would be skipped if the first were still remembered
    // as written. Two writes but one pair of reloads show that just the newer result was accepted.
    EXPECT_EQ(directoryCalls, 2) << "the last written archive was cleared before the first write";
    EXPECT_EQ(reloads, reloadPairs(1));
    EXPECT_EQ(sync->error(), std::nullopt);
}

TEST_F(PublishingTest, AWriteThatAlwaysFailsIsTriedFourTimes) {
    testing::TemporaryFolder other;
    // A path below an ordinary file cannot become a folder, so every write attempt fails.
    archiveFolder = other.write("not-a-folder", "") / "Widgets";
    addDay("立春");
    sync->schedule(false, false);
    // The first attempt follows the quiet period, and the retries come after 1, 2 and 4 seconds,
    // four attempts in all. The last 60 seconds show that no fifth one follows.
    for (const auto wait : {WidgetSync::quietPeriod, std::chrono::milliseconds(1s), std::chrono::milliseconds(2s),
                            std::chrono::milliseconds(4s), std::chrono::milliseconds(60s)}) {
        advance(wait);
    }

    EXPECT_EQ(directoryCalls, 4);
    EXPECT_EQ(sync->error(), failureText(FileError(FileError::Kind::writeFailed)));
    // An archive that never reached the disk is not offered as the current one, and the widgets
    // are not told to reload.
    EXPECT_EQ(sync->archive(), nullptr);
    EXPECT_TRUE(reloads.empty());
}

TEST_F(PublishingTest, AStoreStartupErrorIsShownAndNotRetried) {
    addDay("冬至");
    neighbours.storeError = "打不开";
    sync->schedule(false, false);
    advance(WidgetSync::quietPeriod);
    // Ordinary failures are retried after a second, so a minute is long enough to show that this
    // one is not. The error also stops the publish before any days are read.
    advance(60s);

    EXPECT_EQ(neighbours.startupErrorReads, 1);
    EXPECT_EQ(sync->error(), std::string(WidgetSync::startupErrorMessage));
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(directoryCalls, 0);
}

TEST_F(PublishingTest, RecordsAreSortedByIdAndCarryPinAndIconPictures) {
    addDay("有图").setIconFile("A.png");
    // The id is copied now, because adding more days can move the elements of the vector.
    const UUID pinnedID = days.back().id();
    neighbours.pinned = pinnedID;
    neighbours.thumbnails["A.png"] = QImage(128, 128, QImage::Format_ARGB32);
    neighbours.thumbnails["A.png"].fill(Qt::darkGreen);
    // Has an icon name but no picture to go with it. The request is made, the record simply
    // carries no icon, and the publish still succeeds.
    addDay("缺图").setIconFile("missing.png");
    addDay("无图");
    sync->schedule(false, true);
    advance(0ms);

    ASSERT_TRUE(sync->archive());
    const std::vector<WidgetEvent>& records = sync->archive()->events;
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t index = 1; index < records.size(); ++index) {
        // The comparison is strict, so it also rules out the same id appearing twice.
        EXPECT_LT(records[index - 1].id.uuidString(), records[index].id.uuidString());
    }
    // Pictures are asked for in the order the days were added, and the day without an icon asks
    // for none.
    EXPECT_EQ(neighbours.thumbnailRequests, (std::vector<std::string>{"A.png", "missing.png"}));
    for (const WidgetEvent& record : records) {
        SCOPED_TRACE(record.name);
        EXPECT_EQ(record.pinned, record.id == pinnedID);
        EXPECT_EQ(record.sortOrder, 0);
        // The pinned day is also the one with a picture, so all other records must come without
        // icon data.
        if (record.id != pinnedID) {
            EXPECT_EQ(record.iconData, std::nullopt);
            continue;
        }
        ASSERT_TRUE(record.iconData);
        // The record holds the encoded PNG bytes. This array must outlive the buffer, which reads
        // from it without owning it.
        QByteArray bytes = QByteArray::fromStdString(*record.iconData);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "png");
        EXPECT_EQ(reader.read().size(), QSize(128, 128));
    }
}

TEST_F(PublishingTest, TheSettingsReachTheArchive) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        std::optional<std::string> configuredZone;
        SortMode sortMode;
        std::string themeID;
    };
    // An empty time zone counts as not configured, an unknown sort mode falls back to daysAsc, and
    // a missing theme becomes "system".
    const Case cases[] = {
        {"nothing set", {}, std::nullopt, SortMode::daysAsc, "system"},
        {"empty zone, unknown order", {{"timeZoneIdentifier", ""}, {"sortMode", "bogus"}}, std::nullopt,
         SortMode::daysAsc, "system"},
        {"all set",
         {{"timeZoneIdentifier", "Asia/Tokyo"}, {"sortMode", "manual"}, {"themeId", "ink"}},
         "Asia/Tokyo",
         SortMode::manual,
         "ink"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults are shared by all cases, so what the previous case stored is removed first.
        for (const char* key : {"timeZoneIdentifier", "sortMode", "themeId"}) defaults.removeObject(key);
        for (const auto& [key, value] : c.settings) defaults.set(key, DefaultsValue(value));
        neighbours.themeRequests.clear();
        make();
        sync->schedule(false, true);
        advance(0ms);

        ASSERT_TRUE(sync->archive());
        const WidgetArchive& archive = *sync->archive();
        EXPECT_EQ(archive.configuredTimeZoneID, c.configuredZone);
        EXPECT_EQ(archive.systemTimeZoneID, TimeZone::system().identifier());
        EXPECT_EQ(archive.sortMode, c.sortMode);
        // The same theme is requested twice for one publish, first with false and then with true,
        // to fill the two theme fields of the archive.
        EXPECT_EQ(neighbours.themeRequests,
                  (std::vector<std::pair<std::string, bool>>{{c.themeID, false}, {c.themeID, true}}));
        EXPECT_EQ(archive.lightTheme.background, "#F5F7F3");
        EXPECT_EQ(archive.darkTheme.background, "#18221E");
    }
}

TEST_F(PublishingTest, WithoutPermissionToScheduleOnlyTheLastPublishAtQuittingRuns) {
    addDay("元旦");
    canSchedule = false;
    // Even a forced data change is dropped without permission. The flush before exit does not ask
    // for it and publishes once.
    sync->schedule(true, true);
    advance(10s);
    EXPECT_EQ(reads, 0);

    QFuture<void> flushed = sync->flushBeforeExit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flushed.isFinished(); }, 10'000));
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(std::filesystem::exists(archiveFile()));
    EXPECT_EQ(reloads, reloadPairs(1));
}

TEST_F(PublishingTest, WithoutAnAppGroupNothingStartsAndTheLastPublishIsSkipped) {
    const BundleInfo withoutGroup = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.preview"})");
    make(&withoutGroup);
    sync->start();
    advance(10s);
    EXPECT_EQ(reads, 0);
    // With no group to write to, the returned future is finished already, so quitting does not
    // have to wait for it.
    EXPECT_TRUE(sync->flushBeforeExit().isFinished());
    EXPECT_EQ(reads, 0);
}

TEST_F(PublishingTest, StartingWatchesTheWidgetSettingsAndTheCustomThemes) {
    addDay("小满");
    sync->start();
    // Starting twice must neither publish twice nor watch twice, so a single read follows.
    sync->start();
    advance(WidgetSync::quietPeriod);
    EXPECT_EQ(reads, 1);

    defaults.set("menuBarStyle", DefaultsValue(std::string("compact")));
    // Lets a queued change notice arrive before the fake time moves on; otherwise the request
    // could be made too late for the next advance.
    QCoreApplication::processEvents();
    advance(WidgetSync::quietPeriod);
    EXPECT_EQ(reads, 1) << "another setting publishes nothing";

    defaults.set("sortMode", DefaultsValue(std::string("daysDesc")));
    QCoreApplication::processEvents();
    advance(WidgetSync::quietPeriod);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(sync->archive()->sortMode, SortMode::daysDesc);

    ASSERT_TRUE(neighbours.themeHandler);
    // Calls the registered handler directly, as the theme store would after a change. The request
    // waits the quiet period like the ones from the settings.
    neighbours.themeHandler();
    advance(WidgetSync::quietPeriod);
    EXPECT_EQ(reads, 3);
}

TEST(WidgetSyncDefaultsTests, OnlyTheApplicationsBundlesMaySchedulePublishesWhileNoRestartIsDue) {
    testing::FakeWidgetSyncNeighbours neighbours;
    const struct {
        const char* bundle;
        bool restart;
        bool allowed;
    } cases[] = {
        {R"({"CFBundleIdentifier": "com.kelvo.app"})", false, true},
        {R"({"CFBundleIdentifier": "com.kelvo.preview"})", false, true},
        {R"({"CFBundleIdentifier": "com.kelvo.preview"})", true, false},
        {R"({"CFBundleIdentifier": "com.example.other"})", false, false},
        {R"({})", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        const BundleInfo bundle = BundleInfo::fromJson(c.bundle);
        neighbours.restartRequired = c.restart;
        // The function returns a callable, which is asked at once. A required restart blocks even
        // the preview bundle, and a bundle with another identifier or none is refused.
        EXPECT_EQ(WidgetSync::defaultCanSchedule(bundle, neighbours)(), c.allowed);
    }
}

}  // namespace
}  // namespace kelvo
