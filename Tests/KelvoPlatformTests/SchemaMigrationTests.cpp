/*
 * Runs real store files of every version through ModelContainer and SchemaMigrator and checks what
 * comes out. buildStoreFile makes a store from a frozen script, snapshotTables records its rows, a
 * container or a direct migrate call opens or carries it, and expectCarriedForward and
 * schemaDefinitions compare the result with the snapshot and with a freshly created store. Other
 * tests expect a refusal with a particular error kind and unchanged bytes. Connections and
 * containers are closed before a file is compared or reopened, which is why many of them sit in a
 * block of their own.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoCore/Support/Unicode.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/FrozenEventEntities.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/SchemaMigrator.hpp"
#include "KelvoPlatform/ModelStore/Schemas/FrozenSchemaScripts.hpp"
#include "DamagedStore.hpp"
#include "ModelStoreTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// Written in upper case because tests compare them directly with the output of uuidString().
const char* const dayA = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
const char* const dayB = "3F2504E0-4F89-41D3-9A0C-0305E82C3302";
const char* const dayC = "3F2504E0-4F89-41D3-9A0C-0305E82C3303";
// Belongs to the row that buildStoreFile inserts last and deletes, so it should turn up in no
// result.
const char* const dayGone = "3F2504E0-4F89-41D3-9A0C-0305E82C3304";
const char* const revisionX = "9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D";
const char* const revisionY = "1B9D6BCD-BBFD-4B2D-9B5D-AB8DFBBD4BED";

// Byte i is (131 * i + 7) % 251, giving 7, 138, 18 and so on, with zero bytes among them. The
// pattern repeats every 251 bytes, which no power-of-two page size is a multiple of, so a lost or
// swapped page changes the data. At 300,000 bytes it cannot fit in a single SQLite page.
std::string largeImage() {
    std::string bytes(300'000, '\0');
    for (std::size_t index = 0; index < bytes.size(); ++index) bytes[index] = static_cast<char>((index * 131 + 7) % 251);
    return bytes;
}

// Every column any version of Event has; each version keeps the ones its table declares.
std::vector<Row> eventRows() {
    // The order matters: a new store gives these rows keys 1, 2 and 3, buildStoreFile copies the
    // first and second by position, and the pin tests expect the first and third to be pinned. The
    // image is absent because its bytes belong in a separate table.
    return {
        {{"id", text(dayA)}, {"name", text("春节 🧧 Ünïcode")}, {"calendarKindRaw", text("lunar")},
         {"targetDate", real(1234.5)}, {"lunarMonth", integer(1)}, {"lunarDay", integer(1)},
         {"isLeapMonth", integer(0)}, {"recurrenceRaw", text("lunarYearly")}, {"startDate", real(-1000.25)},
         {"reminderEnabled", integer(1)}, {"reminderHour", integer(8)}, {"reminderMinute", integer(30)},
         {"reminderAdvanceDays", integer(2)}, {"note", text("带上红包\n第二行")}, {"iconFile", text("icons/a.png")},
         {"presetIconRaw", text("festival")}, {"dateTimeZoneID", text("Asia/Shanghai")}, {"deletedAt", real(99.75)},
         {"displayUnitRaw", text("week")}, {"displayStyleRaw", text("bar")}, {"pinned", integer(1)},
         {"sortOrder", real(3.5)}, {"createdAt", real(-0.125)}},
        {{"id", text(dayB)}, {"name", text("Plain")}, {"calendarKindRaw", text("solar")},
         {"targetDate", real(-978307200.0)}, {"lunarMonth", null}, {"lunarDay", null}, {"isLeapMonth", null},
         {"recurrenceRaw", text("none")}, {"startDate", null}, {"reminderEnabled", integer(0)},
         {"reminderHour", integer(9)}, {"reminderMinute", integer(0)}, {"reminderAdvanceDays", integer(0)},
         {"note", text("")}, {"iconFile", null}, {"presetIconRaw", null}, {"dateTimeZoneID", null},
         {"deletedAt", null}, {"displayUnitRaw", text("day")}, {"displayStyleRaw", text("text")},
         {"pinned", integer(0)}, {"sortOrder", real(0.0)}, {"createdAt", real(1.0)}},
        {{"id", text(dayC)}, {"name", text("第三")}, {"calendarKindRaw", text("lunar")}, {"targetDate", real(0.001)},
         {"lunarMonth", integer(12)}, {"lunarDay", integer(30)}, {"isLeapMonth", integer(1)},
         {"recurrenceRaw", text("monthly:monthEnd")}, {"startDate", null}, {"reminderEnabled", integer(0)},
         {"reminderHour", integer(23)}, {"reminderMinute", integer(59)}, {"reminderAdvanceDays", integer(365)},
         {"note", text("")}, {"iconFile", null}, {"presetIconRaw", null}, {"dateTimeZoneID", text("UTC")},
         {"deletedAt", null}, {"displayUnitRaw", text("year")}, {"displayStyleRaw", text("ring")},
         {"pinned", integer(1)}, {"sortOrder", real(-2.25)}, {"createdAt", real(2.5)}},
    };
}

// Works from the row's columns, so a table column the row does not name is left out too and takes
// its default or null on insert.
Row keepColumns(const Row& row, const TableShape& table) {
    Row kept;
    for (const auto& [column, value] : row) {
        if (table.hasColumn(column)) kept[column] = value;
    }
    return kept;
}

// A small store of the version, built from its frozen script: nulls, fractional dates, non-ASCII
// text, pin marks and ordering numbers; from version 5 a repeated day id and repeated revision id;
// from 6 a large image; in 8 an attachment. The row inserted last is deleted again, so the key
// sequence runs ahead of the rows.
void buildStoreFile(const std::filesystem::path& file, int version) {
    SqliteConnection connection(file, SqliteConnection::Mode::newFile);
    // The script has to set user_version and application_id as well, because no later step here
    // writes them and the container checks both.
    connection.execute(frozenSchemaScript(version));
    connection.begin();
    // Versions start at 1 and the list at 0, and at() throws for a version outside the plan. The
    // schema is referred to beyond the life of this temporary plan, so it must not be owned by it.
    const VersionedSchema& schema = *KelvoMigrationPlan().schemas.at(static_cast<std::size_t>(version - 1));
    const TableShape& events = *schema.shape().table("Event");
    auto rows = eventRows();
    // Up to version 4 the id is unique and this insert would be refused. From version 5 the copy
    // gets key 4 and shares dayA's id; with deletedAt cleared it also counts as a live day while
    // its original does not.
    if (version >= 5) {
        Row copy = rows[0];
        copy["name"] = text("副本");
        copy["deletedAt"] = null;
        rows.push_back(copy);
    }
    // Needs an id of its own, since the tables up to version 4 would refuse a second dayB.
    Row gone = rows[1];
    gone["id"] = text(dayGone);
    rows.push_back(gone);
    for (const Row& row : rows) insertRow(connection, "Event", keepColumns(row, events));
    // Leaves keys 1 to 3 with the sequence at 4 before version 5, and keys 1 to 4 with the
    // sequence at 5 from then on. Later tests rely on these numbers.
    connection.execute("DELETE FROM Event WHERE pk = (SELECT max(pk) FROM Event)");

    if (version >= 5) {
        insertRow(connection, "EventRevision",
                  {{"revisionID", text(revisionX)}, {"eventID", text(dayA)}, {"parentRevisionID", null},
                   {"deviceID", text("mac-1")}, {"createdAt", real(10.5)}, {"payloadData", blob("{\"name\":\"春节\"}")},
                   {"resolvedRaw", text("")}});
        // Repeats revisionX from a second device. The payload is given its length explicitly,
        // because it begins with a zero byte and would otherwise end up empty.
        insertRow(connection, "EventRevision",
                  {{"revisionID", text(revisionX)}, {"eventID", text(dayA)}, {"parentRevisionID", null},
                   {"deviceID", text("mac-2")}, {"createdAt", real(11.0)}, {"payloadData", blob(std::string("\0\1", 2))},
                   {"resolvedRaw", text("")}});
        // Empty text and an empty blob next to real nulls elsewhere: a migration that turned one
        // into the other would be noticed.
        insertRow(connection, "EventRevision",
                  {{"revisionID", text(revisionY)}, {"eventID", text(dayA)}, {"parentRevisionID", text(revisionX)},
                   {"deviceID", text("")}, {"createdAt", real(12.0)}, {"payloadData", blob("")},
                   {"resolvedRaw", text(revisionX)}});
    }
    if (version >= 6) {
        // pk is the key of the Event row that owns the bytes: 1 is dayA and 4 is its copy, which
        // exists because version 6 is past the limit of 5 above.
        insertRow(connection, "Event_iconImageData", {{"pk", integer(1)}, {"bytes", blob(largeImage())}});
        insertRow(connection, "Event_iconImageData", {{"pk", integer(4)}, {"bytes", blob("small")}});
    }
    if (version == 8) {
        // The hash is taken from the very bytes stored as content below, so the attachment is
        // consistent; key 1 there is this row, the first in its table.
        insertRow(connection, "EventAttachment", {{"contentHash", text(sha256Hex("small").c_str())}});
        insertRow(connection, "EventAttachment_content", {{"pk", integer(1)}, {"bytes", blob("small")}});
    }
    connection.commit();
}

// Enough further days that the Event table spans several pages.
void addManyDays(const std::filesystem::path& file) {
    SqliteConnection connection(file, SqliteConnection::Mode::existingFile);
    connection.begin();
    // Suits only stores from version 5 on: all 300 rows share one id, and the required columns
    // left out here need their defaults. The notes alone come to 60,000 bytes.
    for (int index = 0; index < 300; ++index) {
        insertRow(connection, "Event",
                  {{"id", text("3F2504E0-4F89-41D3-9A0C-0305E82C3399")}, {"name", text("又一个日子")},
                   {"note", StoreValue(std::string(200, 'n'))}, {"createdAt", real(index)}});
    }
    connection.commit();
}

// The schema must be the one the file has at that moment, since a query on a table it lacks fails.
// The connection closes on return, leaving the file free for the container.
std::map<std::string, std::vector<Row>> snapshotTables(const std::filesystem::path& file, const VersionedSchema& schema) {
    SqliteConnection connection(file, SqliteConnection::Mode::existingFile);
    std::map<std::string, std::vector<Row>> tables;
    for (const TableShape& table : schema.shape().tables) tables[table.name] = tableRows(connection, table.name);
    return tables;
}

// Rows and their order kept, shared columns unchanged, added columns empty, dropped columns gone.
void expectCarriedForward(const std::map<std::string, std::vector<Row>>& before, const VersionedSchema& from,
                          SqliteConnection& after, const VersionedSchema& to) {
    for (const TableShape& table : to.shape().tables) {
        SCOPED_TRACE(table.name);
        const auto rows = tableRows(after, table.name);
        const TableShape* former = from.shape().table(table.name);
        // A table that is new since the former version has nothing to receive, so it must exist
        // and be empty.
        if (!former) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        const auto& formerRows = before.at(table.name);
        // Checked before the loop because the rows are then paired by position, which works as
        // both lists are in key order.
        ASSERT_EQ(rows.size(), formerRows.size());
        for (std::size_t index = 0; index < rows.size(); ++index) {
            // Together with the loop over the target's columns this rules out a leftover column:
            // the loop would never look at one, but the count would be too high.
            ASSERT_EQ(rows[index].size(), table.columns.size());
            for (const ColumnShape& column : table.columns) {
                SCOPED_TRACE(column.name);
                // Expects null for each column the former table lacked. An attribute added with a
                // stored default would need another expectation here.
                const StoreValue expected = former->hasColumn(column.name) ? formerRows[index].at(column.name) : null;
                EXPECT_TRUE(rows[index].at(column.name) == expected) << "row " << index;
            }
        }
    }
}

// Each test gets its own folder and a fixed clock, so file names may repeat between tests and new
// rows do not depend on the time of the run.
class SchemaMigrationTest : public ::testing::Test {
protected:
    std::vector<std::string> freshDefinitions(const VersionedSchema& schema) {
        const auto file = folder.file("fresh-" + schema.versionIdentifier() + ".store");
        // The unnamed container is destroyed at the end of this statement, which closes the file
        // before it is read. With no plan it can only create the file or open it at the same
        // version; a repeated call within a test does the latter.
        ModelContainer(schema, std::nullopt, ModelConfiguration::file(file));
        SqliteConnection connection(file, SqliteConnection::Mode::existingFile);
        return schemaDefinitions(connection);
    }

    // New rows take their creation time from the clock.
    Clock::ScopedOverride clock{Date(1000.5)};
    TemporaryFolder folder;
};

// Version 8 is included, so the plain opening of a current store goes through the same checks as
// the migrations from 1 to 7.
TEST_F(SchemaMigrationTest, EveryVersionOpensAtVersionEightWithItsRowsCarriedForward) {
    const auto plan = KelvoMigrationPlan();
    const auto expectedDefinitions = freshDefinitions(KelvoSchemaV8());
    for (int version = 1; version <= 8; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const VersionedSchema& from = *plan.schemas[static_cast<std::size_t>(version - 1)];
        const auto file = folder.file("v" + std::to_string(version) + ".store");
        buildStoreFile(file, version);
        const auto before = snapshotTables(file, from);

        {
            ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
            // The key sequence survives the rebuilt tables: the deleted row's key is not handed out again.
            auto day = ModelObject::make(EventEntity::description());
            // The day gets its key on insertion but is not saved. The row counts compared after
            // the block therefore still match the snapshot.
            container.mainContext().insert(day);
            // From version 5 four rows remain and key 5 was deleted, so the next is 6; before that
            // three remain and key 4 was deleted, so the next is 5. Numbering from the highest
            // remaining key would give 5 and 4.
            EXPECT_EQ(day->persistentID(), version >= 5 ? 6 : 5);
        }

        SqliteConnection after(file, SqliteConnection::Mode::existingFile);
        EXPECT_EQ(pragmaValue(after, "user_version"), 8);
        EXPECT_EQ(pragmaValue(after, "application_id"), ModelContainer::applicationID);
        // The migrated tables must have the very definitions of a new version 8 store, so a
        // store's history cannot be told from its schema.
        EXPECT_EQ(schemaDefinitions(after), expectedDefinitions);
        expectCarriedForward(before, from, after, KelvoSchemaV8());
    }
}

TEST_F(SchemaMigrationTest, VersionOneDayReadsThroughTheCurrentEntityWithTheAddedAttributesEmpty) {
    const auto file = folder.file("v1.store");
    buildStoreFile(file, 1);
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    const auto days = container.mainContext().fetch(EventEntity::all());
    ASSERT_EQ(days.size(), 3u);
    const auto& day = *days[0];
    EXPECT_EQ(day.get(EventEntity::id).uuidString(), dayA);
    EXPECT_EQ(day.get(EventEntity::name), "春节 🧧 Ünïcode");
    EXPECT_EQ(day.get(EventEntity::targetDate), Date(1234.5));
    EXPECT_EQ(day.get(EventEntity::isLeapMonth), false);
    EXPECT_EQ(day.get(EventEntity::reminderAdvanceDays), 2);
    EXPECT_EQ(day.get(EventEntity::iconFile), "icons/a.png");
    EXPECT_EQ(day.get(EventEntity::createdAt), Date(-0.125));
    // eventRows has 99.75 for this day, but the version 1 table has no such column, so the value
    // never reached the file. From version 2 on it does, as the test that continues from the pin
    // read shows.
    EXPECT_EQ(day.get(EventEntity::deletedAt), std::nullopt);
    EXPECT_EQ(day.get(EventEntity::presetIconRaw), std::nullopt);
    EXPECT_EQ(day.get(EventEntity::dateTimeZoneID), std::nullopt);
    EXPECT_EQ(day.get(EventEntity::iconImageData), std::nullopt);
    // Version 1 has no revision table; counting works only because the migration created it.
    EXPECT_EQ(container.mainContext().fetchCount(EventRevisionEntity::all()), 0);
}

TEST_F(SchemaMigrationTest, LegacyPlanCarriesVersionsOneToThreeToFourAndReadsThePinMarks) {
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const VersionedSchema& from = *KelvoLegacyToV4MigrationPlan().schemas[static_cast<std::size_t>(version - 1)];
        const auto file = folder.file("legacy-v" + std::to_string(version) + ".store");
        buildStoreFile(file, version);
        const auto before = snapshotTables(file, from);
        {
            ModelContainer container(KelvoSchemaV4(), KelvoLegacyToV4MigrationPlan(),
                                     ModelConfiguration::file(file, true));
            const auto pinned = container.mainContext().fetch(SchemaV4Event::withPin());
            // Only dayA and dayC are marked. They are expected in the order of their keys,
            // although dayA's sortOrder is 3.5 and dayC's -2.25.
            ASSERT_EQ(pinned.size(), 2u);
            EXPECT_EQ(pinned[0]->get(SchemaV4Event::id).uuidString(), dayA);
            EXPECT_EQ(pinned[1]->get(SchemaV4Event::id).uuidString(), dayC);
            EXPECT_EQ(pinned[1]->get(SchemaV4Event::sortOrder), -2.25);
        }
        SqliteConnection after(file, SqliteConnection::Mode::existingFile);
        EXPECT_EQ(pragmaValue(after, "user_version"), 4);
        EXPECT_EQ(schemaDefinitions(after), freshDefinitions(KelvoSchemaV4()));
        expectCarriedForward(before, from, after, KelvoSchemaV4());
    }
}

// Takes one file through both plans, from 2 to 4 and then from 4 to 8. The first container has to
// be gone before the second opens the file, and the pins must be read in between, because the
// current entity no longer has them.
TEST_F(SchemaMigrationTest, AfterThePinReadTheCurrentPlanCarriesTheFileOnToVersionEight) {
    const auto file = folder.file("v2.store");
    buildStoreFile(file, 2);
    {
        ModelContainer legacy(KelvoSchemaV4(), KelvoLegacyToV4MigrationPlan(), ModelConfiguration::file(file, true));
        EXPECT_EQ(legacy.mainContext().fetchCount(SchemaV4Event::withPin()), 2);
    }
    {
        ModelContainer current(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        const auto days = current.mainContext().fetch(EventEntity::all());
        ASSERT_EQ(days.size(), 3u);
        // Present in version 2 already, so it has to survive both migrations; presetIconRaw came
        // later and stays empty.
        EXPECT_EQ(days[0]->get(EventEntity::deletedAt), std::optional(Date(99.75)));
        EXPECT_EQ(days[0]->get(EventEntity::presetIconRaw), std::nullopt);
    }
    SqliteConnection after(file, SqliteConnection::Mode::existingFile);
    EXPECT_EQ(pragmaValue(after, "user_version"), 8);
    EXPECT_EQ(schemaDefinitions(after), freshDefinitions(KelvoSchemaV8()));
}

TEST_F(SchemaMigrationTest, LegacyPlanOpensVersionFourWithoutChangingTheFile) {
    const auto file = folder.file("v4.store");
    buildStoreFile(file, 4);
    // Read before the container opens the file, and compared only after it has closed, so a write
    // on closing would show as well.
    const auto bytes = fileBytes(file);
    {
        ModelContainer container(KelvoSchemaV4(), KelvoLegacyToV4MigrationPlan(), ModelConfiguration::file(file, true));
        EXPECT_EQ(container.mainContext().fetch(SchemaV4Event::withPin()).size(), 2u);
    }
    EXPECT_EQ(fileBytes(file), bytes);
}

// Versions 5 to 8 lie beyond the last version of the legacy plan, which has no way back. The
// refusal has to come before anything is written.
TEST_F(SchemaMigrationTest, LegacyPlanRefusesCloudReadyVersionsAndLeavesThemByteIdentical) {
    for (int version = 5; version <= 8; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const auto file = folder.file("cloud-v" + std::to_string(version) + ".store");
        buildStoreFile(file, version);
        const auto bytes = fileBytes(file);
        try {
            ModelContainer(KelvoSchemaV4(), KelvoLegacyToV4MigrationPlan(), ModelConfiguration::file(file, true));
            // Reached only when the constructor returns without throwing, so an unexpected success
            // does not pass silently.
            ADD_FAILURE() << "opened";
        } catch (const ModelStoreError& error) {
            EXPECT_EQ(error.kind(), ModelStoreError::Kind::unsupportedVersion);
        }
        EXPECT_EQ(fileBytes(file), bytes);
    }
}

TEST_F(SchemaMigrationTest, AFileThatMustExistIsNotCreated) {
    // The legacy pin read, and a recovery store that has gone missing.
    for (const auto& [schema, plan] : {std::pair(&KelvoSchemaV4(), KelvoLegacyToV4MigrationPlan()),
                                       std::pair(&KelvoSchemaV8(), KelvoMigrationPlan())}) {
        // Both rounds can use the same file name, since neither may create it.
        SCOPED_TRACE(schema->versionIdentifier());
        const auto file = folder.file("missing.store");
        try {
            ModelContainer(*schema, plan, ModelConfiguration::file(file, true));
            ADD_FAILURE() << "opened";
        } catch (const ModelStoreError& error) {
            EXPECT_EQ(error.kind(), ModelStoreError::Kind::missingFile);
        }
        // Looks at the whole folder, so a journal or an empty database file left by the attempt
        // would fail the test too.
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

TEST_F(SchemaMigrationTest, AMissingFileIsCreatedAtTheTargetAndNothingElseIsLeftInItsFolder) {
    const auto file = folder.file("new.store");
    ModelContainer(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    // Counts directory entries up to the end iterator {}. The container has already closed, so a
    // journal still lying beside the store would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    SqliteConnection connection(file, SqliteConnection::Mode::existingFile);
    EXPECT_EQ(pragmaValue(connection, "user_version"), 8);
    EXPECT_EQ(pragmaValue(connection, "application_id"), ModelContainer::applicationID);
}

TEST_F(SchemaMigrationTest, OpeningAStoreAtTheTargetVersionDoesNotChangeTheFile) {
    const auto file = folder.file("v8.store");
    buildStoreFile(file, 8);
    const auto bytes = fileBytes(file);
    {
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        // Four days are stored; dayA carries a deletion date, which leaves dayB, dayC and the
        // copy.
        EXPECT_EQ(container.mainContext().fetch(EventEntity::notDeleted()).size(), 3u);
        EXPECT_FALSE(container.mainContext().hasChanges());
    }
    EXPECT_EQ(fileBytes(file), bytes);
}

// One way a file can be unfit: make writes it at the given path, and kind is the error that
// opening it must raise. withPlan is switched off where an older store must be refused because
// nothing can migrate it.
struct RefusedFile {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    ModelStoreError::Kind kind;
    bool withPlan = true;
};

TEST_F(SchemaMigrationTest, FilesThatCannotBeOpenedAreRefusedAndLeftUntouched) {
    // Builds a good store and then runs one statement on it, which may be any SQL, as the dropped
    // table shows. The pointer is captured as it is, so it must refer to a string literal or
    // something else that outlives the case.
    const auto withPragma = [](int version, const char* pragma) {
        return [version, pragma](const std::filesystem::path& file) {
            buildStoreFile(file, version);
            SqliteConnection(file, SqliteConnection::Mode::existingFile).execute(pragma);
        };
    };
    // The kinds follow what can be told about a file. An empty file is a valid empty database to
    // SQLite, so it counts as foreign and not as unreadable; version 3 tables marked as version 4
    // are damaged, because the tables have to fit the stated version before any migration.
    const std::vector<RefusedFile> cases{
        {"newer version", withPragma(8, "PRAGMA user_version = 9"), ModelStoreError::Kind::unsupportedVersion},
        {"no version", withPragma(8, "PRAGMA user_version = 0"), ModelStoreError::Kind::unsupportedVersion},
        {"another application", withPragma(8, "PRAGMA application_id = 0"), ModelStoreError::Kind::foreignFile},
        {"tables of another version", withPragma(3, "PRAGMA user_version = 4"), ModelStoreError::Kind::damaged},
        {"a table missing", withPragma(8, "DROP TABLE EventAttachment_content"), ModelStoreError::Kind::damaged},
        {"a damaged page in an older version",
         [](const auto& file) {
             // An older version is used so that the opening has to carry the rows; the garbled
             // page must then be reported as damaged and not as a failed migration.
             buildStoreFile(file, 7);
             addManyDays(file);
             DamagedStore::garbleLastLeafPage(file, "Event");
         },
         ModelStoreError::Kind::damaged},
        {"older version without a plan", [](const auto& file) { buildStoreFile(file, 7); },
         ModelStoreError::Kind::unsupportedVersion, false},
        {"not SQLite", [](const auto& file) { writeFile(file, std::string(4096, 'x')); },
         ModelStoreError::Kind::notAStoreFile},
        {"empty file", [](const auto& file) { writeFile(file, ""); }, ModelStoreError::Kind::foreignFile},
        {"a folder", [](const auto& file) { std::filesystem::create_directory(file); },
         ModelStoreError::Kind::notAStoreFile},
    };
    for (const RefusedFile& refused : cases) {
        SCOPED_TRACE(refused.name);
        // A folder for each case keeps the final count of entries at exactly one, the file itself.
        TemporaryFolder own;
        const auto file = own.file("days.store");
        refused.make(file);
        // The folder case has no bytes to compare, and the check below skips it in the same way.
        const auto bytes = std::filesystem::is_regular_file(file) ? fileBytes(file) : std::string();
        try {
            ModelContainer(KelvoSchemaV8(), refused.withPlan ? std::optional(KelvoMigrationPlan()) : std::nullopt,
                           ModelConfiguration::file(file));
            ADD_FAILURE() << "opened";
        } catch (const ModelStoreError& error) {
            EXPECT_EQ(error.kind(), refused.kind) << error.what();
            EXPECT_FALSE(std::string(error.what()).empty());
        }
        if (std::filesystem::is_regular_file(file)) {
            EXPECT_EQ(fileBytes(file), bytes);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(own.path()), {}), 1);
    }
}

TEST_F(SchemaMigrationTest, TheErrorForADamagedSchemaIsValidUtf8) {
    const auto file = folder.file("v8.store");
    buildStoreFile(file, 8);
    {
        // A definition whose bytes were damaged: "NULL" with its first byte no longer UTF-8.
        SqliteConnection connection(file, SqliteConnection::Mode::existingFile);
        // SQLite refuses direct writes to sqlite_schema unless this is on. The connection closes
        // afterwards, so the container has to parse the damaged definition anew.
        connection.execute("PRAGMA writable_schema = ON");
        SqliteStatement(connection.handle(),
                        "INSERT INTO sqlite_schema (type, name, tbl_name, rootpage, sql) "
                        "VALUES ('table', 'Damaged', 'Damaged', 0, ?1)")
            .bind(1, StoreValue(std::string("CREATE TABLE Damaged (a TEXT NOT \xd1ULL)")))
            .run();
    }
    try {
        ModelContainer(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        ADD_FAILURE() << "opened";
    } catch (const ModelStoreError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(unicode::isValidUTF8(message)) << message;
        // The bytes ef bf bd are U+FFFD, the replacement character. The byte d1 would start a
        // two-byte character, but the U after it cannot continue one, so only d1 is replaced and
        // ULL stays readable.
        EXPECT_NE(message.find("\xef\xbf\xbdULL"), std::string::npos) << message;
    }
}

TEST_F(SchemaMigrationTest, AFailedStageLeavesTheFileByteIdenticalAtItsFormerVersion) {
    const auto file = folder.file("v2.store");
    buildStoreFile(file, 2);
    const auto bytes = fileBytes(file);
    std::vector<int> stagesRun;
    {
        SqliteConnection connection(file, SqliteConnection::Mode::existingFile);
        try {
            SchemaMigrator::migrate(connection, KelvoMigrationPlan(), 2, KelvoSchemaV8(), [&](const MigrationStage& stage) {
                // Recorded before the throw, so the failing stage 6 is in the list while 7 and 8
                // are not.
                stagesRun.push_back(stage.toVersion->version());
                if (stage.toVersion->version() == 6) throw std::runtime_error("injected");
            });
            ADD_FAILURE() << "migrated";
        } catch (const ModelStoreError& error) {
            // The hook throws a plain runtime_error; the migrator has to wrap it in its own error
            // type and keep the original text in the message.
            EXPECT_EQ(error.kind(), ModelStoreError::Kind::migrationFailed);
            EXPECT_NE(std::string(error.what()).find("injected"), std::string::npos);
        }
        // Read on the same connection, which shows that the version was rolled back there too and
        // that the connection is still usable.
        EXPECT_EQ(pragmaValue(connection, "user_version"), 2);
    }
    EXPECT_EQ(stagesRun, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(fileBytes(file), bytes);

    // The same file then migrates without the hook, so the failure left nothing behind that blocks
    // another attempt.
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    EXPECT_EQ(container.mainContext().fetchCount(EventEntity::all()), 3);
}

// Every table's rows with every column, and the key sequences, of a store at the version.
std::map<std::string, std::vector<Row>> storeContents(SqliteConnection& connection, const VersionedSchema& schema) {
    std::map<std::string, std::vector<Row>> tables;
    for (const TableShape& table : schema.shape().tables) tables[table.name] = tableRows(connection, table.name);
    // Gives one Row per sequence entry, keyed by the table's name, so a wrong next key counts as a
    // difference even when all rows agree.
    SqliteStatement sequence(connection.handle(), "SELECT name, seq FROM sqlite_sequence ORDER BY name");
    while (sequence.step()) tables["sqlite_sequence"].push_back({{sequence.columnText(0), sequence.column(1)}});
    return tables;
}

TEST_F(SchemaMigrationTest, MigratingStraightToTheTargetLeavesTheRowsSteppingThroughEachStageLeaves) {
    for (const auto& plan : {KelvoMigrationPlan(), KelvoLegacyToV4MigrationPlan()}) {
        const VersionedSchema& target = *plan.schemas.back();
        for (int version = 1; version < target.version(); ++version) {
            SCOPED_TRACE("version " + std::to_string(version) + " to " + std::to_string(target.version()));
            const auto straightFile = folder.file("straight.store");
            const auto steppedFile = folder.file("stepped.store");
            // buildStoreFile creates a new file, so the one from the previous round has to go
            // first; the stepped file is simply overwritten by the copy.
            std::filesystem::remove(straightFile);
            buildStoreFile(straightFile, version);
            std::filesystem::copy_file(straightFile, steppedFile, std::filesystem::copy_options::overwrite_existing);

            SqliteConnection straight(straightFile, SqliteConnection::Mode::existingFile);
            SchemaMigrator::migrate(straight, plan, version, target);
            SqliteConnection stepped(steppedFile, SqliteConnection::Mode::existingFile);
            // The stages are applied one by one in a transaction opened here, whereas migrate
            // above is called without one.
            stepped.begin();
            for (const MigrationStage& stage : plan.stages) {
                // Skips the stages the store is already past: from version 3 to 8 those starting
                // at 3, 4, 5, 6 and 7 run.
                if (stage.fromVersion->version() >= version) {
                    SchemaMigrator::applyLightweightStage(stepped, *stage.fromVersion, *stage.toVersion);
                }
            }
            stepped.commit();

            EXPECT_EQ(storeContents(straight, target), storeContents(stepped, target));
            EXPECT_EQ(schemaDefinitions(straight), schemaDefinitions(stepped));
        }
    }
}

TEST_F(SchemaMigrationTest, EachTableIsWrittenOnceOnTheWayToTheCurrentVersion) {
    for (int version = 1; version < 8; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const auto file = folder.file("v" + std::to_string(version) + ".store");
        buildStoreFile(file, version);
        SqliteConnection connection(file, SqliteConnection::Mode::existingFile);
        std::map<std::string, int> rowsWritten;
        // SQLite takes a plain C function here, so the lambda captures nothing and reaches the map
        // through the void pointer. The hook is called for each changed row with its table's name.
        sqlite3_update_hook(
            connection.handle(),
            [](void* written, int operation, const char*, const char* table, sqlite3_int64) {
                if (operation == SQLITE_INSERT) ++(*static_cast<std::map<std::string, int>*>(written))[table];
            },
            &rowsWritten);
        SchemaMigrator::migrate(connection, KelvoMigrationPlan(), version, KelvoSchemaV8());
        // Removed before the map goes out of scope, since the connection would otherwise keep a
        // pointer to it.
        sqlite3_update_hook(connection.handle(), nullptr, nullptr);
        for (const TableShape& table : KelvoSchemaV8().shape().tables) {
            // An upper bound, because a table that needs no rebuilding may have no inserts at all.
            // Event in a version 5 store has four rows, so four inserts are allowed; writing it
            // again in each of the three stages would make twelve.
            EXPECT_LE(rowsWritten[table.name], static_cast<int>(tableRows(connection, table.name).size())) << table.name;
        }
    }
}

TEST_F(SchemaMigrationTest, PlansListTheirVersionsAndConsecutiveStages) {
    const auto plan = KelvoMigrationPlan();
    ASSERT_EQ(plan.schemas.size(), 8u);
    // Eight versions have seven steps between them. The size checks must stop the test on failure,
    // as the loop reads schemas[index + 1].
    ASSERT_EQ(plan.stages.size(), 7u);
    for (std::size_t index = 0; index < plan.stages.size(); ++index) {
        // Compares pointers: a stage has to refer to the same schema object as the list, not to an
        // equal copy, with each stage starting where the one before it ended.
        EXPECT_EQ(plan.stages[index].fromVersion, plan.schemas[index]);
        EXPECT_EQ(plan.stages[index].toVersion, plan.schemas[index + 1]);
    }
    const auto legacy = KelvoLegacyToV4MigrationPlan();
    ASSERT_EQ(legacy.schemas.size(), 4u);
    ASSERT_EQ(legacy.stages.size(), 3u);
    EXPECT_EQ(legacy.stages.back().toVersion, &KelvoSchemaV4());
}

}  // namespace
}  // namespace kelvo
