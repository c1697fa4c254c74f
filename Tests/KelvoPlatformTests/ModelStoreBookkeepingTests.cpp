/*
 * Checks how bookkeeping, meaning direct SQL run through the context's own connection, shares that
 * connection with the object changes waiting for a save. Each test builds a fresh in-memory
 * container, so no rows carry over. A bookkeeping call commits its own work, rolls it back when
 * the callback throws, and returns false without running the callback while real changes are
 * pending. The first test covers the lookup of a single row by its key.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {
namespace {

// The table must already exist. A count query yields one row even for an empty table, so a single
// step is enough before reading the column.
std::int64_t notes(SqliteConnection& connection) {
    auto statement = connection.statement("SELECT count(*) FROM side_notes");
    statement->step();
    return statement->columnInteger(0);
}

TEST(ModelStoreBookkeeping, aRowIsFetchedByItsKeyAsTheObjectTheContextHandsOut) {
    ModelContainer container(KelvoSchemaV8(), std::nullopt, ModelConfiguration::inMemory());
    ModelContext& context = container.mainContext();
    auto day = ModelObject::make(EventEntity::description());
    context.insert(day);
    context.save();
    // Compares pointers: the fetch must hand back the very object that was inserted, not a second
    // one for the same row.
    EXPECT_EQ(context.fetch(EventEntity::description(), *day->persistentID()), day);
    // The store holds one row, so the next key belongs to nothing and the fetch gives null rather
    // than throwing.
    EXPECT_EQ(context.fetch(EventEntity::description(), *day->persistentID() + 1), nullptr);
}

TEST(ModelStoreBookkeeping, bookkeepingCommitsAloneAndNeverWhileChangesAreUnsaved) {
    ModelContainer container(KelvoSchemaV8(), std::nullopt, ModelConfiguration::inMemory());
    ModelContext& context = container.mainContext();
    ASSERT_TRUE(context.performBookkeeping([](SqliteConnection& connection) {
        connection.execute("CREATE TABLE side_notes (note TEXT) STRICT");
    }));
    // The insert succeeds before the throw, so the count of 0 at the end shows that it was rolled
    // back. The table from the call before had its own commit and stays.
    EXPECT_THROW(context.performBookkeeping([](SqliteConnection& connection) {
        connection.execute("INSERT INTO side_notes VALUES ('lost')");
        throw std::runtime_error("failed");
    }), std::runtime_error);

    context.insert(ModelObject::make(EventEntity::description()));
    bool ran = false;
    EXPECT_FALSE(context.performBookkeeping([&ran](SqliteConnection&) { ran = true; }));
    EXPECT_FALSE(ran);
    // Drops the pending insert. Without this the count below would be refused as well.
    context.rollback();

    // Starts at -1 so that a callback that never ran cannot pass for an empty table.
    std::int64_t count = -1;
    ASSERT_TRUE(context.performBookkeeping([&count](SqliteConnection& connection) { count = notes(connection); }));
    EXPECT_EQ(count, 0);
}

// A value written and written back leaves the context's transaction open with nothing in it:
// bookkeeping (every sync exchange) must not wait for a save that nobody has a reason to make.
TEST(ModelStoreBookkeeping, aValueWrittenBackHoldsNoBookkeepingBack) {
    ModelContainer container(KelvoSchemaV8(), std::nullopt, ModelConfiguration::inMemory());
    ModelContext& context = container.mainContext();
    auto day = ModelObject::make(EventEntity::description());
    day->set(EventEntity::name, std::string("生日"));
    context.insert(day);
    context.save();

    day->set(EventEntity::name, std::string("纪念日"));
    day->set(EventEntity::name, std::string("生日"));
    // Fatal, because the rest of the test means something only if the two writes cancelled out.
    ASSERT_FALSE(context.hasChanges());
    bool ran = false;
    EXPECT_TRUE(context.performBookkeeping([&ran](SqliteConnection&) { ran = true; }));
    EXPECT_TRUE(ran);

    // The same write as before, but this time it is left in place, so it counts as a change until
    // the save.
    day->set(EventEntity::name, std::string("纪念日"));
    EXPECT_FALSE(context.performBookkeeping([](SqliteConnection&) {})) << "a real change still holds it";
    context.save();
    EXPECT_EQ(context.fetch(EventEntity::description(), *day->persistentID())->get(EventEntity::name), "纪念日");
}

}  // namespace
}  // namespace kelvo
