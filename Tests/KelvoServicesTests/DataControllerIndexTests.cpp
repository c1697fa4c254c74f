/*
 * Checks that a store file without lookup indexes opens without error and gains them through a
 * separate addMissingIndexes call. One helper builds a 300-day file without indexes, another
 * counts the three index names in the file itself. The second test garbles a page of the
 * attachment table, so building an index fails, and then checks the startup error and the file's
 * bytes.
 */
#include <gtest/gtest.h>

#include "DamagedStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "StoreLaunch.hpp"
#include "StoreTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// Uses its own read-only connection, so the count comes from the file and not from what the
// controller believes, and counting can add nothing. Index names are unique within a schema, so
// the result runs from 0 to 3.
std::int64_t indexCount(const std::filesystem::path& store) {
    SqliteConnection connection(store, SqliteConnection::Mode::readOnly);
    auto statement = connection.statement("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                                          "('Event_by_id', 'EventRevision_by_eventID', 'EventAttachment_by_contentHash')");
    statement->step();
    return statement->columnInteger(0);
}

// A store as a build without lookup indexes left it, its days, histories and images spread over many pages.
void makeStoreWithoutIndexes(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    ModelContainer store(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    for (int index = 0; index < 300; ++index) {
        const Event event = day(UUID::random(), "Asia/Shanghai");
        insertDay(store.mainContext(), event);
        // The loop index becomes the revision's date, 0 to 299, so no two histories share a time.
        insertRevision(store.mainContext(), revisionOf(payloadOf(event), Date(index)));
        auto attachment = ModelObject::make(EventAttachmentEntity::description());
        EventAttachmentRowMapping::write(EventAttachment(patternBytes(40, static_cast<unsigned>(index))), *attachment);
        store.mainContext().insert(attachment);
    }
    store.mainContext().save();
}

TEST(DataControllerIndexTests, AStoreFromAnEarlierBuildGainsTheLookupIndexesWhenAskedAfterOpening) {
    Launch launch;
    makeStoreWithoutIndexes(launch.guard.store);
    const auto controller = launch.open();
    ASSERT_EQ(controller->startupError(), std::nullopt);
    EXPECT_EQ(indexCount(launch.guard.store), 0) << "the opening leaves them for later";

    controller->addMissingIndexes();
    EXPECT_EQ(indexCount(launch.guard.store), 3);
    EXPECT_EQ(controller->activeEvents(controller->container().mainContext()).size(), 300u);
}

// The opening reads the days and histories whole, not the images; building an index on them does.
TEST(DataControllerIndexTests, DamageTheIndexesMeetBecomesTheStartupErrorAndNoIndexIsWritten) {
    Launch launch;
    makeStoreWithoutIndexes(launch.guard.store);
    DamagedStore::garbleLastLeafPage(launch.guard.store, "EventAttachment");
    // Copied after the garbling, so the last comparison measures what the controller wrote and not
    // the damage done by the test.
    const std::string before = DamagedStore::bytesOf(launch.guard.store);
    {
        // The inner block destroys the controller before the bytes are compared, so a write made
        // while closing would show up too.
        const auto controller = launch.open();
        ASSERT_EQ(controller->startupError(), std::nullopt);

        controller->addMissingIndexes();
        ASSERT_TRUE(controller->startupError().has_value());
        EXPECT_NE(controller->startupError()->find("数据文件已损坏"), std::string::npos) << *controller->startupError();
        // Asking again after the failure must leave the file alone as well; the comparison below
        // covers both calls.
        controller->addMissingIndexes();
    }
    EXPECT_EQ(DamagedStore::bytesOf(launch.guard.store), before);
}

}  // namespace
}  // namespace kelvo
