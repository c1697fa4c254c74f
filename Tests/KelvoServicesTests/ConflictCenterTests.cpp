/*
 * Drives a ConflictCenter over an in-memory store and checks what a refresh collects: pending
 * conflicts, groups of look-alike days and the number of unreadable histories. The tests insert
 * rows, then either call refresh directly or send an application activation and run the scheduler,
 * and look at the resulting groups, the store's read counter and the changed signal. The account
 * and the zone are looked up through lambdas, so a test can switch them between refreshes or
 * centers.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClockTestSupport.hpp"
#include "IconTestImages.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// The store owner's three reads on an in-memory store, each of which the test can make fail.
class FakeConflictStore : public ConflictStoreAccess {
public:
    std::unique_ptr<ModelContainer> store = testing::memoryStore();
    bool historiesFail = false;
    bool conflictsFail = false;
    bool daysFail = false;
    // Absent: the store cannot tell, and every refresh must read.
    std::optional<std::uint64_t> generation;
    // Counts attempts: each read adds one before it may throw, so a refresh that reads adds three
    // even when reads fail.
    int reads = 0;

    ModelContext& mainContext() override { return store->mainContext(); }
    std::vector<UUID> revisionIssues(ModelContext& context) override {
        ++reads;
        if (historiesFail) throw std::runtime_error("histories");
        return RevisionStore("/nonexistent").revisionIssues(context);
    }
    std::vector<ConflictGroup> pendingConflicts(ModelContext& context) override {
        ++reads;
        if (conflictsFail) throw std::runtime_error("conflicts");
        return DataController::pendingConflicts(context);
    }
    std::vector<EventReference> activeEvents(ModelContext& context) override {
        ++reads;
        if (daysFail) throw std::runtime_error("days");
        std::vector<EventReference> days;
        for (const auto& row : context.fetch(EventEntity::notDeleted())) {
            // The days come without their image bytes, so an icon file cannot be restored from
            // what this read returns.
            days.push_back(std::make_shared<const Event>(EventRowMapping::event(*row, ImageBytes::omitted)));
        }
        return days;
    }
    std::optional<std::uint64_t> dataGeneration() override { return generation; }
};

class ConflictCenterTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(icons.directory()); }

    std::unique_ptr<ConflictCenter> makeCenter() {
        return std::make_unique<ConflictCenter>(ConflictCenter::Neighbours{
            .scheduler = scheduler,
            .store = store,
            .icons = icons,
            .defaults = defaults,
            .application = qGuiApp,
            .scopedKey =
                [this](std::string_view key) {
                    // For account "_user1" the key becomes the bare key, a dash and the SHA-256
                    // hex of "_user1"; without an account it stays bare. The account is read at
                    // each call, so changing the member changes the key from then on.
                    return account ? std::string(key) + "-" + sha256Hex(*account) : std::string(key);
                },
            .timeZone = [this] { return zone; },
        });
    }
    ConflictCenter& center() {
        // Made on first use and then kept, so a signal connected through center() stays connected
        // to the same object for the rest of the test.
        if (!center_) center_ = makeCenter();
        return *center_;
    }
    ModelContext& context() { return store.mainContext(); }

    // A day that looks like every other one made here, under its own id.
    Event lookAlike(const char* id) {
        Event event = testing::day(testing::uuid(id));
        // The first day made gets 700'000'001, the next 700'000'002 and so on, so no two days from
        // this helper share a creation time.
        event.setCreatedAt(Date(700'000'000 + static_cast<double>(++made_)));
        testing::insertDay(context(), event);
        context().save();
        return event;
    }
    void becomeActive() {
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // Runs whatever the activation put on the hand-driven scheduler, so a caller can check the
        // outcome as soon as this returns.
        scheduler.runDue();
    }

    testing::TemporaryFolder folder;
    ManualScheduler scheduler;
    FakeConflictStore store;
    IconStore icons{[this] { return folder.path() / "Icons"; }};
    UserDefaults defaults;
    std::optional<std::string> account = std::string("_user1");
    TimeZone zone = TimeZone::utc();

private:
    // Declared after the scheduler, store, icons and defaults, so it is destroyed before the
    // objects that were handed to it.
    std::unique_ptr<ConflictCenter> center_;
    int made_ = 0;
};

std::string bytesOf(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

const char* const idA = "00000000-0000-0000-0000-00000000000A";
const char* const idB = "00000000-0000-0000-0000-00000000000B";
const char* const idC = "00000000-0000-0000-0000-00000000000C";
const char* const idD = "00000000-0000-0000-0000-00000000000D";

TEST_F(ConflictCenterTest, AnEmptyStoreHasNothingToSettle) {
    // One refresh that reads gives three signals even when it finds nothing. The activation test
    // counts its refreshes in that unit.
    int changes = 0;
    QObject::connect(&center(), &ConflictCenter::changed, [&changes] { ++changes; });
    center().refresh();
    EXPECT_TRUE(center().groups().empty());
    EXPECT_TRUE(center().duplicateGroups().empty());
    EXPECT_EQ(center().unsupportedCount(), 0);
    EXPECT_EQ(changes, 3) << "each of the three values is announced as it is assigned";
}

TEST_F(ConflictCenterTest, CollectsConflictsDuplicatesAndUnreadableHistories) {
    Event conflicted = testing::day(UUID::random());
    conflicted.setName("冲突的日子");
    testing::insertDay(context(), conflicted);
    Event other = conflicted;
    other.setName("别的名字");
    // Both versions carry the same day id and neither names a parent, so neither follows the other
    // and both stay current. That is what makes the day a conflict.
    testing::insertRevision(context(), testing::revisionOf(testing::payloadOf(conflicted), Date(700'000'001)));
    testing::insertRevision(context(), testing::revisionOf(testing::payloadOf(other), Date(700'000'002)));
    // The unreadable revision belongs to a day of its own, so it raises the unsupported count
    // without adding to the conflicts.
    testing::insertRevision(context(), testing::unreadableRevision(UUID::random(), Date(700'000'003)));
    context().save();
    lookAlike(idA);
    lookAlike(idB);

    center().refresh();
    ASSERT_EQ(center().conflictCount(), 1);
    EXPECT_EQ(center().groups()[0].eventID, conflicted.id());
    EXPECT_EQ(center().unsupportedCount(), 1);
    ASSERT_EQ(center().duplicateCount(), 1);
    // The conflicted day has another name than the two look-alikes and stays out of their group.
    EXPECT_EQ(center().duplicateGroups()[0].size(), 2u);
}

TEST_F(ConflictCenterTest, AFailedReadShowsAsNothingToSettleAndTheOtherStepsStillRun) {
    lookAlike(idA);
    lookAlike(idB);
    Event withIcon = testing::day(UUID::random());
    withIcon.setIconFile("icon.png");
    withIcon.setIconImageData(bytesOf(testing::pngBytes(4, 4)));
    testing::insertDay(context(), withIcon);
    context().save();
    store.historiesFail = true;
    store.conflictsFail = true;
    store.daysFail = true;

    center().refresh();
    EXPECT_EQ(center().unsupportedCount(), 1) << "a failed history read counts as one unsupported day";
    EXPECT_TRUE(center().groups().empty());
    EXPECT_TRUE(center().duplicateGroups().empty());
    // The day read threw, yet the file is there: putting back icons does not depend on
    // activeEvents having worked.
    EXPECT_TRUE(std::filesystem::exists(icons.directory() / "icon.png"));
}

TEST_F(ConflictCenterTest, ADismissedGroupLeavesAtOnceAndComesBackWhenItGainsADay) {
    // Added in the order C, A, B, while the saved dismissal reads A:B:C. The stored text therefore
    // does not depend on the order in which the days arrived.
    for (const char* id : {idC, idA, idB}) lookAlike(id);
    center().refresh();
    ASSERT_EQ(center().duplicateCount(), 1);

    center().dismissDuplicates(center().duplicateGroups()[0]);
    EXPECT_EQ(center().duplicateCount(), 0);
    const std::string key = "dismissedDuplicatePairs-" + sha256Hex("_user1");
    EXPECT_EQ(defaults.stringArray(key),
              (std::vector<std::string>{std::string(idA) + ":" + idB + ":" + idC}));

    // The saved dismissal names three days and does not cover a group of four, so the whole group
    // is offered again, including the three days already dismissed.
    lookAlike(idD);
    center().refresh();
    ASSERT_EQ(center().duplicateCount(), 1);
    EXPECT_EQ(center().duplicateGroups()[0].size(), 4u);
}

TEST_F(ConflictCenterTest, DismissalsBelongToTheAccountTheyWereMadeUnder) {
    lookAlike(idA);
    lookAlike(idB);
    const auto dismissedAll = [this] {
        // A fresh center has no memory of earlier dismissals, so what it hides must come from the
        // defaults.
        auto fresh = makeCenter();
        fresh->refresh();
        if (fresh->duplicateCount() > 0) fresh->dismissDuplicates(fresh->duplicateGroups()[0]);
    };
    const auto offeredUnder = [this](std::optional<std::string> name) {
        // The account stays switched after the call; the steps that follow run under the name
        // given last.
        account = std::move(name);
        auto fresh = makeCenter();
        fresh->refresh();
        return fresh->duplicateCount();
    };

    dismissedAll();
    EXPECT_EQ(offeredUnder("_user1"), 0);
    EXPECT_EQ(offeredUnder("_user2"), 1);
    EXPECT_EQ(offeredUnder(std::nullopt), 1);
    // The last call to offeredUnder left no account set, so this dismissal is saved under the bare
    // key. The check for "_user2" then shows that a signed-in account does not inherit it.
    dismissedAll();
    EXPECT_TRUE(defaults.stringArray("dismissedDuplicatePairs")) << "without an account the bare key holds them";
    EXPECT_EQ(offeredUnder("_user2"), 1);
}

TEST_F(ConflictCenterTest, ActivationRefreshesOnceWhileStartedAndDataChangedAlways) {
    testing::ClockHarness harness(Date(800'000'000), TimeZone::utc());
    AppClock::Effects effects;
    // Data changes reach the center through this effect and not through start, which is why they
    // still refresh it after stop.
    effects.refreshConflicts = [this] { center().refresh(); };
    harness.clock->setEffects(effects);
    int refreshes = 0;
    QObject::connect(&center(), &ConflictCenter::changed, [&refreshes] { ++refreshes; });

    center().start(CloudSyncMode::disabled());
    center().start(CloudSyncMode::privateDatabase("iCloud.com.kelvo.app"));
    // No generation is set, so each refresh reads and announces three values. The two starts give
    // 6 signals, the activation brings them to 9, and the data change after stop to 12.
    EXPECT_EQ(refreshes, 2 * 3);
    becomeActive();
    EXPECT_EQ(refreshes, 3 * 3) << "two starts observe activation once";
    // Leaving the foreground is a state change too, but the count must stay at 9.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    scheduler.runDue();
    EXPECT_EQ(refreshes, 3 * 3);

    center().stop();
    becomeActive();
    EXPECT_EQ(refreshes, 3 * 3);
    harness.clock->dataChanged();
    EXPECT_EQ(refreshes, 4 * 3);
}

TEST_F(ConflictCenterTest, AMissingIconFileIsRewrittenByTheNextRefresh) {
    Event withIcon = testing::day(UUID::random());
    withIcon.setIconFile("icon.png");
    withIcon.setIconImageData(bytesOf(testing::pngBytes(6, 6)));
    testing::insertDay(context(), withIcon);
    context().save();
    center().start(CloudSyncMode::disabled());
    const auto file = icons.directory() / "icon.png";
    ASSERT_TRUE(std::filesystem::exists(file));

    // The first refresh wrote the file, and no row changes after it is removed. The rewritten file
    // must match the day's image byte for byte.
    std::filesystem::remove(file);
    becomeActive();
    std::ifstream stream(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), *withIcon.iconImageData());
}

TEST_F(ConflictCenterTest, AStoreThatTellsItsChangesIsReadAgainOnlyAfterOneOrInAnotherZone) {
    // Eight hours before the others: the evening before in UTC, the same morning in Shanghai.
    lookAlike(idA);
    Event earlier = testing::day(testing::uuid(idB));
    earlier.setTargetDate(Date(800'000'000 - 8 * 3600));
    earlier.setCreatedAt(Date(700'000'100));
    testing::insertDay(context(), earlier);
    Event withIcon = testing::day(UUID::random());
    withIcon.setName("有图标的日子");
    withIcon.setIconFile("icon.png");
    withIcon.setIconImageData(bytesOf(testing::pngBytes(4, 4)));
    testing::insertDay(context(), withIcon);
    context().save();
    lookAlike(idC);
    // From here the store reports a generation, so a refresh that finds the same number and the
    // same zone can skip its three reads.
    store.generation = 1;
    int changes = 0;
    QObject::connect(&center(), &ConflictCenter::changed, [&changes] { ++changes; });

    center().start(CloudSyncMode::disabled());
    EXPECT_EQ(store.reads, 3);
    // The group holds A and C. B falls on another date in UTC, and the day with the icon has
    // another name.
    ASSERT_EQ(center().duplicateCount(), 1);
    std::filesystem::remove(icons.directory() / "icon.png");
    becomeActive();
    EXPECT_EQ(store.reads, 3) << "an activation without a data change reads nothing";
    EXPECT_EQ(changes, 3) << "and announces nothing";
    EXPECT_TRUE(std::filesystem::exists(icons.directory() / "icon.png")) << "yet puts back a missing icon file";

    center().dismissDuplicates(center().duplicateGroups()[0]);
    EXPECT_EQ(center().duplicateCount(), 0);
    EXPECT_EQ(store.reads, 3) << "a dismissal filters the groups already found";

    lookAlike(idD);
    // The fake's generation does not follow saves, so the test raises it by hand after adding the
    // day; left at 1, the refresh would read nothing and miss it.
    store.generation = 2;
    center().refresh();
    EXPECT_EQ(store.reads, 6);
    ASSERT_EQ(center().duplicateCount(), 1) << "the dismissed group came back with a new day";
    EXPECT_EQ(center().duplicateGroups()[0].size(), 3u);

    // The generation stays at 2, so the zone alone makes the center group the days anew. In
    // Shanghai 800'000'000 falls at 14:13 and the earlier day at 06:13 on the same date, so B
    // joins A, C and D.
    zone = *TimeZone::named("Asia/Shanghai");
    center().refresh();
    ASSERT_EQ(center().duplicateCount(), 1);
    EXPECT_EQ(center().duplicateGroups()[0].size(), 4u) << "the earlier day joins the group in Shanghai";
}

TEST_F(ConflictCenterTest, AFailedReadIsMadeAgainAtTheNextRefreshWithoutADataChange) {
    lookAlike(idA);
    lookAlike(idB);
    store.generation = 1;
    store.daysFail = true;
    store.conflictsFail = true;
    center().refresh();
    EXPECT_EQ(center().duplicateCount(), 0);

    store.daysFail = false;
    store.conflictsFail = false;
    // The generation is still 1, but a refresh with a failed read must not count as up to date, or
    // the duplicates would stay hidden until the next data change. Reads go from 3 to 6, so the
    // histories, which had not failed, are read again as well.
    center().refresh();
    EXPECT_EQ(center().duplicateCount(), 1);
    EXPECT_EQ(store.reads, 6);
}

}  // namespace
}  // namespace kelvo
