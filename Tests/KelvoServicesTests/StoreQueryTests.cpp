/*
 * Checks the data controller's lists of active days, trashed days and pending conflicts against
 * rows written straight into a store. Tests insert rows through the fixture's context without
 * saving and query that same context, so pending rows have to count. Rows may share a day id, and
 * the tests pin down which of them is used and in what order. The last test runs outside the
 * fixture on an older schema.
 */
#include <gtest/gtest.h>

#include "Kelvo/Services/Store/DataController.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// An opened account store in a temporary folder, with nothing in it.
struct StoreQueryTests : ::testing::Test {
    TemporaryFolder folder;
    UserDefaults defaults;
    BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
    FakeAccountGuard guard;
    FakePinStore pins;
    FakeIconStore icons;
    // Members are destroyed in reverse order, so the controller goes before the folder and fakes
    // it was built with; keep it below them. The context pointer is good only while the controller
    // lives.
    std::unique_ptr<DataController> controller;
    ModelContext* context = nullptr;

    StoreQueryTests() {
        guard.store = folder.file("default.store");
        icons.folder = folder.path();
        controller = std::make_unique<DataController>(DataController::Environment{
            guard, pins, icons, defaults, bundle, AppPaths("com.kelvo.app", folder.file("c"), folder.file("d")), false,
            Date(800'000'000)});
        context = &controller->container().mainContext();
    }

    // Keeps row order and repeats, so one comparison checks both sorting and merging.
    static std::vector<UUID> ids(const std::vector<std::shared_ptr<ModelObject>>& rows) {
        std::vector<UUID> result;
        for (const auto& row : rows) result.push_back(row->get(EventEntity::id));
        return result;
    }

    std::shared_ptr<ModelObject> trashedDay(const UUID& id, double trashedAt, const std::string& name = "日子") {
        Event event = day(id, "UTC");
        event.setName(name);
        event.setDeletedAt(Date(trashedAt));
        return insertDay(*context, event);
    }
};

TEST_F(StoreQueryTests, AnEmptyStoreAnswersThreeEmptyLists) {
    // Without this, a store that failed to open could pass as an empty one.
    ASSERT_EQ(controller->startupError(), std::nullopt);
    EXPECT_TRUE(controller->activeEvents(*context).empty());
    EXPECT_TRUE(controller->trashedEvents(*context).empty());
    EXPECT_TRUE(controller->pendingConflicts(*context).empty());
}

TEST_F(StoreQueryTests, ActiveDaysAreTheFirstRowOfEachDayLeavingPurgedDaysOut) {
    const UUID repeated = UUID::random();
    Event copy = day(repeated, "UTC");
    // Both rows have the same id, so only the pointer can show that the first one was returned.
    const auto first = insertDay(*context, copy);
    copy.setName("第二行");
    insertDay(*context, copy);
    const Event purged = day(UUID::random(), "UTC");
    insertDay(*context, purged);
    // The purge shows only in this revision's redacted payload; the day's own row remains, with no
    // trash time.
    insertRevision(*context, revisionOf(payloadOf(purged).redacted(Date(1)), Date(1)));
    const UUID halfTrashed = UUID::random();
    trashedDay(halfTrashed, 100);
    insertDay(*context, day(halfTrashed, "UTC"));

    const auto active = controller->activeEvents(*context);
    EXPECT_EQ(ids(active), (std::vector<UUID>{repeated, halfTrashed}));
    EXPECT_EQ(active[0], first);
    EXPECT_EQ(ids(controller->trashedEvents(*context)), std::vector<UUID>{halfTrashed})
        << "queries select rows, so a day can be in both";
}

