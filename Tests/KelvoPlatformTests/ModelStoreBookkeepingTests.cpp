#include <stdexcept>

#include <gtest/gtest.h>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {
namespace {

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
    EXPECT_EQ(context.fetch(EventEntity::description(), *day->persistentID()), day);
    EXPECT_EQ(context.fetch(EventEntity::description(), *day->persistentID() + 1), nullptr);
}

TEST(ModelStoreBookkeeping, bookkeepingCommitsAloneAndNeverWhileChangesAreUnsaved) {
    ModelContainer container(KelvoSchemaV8(), std::nullopt, ModelConfiguration::inMemory());
    ModelContext& context = container.mainContext();
    ASSERT_TRUE(context.performBookkeeping([](SqliteConnection& connection) {
        connection.execute("CREATE TABLE side_notes (note TEXT) STRICT");
    }));
    EXPECT_THROW(context.performBookkeeping([](SqliteConnection& connection) {
        connection.execute("INSERT INTO side_notes VALUES ('lost')");
        throw std::runtime_error("failed");
    }), std::runtime_error);

    context.insert(ModelObject::make(EventEntity::description()));
    bool ran = false;
    EXPECT_FALSE(context.performBookkeeping([&ran](SqliteConnection&) { ran = true; }));
    EXPECT_FALSE(ran);
    context.rollback();

    std::int64_t count = -1;
    ASSERT_TRUE(context.performBookkeeping([&count](SqliteConnection& connection) { count = notes(connection); }));
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace kelvo
