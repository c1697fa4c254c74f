/*
 * Checks that ActiveDays gives its readers one shared list of the days outside the trash and reads
 * the store again only after a change. The fixture hands it two read functions that count their
 * calls and can be made to throw, so the tests compare the count, the list's address and
 * generation() around a change. Changes come from the context itself, from a second container over
 * the same file, or from edits rolled back before a save. The last test does no counting: it runs
 * ActiveDays over a DataController and compares it with a full read after each random step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ModelStore/ModelConfiguration.hpp"
#include "RandomHistories.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// The shared days over a store file that a second connection can also write, counting the reads.
class ActiveDaysTest : public ::testing::Test {
public:
    // The members are built in this order and depend on it: the file lies in the folder, the store
    // opens the file, and days takes the store's context.
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "default.store";
    ModelContainer store{KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(file)};
    ModelContext& context = store.mainContext();
    int reads = 0;
    bool readFails = false;
    // Both reads go through readDays and share one counter, so a partial read by ids counts the
    // same as a full one.
    ActiveDays days{context, ActiveDays::Read{
                                 .all = [this](ModelContext& from) { return readDays(from, nullptr); },
                                 .among = [this](ModelContext& from, const std::unordered_set<UUID>& ids) {
                                     return readDays(from, &ids);
                                 },
                             }};

    std::vector<ActiveDays::KeyedDay> readDays(ModelContext& from, const std::unordered_set<UUID>* among) {
        // Counted before the throw, so a failed read also shows up in the total.
        ++reads;
        if (readFails) throw std::runtime_error("unreadable");
        std::vector<ActiveDays::KeyedDay> active;
        for (const auto& row : from.fetch(EventEntity::notDeleted())) {
            if (among && !among->contains(row->get(EventEntity::id))) continue;
            // A new Event object is made for every row at every read. An unchanged address
            // therefore proves that a day was not read again.
            active.push_back({*row->persistentID(),
                              std::make_shared<const Event>(EventRowMapping::event(*row, ImageBytes::omitted))});
        }
        return active;
    }

    void addDay() {
        testing::insertDay(context, testing::day(UUID::random()));
        context.save();
    }
};

// The cases run in turn on one store, each starting from the days the last one left: 1, 1, 1, 2
// and 3, with 2 remaining after the trashed day.
TEST_F(ActiveDaysTest, IsReadOncePerChangeOfTheStoreAndSharedByEveryReader) {
    addDay();
    const struct {
        const char* between;
        std::function<void(ActiveDaysTest&)> change;
        bool readsAgain;
    } cases[] = {
        {"nothing", [](ActiveDaysTest&) {}, false},
        {"a save with nothing changed", [](ActiveDaysTest& test) { test.context.save(); }, false},
        {"a save through the context", [](ActiveDaysTest& test) { test.addDay(); }, true},
        {"a commit of another connection",
         [](ActiveDaysTest& test) {
             // A container of its own over the same file. The fixture's context takes no part in
             // this save, so ActiveDays has to notice the commit from the store.
             ModelContainer other(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(test.file));
             testing::insertDay(other.mainContext(), testing::day(UUID::random()));
             other.mainContext().save();
         },
         true},
        {"a trashed day",
         [](ActiveDaysTest& test) {
             test.context.fetch(EventEntity::notDeleted()).front()->set(EventEntity::deletedAt,
                                                                         std::optional<Date>(Date(900'000'000)));
             test.context.save();
         },
         true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.between);
        // Holding the old list keeps it alive, so a new list cannot be given its address and pass
        // for the same one below.
        const ActiveDays::Days before = days.current();
        const std::uint64_t generation = days.generation();
        EXPECT_EQ(days.current().get(), before.get()) << "a second reader shares the first one's days";
        const int readsBefore = reads;
        item.change(*this);
        const ActiveDays::Days after = days.current();
        EXPECT_EQ(reads - readsBefore, item.readsAgain ? 1 : 0);
        EXPECT_EQ(after.get() == before.get(), !item.readsAgain);
        EXPECT_EQ(days.generation() != generation, item.readsAgain);
        // Compared with a fresh fetch, so a second read that returned old days would fail as well.
        EXPECT_EQ(after->size(), context.fetch(EventEntity::notDeleted()).size());
    }
}

// The three reads are the first call (1 day), the call with the unsaved day (2 days) and the call
// after the rollback (1 day). The last is needed although the file never changed, because the list
// with the unsaved day must not be handed out again.
TEST_F(ActiveDaysTest, UnsavedChangesAreSeenAndNeverKept) {
    addDay();
    days.current();
    testing::insertDay(context, testing::day(UUID::random()));
    EXPECT_EQ(days.current()->size(), 2u) << "fetches see the unsaved day";
    context.rollback();
    EXPECT_EQ(days.current()->size(), 1u) << "a rollback leaves no stale days behind";
    EXPECT_EQ(reads, 3);
}

// The two reads are the one that threw and the one that worked. The failure must leave nothing
// behind that would answer the second call.
TEST_F(ActiveDaysTest, AFailedReadIsMadeAgainAtTheNextCall) {
    addDay();
    readFails = true;
    EXPECT_THROW(days.current(), std::runtime_error);
    readFails = false;
    EXPECT_EQ(days.current()->size(), 1u);
    EXPECT_EQ(reads, 2);
}

// One read alone would not tell a partial read from a full one. The kept addresses of days 0 and 2
// do, since a full read would have replaced all three objects.
TEST_F(ActiveDaysTest, AfterTheContextsOwnSaveOnlyTheDaysItTouchedAreReadAgain) {
    for (int index = 0; index < 3; ++index) addDay();
    const ActiveDays::Days before = days.current();
    const auto rows = context.fetch(EventEntity::notDeleted());
    rows[1]->set(EventEntity::name, std::string("改名"));
    context.save();
    const int readsBefore = reads;
    const ActiveDays::Days after = days.current();
    EXPECT_EQ(reads - readsBefore, 1);
    // Asserted first because the lines below index up to 2.
    ASSERT_EQ(after->size(), 3u);
    EXPECT_EQ((*after)[0].get(), (*before)[0].get()) << "an untouched day keeps its object";
    EXPECT_EQ((*after)[2].get(), (*before)[2].get());
    EXPECT_EQ((*after)[1]->id(), (*before)[1]->id()) << "the touched day keeps its place";
    EXPECT_EQ((*after)[1]->name(), "改名");
}

// The store owner's days, read after random changes of rows, histories and the trash, through its
// own context, another connection, unsaved changes and reconciliations.
TEST(ActiveDaysOfTheStoreOwnerTests, EqualTheOwnersFullReadAfterEveryChange) {
    using namespace kelvo::testing;
    // Keeps ids and names in list order, so a day in the wrong place fails too. It is generic
    // because it takes both the shared list and the plain vector of fullRead.
    const auto summary = [](const auto& days) {
        std::vector<std::pair<UUID, std::string>> result;
        for (const auto& day : days) result.emplace_back(day->id(), day->name());
        return result;
    };
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TemporaryFolder folder;
        Clock::ScopedOverride clock(Date(800'000'000));
        UserDefaults defaults;
        const BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
        FakeAccountGuard guard;
        // The guard's store path is also the file the second container opens further down, which
        // makes that container another connection to the controller's store.
        guard.store = folder.file("default.store");
        FakePinStore pins;
        FakeIconStore icons;
        icons.folder = folder.path();
        DataController controller(DataController::Environment{
            guard, pins, icons, defaults, bundle, AppPaths("com.kelvo.app", folder.file("c"), folder.file("d")), false,
            Date(800'000'000)});
        ModelContext& context = controller.container().mainContext();
        ActiveDays days(controller);
        RandomHistories changes(seed);
        Date now(800'000'000);
        // Goes round ActiveDays and asks the controller for the active rows each time, so it
        // serves as the expected answer.
        const auto fullRead = [&] {
            std::vector<EventReference> read;
            for (const auto& row : controller.activeEvents(context)) {
                read.push_back(std::make_shared<const Event>(EventRowMapping::event(*row, ImageBytes::omitted)));
            }
            return summary(read);
        };

        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            // Values 0 to 5 write and save through the own context, 6 and 7 through another
            // connection, 8 writes and rolls back, 9 reconciles and 10 moves a day into or out of
            // the trash.
            const int how = changes.pick(11);
            if (how == 9) {
                // The moved date is kept, so later writes and trash dates start from it.
                now = Date(now.timeIntervalSinceReferenceDate() + RevisionStore::redactionAge);
                controller.reconcileSyncedState(context, now);
            } else if (how == 10) {
                const UUID id = changes.someDay();
                // Several rows may share the id, and each is switched by its own state: a trashed
                // one comes back, an active one is trashed.
                for (const auto& row : context.fetch(EventEntity::withID(id))) {
                    const bool trashed = row->get(EventEntity::deletedAt).has_value();
                    row->set(EventEntity::deletedAt, trashed ? std::nullopt : std::optional<Date>(now));
                }
                context.save();
            } else {
                const auto write = changes.nextWrite(now);
                if (how <= 5) {
                    write(context);
                    context.save();
                } else if (how <= 7) {
                    ModelContainer other(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(guard.store));
                    write(other.mainContext());
                    other.mainContext().save();
                } else {
                    write(context);
                    // Compared while the write is still unsaved. The check after the branches then
                    // covers the state the rollback left.
                    ASSERT_EQ(summary(*days.current()), fullRead()) << "unsaved";
                    context.rollback();
                }
            }
            ASSERT_EQ(summary(*days.current()), fullRead());
        }
    }
}

}  // namespace
}  // namespace kelvo
