// Kelvo started on a store whose pages were damaged while it was closed shows the page to recover
// from a backup instead of ending, at this start and every later one, and leaves the damaged file as
// it found it.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "DamagedStore.hpp"
#include "KelvoComputer.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using testing::DamagedStore;

// Enough days that the list's table spans several pages.
void addManyDays(const std::filesystem::path& file) {
    ModelContainer store(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    for (int index = 0; index < 300; ++index) {
        Event day(Date(800'000'000));
        day.setName("日子 " + std::to_string(index));
        day.setTargetDate(Date(820'000'000 + index * 86'400.0));
        day.setDateTimeZoneID("Asia/Shanghai");
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(day, *row, ImageBytes::included);
        store.mainContext().insert(row);
    }
    store.mainContext().save();
}

TEST(DamagedStoreProcessTests, AStoreDamagedWhereTheListReadsOpensTheRecoveryPageAndStaysAsItWas) {
    const testing::TemporaryFolder folder;
    testing::KelvoComputer computer(folder.file("home"), folder.file("cloud"));
    computer.start();
    ASSERT_TRUE(computer.waitForTrace(QStringLiteral("listed 0"), 30000)) << computer.trace().join('\n').toStdString();
    ASSERT_TRUE(computer.stop());
    const std::vector<std::filesystem::path> stores = computer.stores();
    ASSERT_EQ(stores.size(), 1u);
    addManyDays(stores.front());
    // The opening still succeeds; the first read of the days fails.
    DamagedStore::overstateLastColumnOfLastRow(stores.front(), "Event");
    const std::string damaged = DamagedStore::bytesOf(stores.front());

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        computer.start();
        EXPECT_TRUE(computer.waitForTrace(QStringLiteral("recovery-page"), 30000))
            << computer.trace().join('\n').toStdString();
        EXPECT_TRUE(computer.waitForTrace(QStringLiteral("first-frame"), 30000));
        EXPECT_TRUE(computer.running());
        EXPECT_TRUE(computer.stop()) << "the run ends as usual";
        EXPECT_EQ(DamagedStore::bytesOf(stores.front()), damaged);
    }
}

}  // namespace
}  // namespace kelvo
