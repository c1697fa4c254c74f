/*
 * Fills a store file with enough text to make SQLite's page cache measurable, reads it all back,
 * and checks that releasing the cache lowers SQLite's memory use without losing rows. Writing
 * happens in a container that is closed before the measuring one opens.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// The padding in the names alone comes to 2000 × 200 = 400,000 bytes, well above the 256 × 1024 =
// 262,144 bytes the test expects back.
constexpr int dayCount = 2000;

// The container is local and closes on return, so its own cache does not count in the later
// measurement. One save at the end writes all the days.
void writeDays(const std::filesystem::path& file) {
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    for (int index = 0; index < dayCount; ++index) {
        Event event(Date(700'000'000.0 + index));
        event.setName("日子 " + std::to_string(index) + std::string(200, 'x'));
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(event, *row, ImageBytes::included);
        container.mainContext().insert(row);
    }
    container.mainContext().save();
}

TEST(ModelStoreCacheTests, ReleasingTheCachedPagesGivesThemBackAndLaterReadsStillFindEveryRow) {
    const testing::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "days.store";
    writeDays(file);
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    ASSERT_EQ(container.mainContext().fetch(EventEntity::all()).size(), dayCount);
    // The counter covers all of SQLite in the process, not one connection, so it is read straight
    // before and after the release with nothing in between.
    const sqlite3_int64 cached = sqlite3_memory_used();

    container.releaseCachedPages();

    EXPECT_LT(sqlite3_memory_used(), cached - 256 * 1024) << "the pages the read cached stayed";
    // The pages are gone from memory, so this read has to fetch them again.
    EXPECT_EQ(container.mainContext().fetch(EventEntity::all()).size(), dayCount);
}

}  // namespace
}  // namespace kelvo
