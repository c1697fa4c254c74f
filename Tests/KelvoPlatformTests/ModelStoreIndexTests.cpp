/*
 * Checks that a store gets its lookup indexes only when createMissingIndexes() is called, that
 * SQLite then uses them, and that a schema without them still opens the file. The helpers open
 * connections of their own and read the index list and query plans straight from the file, so the
 * results do not depend on what the container reports. The main test builds a file for each
 * origin, opens it with the current schema, asks for the indexes, then reopens it with the
 * index-free schema and compares the bytes. The remaining tests cover a repeated request and index
 * declarations that must be rejected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/Schemas/FrozenSchemaScripts.hpp"
#include "ModelStoreTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// Each index of the file as "<name> <table>(<columns>)", with "unique" for unique ones, sorted.
std::vector<std::string> indexesOf(const std::filesystem::path& file) {
    SqliteConnection connection(file, SqliteConnection::Mode::readOnly);
    // Indexes that SQLite makes by itself for constraints have no SQL text, so the last condition
    // leaves them out and only explicitly created ones are listed.
    SqliteStatement list(connection.handle(),
                         "SELECT name, tbl_name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    std::vector<std::string> indexes;
    while (list.step()) {
        std::string entry = list.columnText(0) + " " + list.columnText(1) + "(";
        SqliteStatement columns(connection.handle(), "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
        columns.bind(1, list.columnText(0));
        for (bool first = true; columns.step(); first = false) entry += (first ? "" : ", ") + columns.columnText(0);
        entry += ")";
        // Uniqueness is listed per table, not with the index's columns, hence a second query by
        // table and index name. The column name is quoted because UNIQUE is an SQL keyword.
        SqliteStatement unique(connection.handle(), "SELECT \"unique\" FROM pragma_index_list(?1) WHERE name = ?2");
        unique.bind(1, list.columnText(1)).bind(2, list.columnText(0));
        if (unique.step() && unique.columnInteger(0) != 0) entry += " unique";
        indexes.push_back(std::move(entry));
    }
    return indexes;
}

// In the byte order the query sorts by: at the sixth character, A comes before R and R before the
// underscore, so Event_by_id is last. None of the entries ends in "unique".
const std::vector<std::string> lookupIndexes{"EventAttachment_by_contentHash EventAttachment(contentHash)",
                                             "EventRevision_by_eventID EventRevision(eventID)",
                                             "Event_by_id Event(id)"};

// The plan SQLite makes for a fetch by one attribute, in the fetch's own shape (rows in key order).
std::string lookupPlan(const std::filesystem::path& file, const std::string& table, const std::string& column) {
    SqliteConnection connection(file, SqliteConnection::Mode::readOnly);
    // Only the plan is wanted, so the parameter stays unbound and no row is looked up. Ordering by
    // pk matters: without it, a plan that needs a sort would go unnoticed.
    SqliteStatement plan(connection.handle(), "EXPLAIN QUERY PLAN SELECT * FROM " + quotedIdentifier(table) +
                                                  " WHERE " + quotedIdentifier(column) + " = ?1 ORDER BY pk");
    std::string steps;
    while (plan.step()) steps += plan.columnText(3) + "; ";
    // The text of each step, taken from the fourth column, joined by semicolons. A lookup by id
    // would read like "SEARCH Event USING INDEX Event_by_id (id=?); ".
    return steps;
}

void buildFrozenStore(const std::filesystem::path& file, int version) {
    SqliteConnection connection(file, SqliteConnection::Mode::newFile);
    connection.execute(frozenSchemaScript(version));
}

// Version 8 as a build declared it before the store kept lookup indexes.
const VersionedSchema& versionEightWithoutIndexes() {
    // Same version number and models as the current schema, but no list of indexes. It is static
    // because callers get a reference.
    static const VersionedSchema schema(8, KelvoSchemaV8().models());
    return schema;
}

class StoreIndexTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::filesystem::path file = folder.file("days.store");
};

// Whether a fetch by the attribute goes through the named index, without a scan or a sort.
void expectLookupThrough(const std::filesystem::path& file, const std::string& table, const std::string& column,
                         const std::string& index) {
    const std::string plan = lookupPlan(file, table, column);
    // Finding the text at position 0 means that the plan begins with the search, so no other step
    // comes before it.
    EXPECT_EQ(plan.rfind("SEARCH " + table + " USING ", 0), 0u) << plan;
    // Matching from the word INDEX on also accepts a plan that says COVERING INDEX.
    EXPECT_NE(plan.find("INDEX " + index + " (" + column + "=?)"), std::string::npos) << plan;
    // SQLite reports a sort as a temporary B-tree. Entries with equal keys lie in rowid order
    // within an index, so rows in key order need none.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

TEST_F(StoreIndexTest, EveryStoreGainsTheLookupIndexesWhenItsOwnerAsksAndOlderBuildsOpenItAsEver) {
    struct Origin {
        std::string label;
        std::function<void(const std::filesystem::path&)> build;
    };
    // The first origin builds nothing, which leaves it to the container to create the file. With
    // the eight frozen versions that makes nine origins.
    std::vector<Origin> origins{{"created", [](const std::filesystem::path&) {}}};
    for (int version = 1; version <= 8; ++version) {
        const std::string label =
            version == 8 ? "made by a build without indexes" : "migrated from version " + std::to_string(version);
        // The version is captured by value because the function runs after this loop has ended.
        origins.push_back({label, [version](const std::filesystem::path& path) { buildFrozenStore(path, version); }});
    }
    for (const Origin& origin : origins) {
        SCOPED_TRACE(origin.label);
        // Each origin starts without the previous one's file. On the first round there is nothing
        // to remove, which is not an error.
        std::filesystem::remove(file);
        origin.build(file);
        const UUID day = UUID::random();
        {
            ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
            auto revision = ModelObject::make(EventRevisionEntity::description());
            // Links the revision to a known event id, by which the older schema has to find it
            // again below.
            revision->set(EventRevisionEntity::eventID, day);
            container.mainContext().insert(revision);
            container.mainContext().save();
            // Opening, migrating and saving have all happened by now, so none of them adds an
            // index; only the explicit call below does.
            EXPECT_EQ(indexesOf(file), std::vector<std::string>{}) << "the tables are the frozen script's alone";
            container.createMissingIndexes();
        }
        EXPECT_EQ(indexesOf(file), lookupIndexes);
        expectLookupThrough(file, "Event", "id", "Event_by_id");
        expectLookupThrough(file, "EventRevision", "eventID", "EventRevision_by_eventID");
        expectLookupThrough(file, "EventAttachment", "contentHash", "EventAttachment_by_contentHash");

        // An older build checks the tables' shape only, and reads and writes the file as ever.
        const std::string bytes = fileBytes(file);
        {
            ModelContainer older(versionEightWithoutIndexes(), KelvoMigrationPlan(), ModelConfiguration::file(file));
            EXPECT_EQ(older.mainContext().fetch(EventRevisionEntity::withEventID(day)).size(), 1u);
        }
        EXPECT_EQ(fileBytes(file), bytes);
    }
}

TEST_F(StoreIndexTest, AskingAgainWritesNothing) {
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    container.createMissingIndexes();
    // Taken after the first request, when the indexes are already there; the second one must then
    // leave the file byte for byte the same.
    const std::string bytes = fileBytes(file);
    container.createMissingIndexes();
    EXPECT_EQ(fileBytes(file), bytes);
    EXPECT_FALSE(container.mainContext().hasChanges());
}

TEST_F(StoreIndexTest, OnlyStoredAttributesOfTheVersionsOwnEntitiesCanBeIndexed) {
    // Attachments are left out on purpose: the third refused entry is an index that version 8 does
    // have, and it fails here only because its entity is not among these models.
    const std::vector<const EntityDescription*> models{&EventEntity::description(), &EventRevisionEntity::description()};
    const std::vector<IndexedAttribute> refused{
        {&EventEntity::description(), "iconImageData"},
        {&EventEntity::description(), "noSuchAttribute"},
        {&EventAttachmentEntity::description(), "contentHash"},
    };
    for (const IndexedAttribute& indexed : refused) {
        SCOPED_TRACE(indexed.entity->name() + "." + indexed.attribute);
        EXPECT_THROW(VersionedSchema(7, models, {indexed}), std::logic_error);
    }
    // The counterpart with the same version and models: since it is accepted, the refusals above
    // are due to the indexed attribute alone.
    EXPECT_NO_THROW(VersionedSchema(7, models, {{&EventRevisionEntity::description(), "eventID"}}));
}

}  // namespace
}  // namespace kelvo
