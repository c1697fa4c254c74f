// A store file another connection holds, or one with damaged pages: every failure is a typed
// ModelStoreError, and a damaged file is never written again by the connection that found it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "DamagedStore.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using testing::DamagedStore;

// The row belongs to no context until the caller inserts it. Each call makes a new id, so days of
// the same name stay distinct rows.
std::shared_ptr<ModelObject> day(const std::string& name) {
    auto object = ModelObject::make(EventEntity::description());
    object->set(EventEntity::id, UUID::random());
    object->set(EventEntity::name, name);
    object->set(EventEntity::dateTimeZoneID, std::optional<std::string>("Asia/Shanghai"));
    return object;
}

// Lives in another table than the days. A save of it that fails after damage was met among the
// days therefore fails because of what the connection has seen, not because of the page it would
// write.
std::shared_ptr<ModelObject> revision() {
    auto object = ModelObject::make(EventRevisionEntity::description());
    object->set(EventRevisionEntity::revisionID, UUID::random());
    object->set(EventRevisionEntity::eventID, UUID::random());
    return object;
}

// Creates the file if there is none. The caller owns the container, and destroying it closes the
// store.
std::unique_ptr<ModelContainer> open(const std::filesystem::path& file) {
    return std::make_unique<ModelContainer>(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
}

// Enough days that the table spans several pages.
void writeManyDays(const std::filesystem::path& file) {
    // The container ends with this function, so the file is closed before a test damages its
    // bytes.
    auto container = open(file);
    for (int index = 0; index < 300; ++index) container->mainContext().insert(day("日子 " + std::to_string(index)));
    container->mainContext().save();
}

// Returns the kind of the ModelStoreError that the call throws. An exception of another type
// passes through and fails the test. If nothing is thrown, the failure is recorded here and the
// kind returned is merely a filler, one that no test here expects.
ModelStoreError::Kind failureKind(const std::function<void()>& call) {
    try {
        call();
    } catch (const ModelStoreError& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
        return error.kind();
    }
    ADD_FAILURE() << "no ModelStoreError";
    return ModelStoreError::Kind::storage;
}

TEST(ModelStoreFaults, DamageMetByAReadFailsAsDamagedAndNothingMoreIsWrittenIntoTheFile) {
    // Two sorts of damage: one spoils a page, the other makes a single row claim more than it
    // holds. Both must end in the same kind of error.
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> damages{
        {"a garbled page", [](const auto& file) { DamagedStore::garbleLastLeafPage(file, "Event"); }},
        {"a row longer than it is",
         [](const auto& file) { DamagedStore::overstateLastColumnOfLastRow(file, "Event"); }},
    };
    for (const auto& [label, damage] : damages) {
        SCOPED_TRACE(label);
        const testing::TemporaryFolder folder;
        const auto file = folder.file("days.store");
        writeManyDays(file);
        damage(file);
        // Taken after the damage was done, so the comparison at the end is with the damaged file,
        // not with the good one.
        const std::string damaged = DamagedStore::bytesOf(file);

        auto container = open(file);
        ModelContext& context = container->mainContext();
        EXPECT_FALSE(container->damage().has_value()) << "the opening does not read the days";
        // A change begun before the damage is met is not put into the file either.
        context.insert(revision());
        // The first read of the days meets the damage. From here on the container remembers it,
        // which the two checks below rely on.
        EXPECT_EQ(failureKind([&] { context.fetch(EventEntity::all()); }), ModelStoreError::Kind::damaged);
        ASSERT_TRUE(container->damage().has_value());
        EXPECT_EQ(container->damage()->kind(), ModelStoreError::Kind::damaged);
        // The pending revision was inserted before the damage was known, and its save is refused
        // all the same.
        EXPECT_EQ(failureKind([&] { context.save(); }), ModelStoreError::Kind::damaged);
        // Drops the refused revision, so the next failure comes from a change begun after the
        // damage was found.
        context.rollback();
        EXPECT_EQ(failureKind([&] {
                      context.insert(revision());
                      context.save();
                  }),
                  ModelStoreError::Kind::damaged);
        context.rollback();
        // Closing comes before the comparison, so anything written while closing would show up as
        // well.
        container.reset();
        EXPECT_EQ(DamagedStore::bytesOf(file), damaged);
    }
}

TEST(ModelStoreFaults, AReadOfEveryRowMeetsDamageWhereverAFetchWould) {
    const testing::TemporaryFolder folder;
    const auto file = folder.file("days.store");
    writeManyDays(file);
    DamagedStore::overstateLastColumnOfLastRow(file, "Event");
    auto container = open(file);
    // The damage sits in the table of days, so reading the revisions succeeds. It runs first,
    // while the connection has not met any damage yet.
    EXPECT_NO_THROW(container->mainContext().readEveryRow(EventRevisionEntity::description()));
    EXPECT_EQ(failureKind([&] { container->mainContext().readEveryRow(EventEntity::description()); }),
              ModelStoreError::Kind::damaged);
    EXPECT_TRUE(container->damage().has_value());
}

TEST(ModelStoreFaults, AWriteWaitsForAnotherConnectionsTransactionAndFailsAsBusyWhenItOutlastsTheWait) {
    const testing::TemporaryFolder folder;
    const auto file = folder.file("days.store");
    auto container = open(file);
    ModelContext& context = container->mainContext();
    // Opened after the container, because this mode needs the file that the container has just
    // created.
    SqliteConnection other(file, SqliteConnection::Mode::existingFile);

    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so the
    // container's save has to wait for it.
    other.execute("BEGIN IMMEDIATE");
    std::thread releaser([&other] {
        // An eighth of the wait leaves the save ample time to get the lock after the release.
        std::this_thread::sleep_for(SqliteConnection::busyWait / 8);
        other.execute("ROLLBACK");
    });
    EXPECT_NO_THROW({
        context.insert(day("等一等"));
        context.save();
    }) << "a short hold is waited out";
    // The thread uses the other connection, so it must have finished before the next statement
    // runs there. A thread still joinable when destroyed would also end the program.
    releaser.join();

    // This time nothing releases the lock until the save has given up, so this part takes as long
    // as the busy wait.
    other.execute("BEGIN IMMEDIATE");
    EXPECT_EQ(failureKind([&] {
                  context.insert(day("太久了"));
                  context.save();
              }),
              ModelStoreError::Kind::busy);
    // Discards the day that could not be saved; the count below is then 1, the day from the short
    // hold.
    context.rollback();
    other.execute("ROLLBACK");
    EXPECT_EQ(context.fetchCount(EventEntity::all()), 1);
}

}  // namespace
}  // namespace kelvo