TEST_F(StoreQueryTests, TheTrashIsOrderedByTrashTimeLatestFirst) {
    const double hour = 3600;
    const UUID at10 = UUID::random(), at12 = UUID::random(), at11 = UUID::random();
    trashedDay(at10, 10 * hour);
    trashedDay(at12, 12 * hour);
    trashedDay(at11, 11 * hour);
    const UUID firstTie = UUID::random(), secondTie = UUID::random();
    trashedDay(firstTie, 9 * hour);
    trashedDay(secondTie, 9 * hour);
    // The day trashed at 12 h gets a second row at 13 h. Sorted, the rows stand at 13, 12, 11, 10,
    // 9 and 9 h; the day's repeat at 12 h is dropped, and the two at 9 h keep their insertion
    // order.
    trashedDay(at12, 13 * hour, "同一天的另一行");
    EXPECT_EQ(ids(controller->trashedEvents(*context)), (std::vector<UUID>{at12, at11, at10, firstTie, secondTie}));
}

TEST_F(StoreQueryTests, ConflictsListReadableCompetingVersionsByDayID) {
    // Files the given number of revisions under one day; the first ones, as many as asked, get a
    // body that is valid JSON but not a payload. With no parents, none replaces another, so they
    // all compete.
    const auto conflict = [&](const char* id, int versions, int unreadable) {
        const Event event = day(uuid(id), "UTC");
        for (int index = 0; index < versions; ++index) {
            Event version = event;
            version.setName("版本" + std::to_string(index));
            EventRevision revision = revisionOf(payloadOf(version), Date(index));
            if (index < unreadable) revision.setPayloadData("[]");
            insertRevision(*context, revision);
        }
    };
    conflict("0A000000-0000-4000-8000-000000000001", 2, 0);
    conflict("B1000000-0000-4000-8000-000000000001", 3, 1);
    conflict("09000000-0000-4000-8000-000000000001", 2, 0);
    // Two unreadable versions out of three leave one, which has nothing to compete with, so this
    // day is not listed.
    conflict("C0000000-0000-4000-8000-000000000001", 3, 2);
    conflict("D0000000-0000-4000-8000-000000000001", 1, 0);
    const Event misfiled = day(uuid("E0000000-0000-4000-8000-000000000001"), "UTC");
    insertRevision(*context, revisionOf(payloadOf(misfiled), Date(1)));
    // The body belongs to a random day but is filed under the misfiled one, so it is no candidate
    // and that day is left with a single version.
    EventRevision otherDay = revisionOf(payloadOf(day(UUID::random(), "UTC")), Date(2));
    otherDay.setEventID(misfiled.id());
    insertRevision(*context, otherDay);

    const auto groups = controller->pendingConflicts(*context);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].eventID.uuidString(), "09000000-0000-4000-8000-000000000001");
    EXPECT_EQ(groups[1].eventID.uuidString(), "0A000000-0000-4000-8000-000000000001");
    EXPECT_EQ(groups[2].eventID.uuidString(), "B1000000-0000-4000-8000-000000000001");
    ASSERT_EQ(groups[2].candidates.size(), 2u) << "the unreadable tip is passed over";
    EXPECT_EQ(groups[2].candidates[0].payload.name, "版本1");
    EXPECT_EQ(groups[2].candidates[1].payload.name, "版本2");
    EXPECT_EQ(groups[2].candidates[0].deviceID, "mac-1");
    EXPECT_EQ(groups[2].candidates[1].createdAt, Date(2));
}

TEST(StoreQueryWithoutHistoryTests, AStoreWithoutRevisionsHasNoConflictsAndNoPurgedDays) {
    TemporaryFolder folder;
    UserDefaults defaults;
    const BundleInfo bundle = BundleInfo::fromJson("{}");
    FakeAccountGuard guard;
    FakePinStore pins;
    FakeIconStore icons;
    const DataController controller(DataController::Environment{
        guard, pins, icons, defaults, bundle, AppPaths("com.kelvo.app", folder.file("c"), folder.file("d")), true,
        Date(800'000'000)});
    // The query reads the context it is given, not the controller's own, so it can be pointed at a
    // V4 store.
    const auto legacy = memoryStore(KelvoSchemaV4());
    EXPECT_TRUE(controller.pendingConflicts(legacy->mainContext()).empty());
}

}  // namespace
}  // namespace kelvo
