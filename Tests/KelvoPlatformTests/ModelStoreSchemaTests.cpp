/*
 * Checks, for every schema version in the migration plan, that the entity descriptions, the table
 * shapes and the attribute keys agree with one another. The first test pins each version's
 * entities and attribute counts, the second walks every attribute next to the column it is stored
 * in, and the third ties each listed key to the position it indexes. sqlType links the two sides
 * by naming the column type an attribute must have. None of the tests inserts rows; a change to an
 * entity that forgets one of these places fails here before any store is migrated.
 */
#include <gtest/gtest.h>

#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/FrozenEventEntities.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/SchemaMigrationPlan.hpp"

namespace kelvo {
namespace {

// Several attribute types share one column type: a date is stored like a floating-point number, a
// uuid like text, a boolean like an integer. With no default label the compiler can warn when an
// enumerator is added; a value the switch does not name yields an empty string, which equals no
// column type of a STRICT table.
std::string sqlType(AttributeType type) {
    switch (type) {
    case AttributeType::uuid:
    case AttributeType::text: return "TEXT";
    case AttributeType::date:
    case AttributeType::floatingPoint: return "REAL";
    case AttributeType::integer:
    case AttributeType::boolean: return "INTEGER";
    case AttributeType::bytes: return "BLOB";
    }
    return {};
}

// Keeps the order of models(), so the comparison with the expected list fails on a reordering as
// well as on a missing entity.
std::vector<std::string> entityNames(const VersionedSchema& schema) {
    std::vector<std::string> names;
    for (const EntityDescription* entity : schema.models()) names.push_back(entity->name());
    return names;
}

TEST(ModelStoreSchemaTest, VersionsAndTheirEntities) {
    struct Expected {
        std::string identifier;
        std::vector<std::string> entities;
        std::size_t eventAttributes;
    };
    // The counts cover whole attribute lists, including attributes whose bytes lie in a table of
    // their own. Version 7 therefore counts 22 with iconImageData among them, although the Event
    // table has no such column.
    const std::vector<Expected> expected{
        {"1.0.0", {"Event"}, 20},
        {"2.0.0", {"Event"}, 21},
        {"3.0.0", {"Event"}, 22},
        {"4.0.0", {"Event"}, 23},
        {"5.0.0", {"Event", "EventRevision"}, 22},
        {"6.0.0", {"Event", "EventRevision"}, 23},
        {"7.0.0", {"Event", "EventRevision"}, 22},
        {"8.0.0", {"Event", "EventRevision", "EventAttachment"}, 22},
    };
    const auto plan = KelvoMigrationPlan();
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const VersionedSchema& schema = *plan.schemas[index];
        SCOPED_TRACE(expected[index].identifier);
        // Versions count from 1 and positions from 0: position 4 must hold version 5, whose
        // identifier is "5.0.0".
        EXPECT_EQ(schema.version(), static_cast<int>(index) + 1);
        EXPECT_EQ(schema.versionIdentifier(), expected[index].identifier);
        EXPECT_EQ(entityNames(schema), expected[index].entities);
        EXPECT_EQ(schema.entity("Event")->attributes().size(), expected[index].eventAttributes);
    }
    // Compares addresses, not contents: versions 7 and 8 share the live EventEntity description,
    // so an edit to that entity changes both versions at once.
    EXPECT_EQ(KelvoSchemaV7().entity("Event"), &EventEntity::description());
    EXPECT_EQ(KelvoSchemaV8().entity("Event"), &EventEntity::description());
    EXPECT_FALSE(KelvoSchemaV7().hasEntity("EventAttachment"));
    EXPECT_FALSE(KelvoSchemaV4().hasEntity("EventRevision"));
}

// The entity descriptions and the frozen SQL must describe the same tables, version by version.
TEST(ModelStoreSchemaTest, EntityDescriptionsMatchTheFrozenTables) {
    for (const VersionedSchema* schema : KelvoMigrationPlan().schemas) {
        SCOPED_TRACE(schema->versionIdentifier());
        std::size_t declaredTables = 0;
        for (const EntityDescription* entity : schema->models()) {
            SCOPED_TRACE(entity->name());
            const TableShape* table = schema->shape().table(entity->name());
            ASSERT_NE(table, nullptr);
            ++declaredTables;
            EXPECT_TRUE(table->isStrict);
            ASSERT_FALSE(table->columns.empty());
            EXPECT_EQ(table->columns[0].name, "pk");
            // Column 0 is the key, so attributes are matched from column 1. This counter moves
            // apart from the attribute index, because an external attribute takes no column: after
            // one plain and one external attribute, the third attribute (index 2) belongs to
            // column 2, not 3.
            std::size_t column = 1;
            for (std::size_t index = 0; index < entity->attributes().size(); ++index) {
                const AttributeDescription& attribute = entity->attributes()[index];
                SCOPED_TRACE(attribute.name);
                // From version 5 a required attribute must bring a default, so a row can be made
                // without naming it; the earlier descriptions must declare no defaults at all.
                if (schema->version() >= 5) {
                    EXPECT_TRUE(attribute.isOptional || attribute.makeDefault) << "a required attribute declares a default";
                } else {
                    EXPECT_FALSE(attribute.makeDefault);
                }
                if (attribute.isExternal) {
                    const TableShape* external = schema->shape().table(entity->externalTableName(index));
                    ASSERT_NE(external, nullptr);
                    ++declaredTables;
                    EXPECT_FALSE(table->hasColumn(attribute.name));
                    // Skips the column checks and leaves the counter alone, since the bytes sit in
                    // the external table counted just above.
                    continue;
                }
                ASSERT_LT(column, table->columns.size());
                const ColumnShape& shape = table->columns[column++];
                EXPECT_EQ(shape.name, attribute.name);
                EXPECT_EQ(shape.declaredType, sqlType(attribute.type));
                EXPECT_EQ(shape.notNull, !attribute.isOptional);
            }
            // The loop only proves that each attribute has its column. Ending exactly at the
            // column count also rules out a column that no attribute describes.
            EXPECT_EQ(column, table->columns.size());
            const bool uniqueID = !table->uniqueColumnSets.empty();
            // Up to version 4 the id column is the one unique set; from version 5 a table may not
            // declare any, which is what lets stores hold repeated ids.
            EXPECT_EQ(uniqueID, schema->version() <= 4);
            if (uniqueID) {
                EXPECT_EQ(table->uniqueColumnSets, (std::vector<std::vector<std::string>>{{"id"}}));
            }
        }
        // Each entity counts once and each external attribute once more, so a leftover table in
        // the frozen SQL makes the totals differ.
        EXPECT_EQ(schema->shape().tables.size(), declaredTables) << "no table beyond the entities and their bytes";
    }
}

template <typename Value>
void expectKeyNames(const EntityDescription& entity, AttributeKey<Value> key) {
    // The range check has to come first, because the next line indexes with the key. A failed
    // ASSERT leaves only this helper, so the caller still checks its remaining keys.
    ASSERT_LT(key.index, entity.attributes().size());
    EXPECT_EQ(entity.attributes()[key.index].name, key.name);
}

// A key carries both an index and a name, and reads go by position. Inserting or reordering an
// attribute without renumbering the keys would make a key point at its neighbour; comparing the
// names exposes that. A new attribute needs its own line here to be covered.
TEST(ModelStoreSchemaTest, AttributeKeysNameTheirAttributes) {
    const auto& event = EventEntity::description();
    expectKeyNames(event, EventEntity::id);
    expectKeyNames(event, EventEntity::name);
    expectKeyNames(event, EventEntity::calendarKindRaw);
    expectKeyNames(event, EventEntity::targetDate);
    expectKeyNames(event, EventEntity::lunarMonth);
    expectKeyNames(event, EventEntity::lunarDay);
    expectKeyNames(event, EventEntity::isLeapMonth);
    expectKeyNames(event, EventEntity::recurrenceRaw);
    expectKeyNames(event, EventEntity::startDate);
    expectKeyNames(event, EventEntity::reminderEnabled);
    expectKeyNames(event, EventEntity::reminderHour);
    expectKeyNames(event, EventEntity::reminderMinute);
    expectKeyNames(event, EventEntity::reminderAdvanceDays);
    expectKeyNames(event, EventEntity::note);
    expectKeyNames(event, EventEntity::iconFile);
    expectKeyNames(event, EventEntity::iconImageData);
    expectKeyNames(event, EventEntity::dateTimeZoneID);
    expectKeyNames(event, EventEntity::presetIconRaw);
    expectKeyNames(event, EventEntity::displayUnitRaw);
    expectKeyNames(event, EventEntity::displayStyleRaw);
    expectKeyNames(event, EventEntity::createdAt);
    expectKeyNames(event, EventEntity::deletedAt);

    const auto& revision = EventRevisionEntity::description();
    expectKeyNames(revision, EventRevisionEntity::revisionID);
    expectKeyNames(revision, EventRevisionEntity::eventID);
    expectKeyNames(revision, EventRevisionEntity::parentRevisionID);
    expectKeyNames(revision, EventRevisionEntity::deviceID);
    expectKeyNames(revision, EventRevisionEntity::createdAt);
    expectKeyNames(revision, EventRevisionEntity::payloadData);
    expectKeyNames(revision, EventRevisionEntity::resolvedRaw);

    expectKeyNames(EventAttachmentEntity::description(), EventAttachmentEntity::contentHash);
    expectKeyNames(EventAttachmentEntity::description(), EventAttachmentEntity::content);

    const auto& legacy = SchemaV4Event::description();
    expectKeyNames(legacy, SchemaV4Event::id);
    expectKeyNames(legacy, SchemaV4Event::name);
    expectKeyNames(legacy, SchemaV4Event::calendarKindRaw);
    expectKeyNames(legacy, SchemaV4Event::targetDate);
    expectKeyNames(legacy, SchemaV4Event::lunarMonth);
    expectKeyNames(legacy, SchemaV4Event::lunarDay);
    expectKeyNames(legacy, SchemaV4Event::isLeapMonth);
    expectKeyNames(legacy, SchemaV4Event::recurrenceRaw);
    expectKeyNames(legacy, SchemaV4Event::dateTimeZoneID);
    expectKeyNames(legacy, SchemaV4Event::pinned);
    expectKeyNames(legacy, SchemaV4Event::sortOrder);
    expectKeyNames(legacy, SchemaV4Event::createdAt);
}

}  // namespace
}  // namespace kelvo
