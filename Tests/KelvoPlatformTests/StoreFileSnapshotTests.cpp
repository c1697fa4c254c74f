/*
 * Tests StoreFileSnapshot on stores built straight from a frozen schema script, without
 * ModelContainer. version() must tell a Kelvo store from a missing path, plain text, a folder and
 * a foreign database, and copy() must give a file that can be migrated while its source keeps the
 * same bytes.
 */
#include <gtest/gtest.h>

#include "KelvoPlatform/ModelStore/Entities/FrozenEventEntities.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/Schemas/FrozenSchemaScripts.hpp"
#include "KelvoPlatform/ModelStore/StoreFileSnapshot.hpp"
#include "ModelStoreTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// Creates a store at the given schema version with a single event, so that a migration has a row
// to carry over. The connection closes on return, before callers read the file.
void buildStore(const std::filesystem::path& file, int version) {
    SqliteConnection connection(file, SqliteConnection::Mode::newFile);
    connection.execute(frozenSchemaScript(version));
    connection.execute("INSERT INTO Event (id, name, calendarKindRaw, targetDate, recurrenceRaw, reminderEnabled, "
                       "reminderHour, reminderMinute, reminderAdvanceDays, note, displayUnitRaw, displayStyleRaw, pinned, "
                       "sortOrder, createdAt) VALUES ('3F2504E0-4F89-41D3-9A0C-0305E82C3301', '日子', 'solar', 0, 'none', "
                       "0, 9, 0, 0, '', 'day', 'text', 1, 0, 0)");
}

TEST(StoreFileSnapshotTests, ReadsTheVersionOnlyOfKelvoStores) {
    TemporaryFolder folder;
    buildStore(folder.file("v2.store"), 2);
    EXPECT_EQ(StoreFileSnapshot::version(folder.file("v2.store")), 2);
    EXPECT_EQ(StoreFileSnapshot::version(folder.file("missing.store")), std::nullopt);
    EXPECT_EQ(StoreFileSnapshot::version(folder.write("text.store", "not a database at all")), std::nullopt);
    EXPECT_EQ(StoreFileSnapshot::version(folder.path()), std::nullopt);
    {
        SqliteConnection foreign(folder.file("foreign.store"), SqliteConnection::Mode::newFile);
        // The foreign database carries the same user_version as the v2 store above, so a matching
        // number alone must not be enough to be taken for a Kelvo store.
        foreign.execute("CREATE TABLE t (x); PRAGMA user_version = 2");
    }
    EXPECT_EQ(StoreFileSnapshot::version(folder.file("foreign.store")), std::nullopt);
}

TEST(StoreFileSnapshotTests, TheCopyMigratesWhileTheSourceStaysByteForByte) {
    TemporaryFolder folder;
    const auto source = folder.file("v2.store");
    buildStore(source, 2);
    // Compared twice: after the copy, and again after the copy has been migrated to version 4,
    // which would show a write that reached the source.
    const std::string before = fileBytes(source);
    StoreFileSnapshot::copy(source, folder.file("copy.store"));
    EXPECT_EQ(fileBytes(source), before);

    ModelContainer migrated(KelvoSchemaV4(), KelvoLegacyToV4MigrationPlan(),
                            ModelConfiguration::file(folder.file("copy.store"), true));
    EXPECT_EQ(migrated.mainContext().fetchCount(SchemaV4Event::withPin()), 1);
    EXPECT_EQ(StoreFileSnapshot::version(folder.file("copy.store")), 4);
    EXPECT_EQ(fileBytes(source), before);

    // Where version() answers nullopt for a file that is no database, copy() throws.
    EXPECT_THROW(StoreFileSnapshot::copy(folder.write("text.store", "not a database at all"), folder.file("bad.store")),
                 ModelStoreError);
}

}  // namespace
}  // namespace kelvo
