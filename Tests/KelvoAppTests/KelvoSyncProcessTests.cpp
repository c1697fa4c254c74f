/*
 * Runs two Kelvo processes with separate homes and one shared cloud folder, and checks that a day
 * in one store reaches the other's list. The first run creates the store, the test writes a row
 * into it while Kelvo is stopped, and then both run together until their traces report one listed
 * day.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "KelvoComputer.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

using Computer = testing::KelvoComputer;

TEST(KelvoSyncProcessTests, ADayInOneComputersStoreShowsUpInTheOthersRunningList) {
    testing::TemporaryFolder folder;
    const fs::path root = folder.file("cloud");
    Computer first(folder.file("first"), root);
    Computer second(folder.file("second"), root);

    // A first run makes the first computer's account copy; the day is then written into it while
    // Kelvo is closed, as a copy from before sync would hold it.
    first.start();
    ASSERT_TRUE(first.waitForTrace(QStringLiteral("listed 0"), 30000)) << first.trace().join('\n').toStdString();
    // Kelvo has to be gone before the test opens the same store file itself.
    ASSERT_TRUE(first.stop());
    const std::vector<fs::path> stores = first.stores();
    // With exactly one store found, front() below can only be the file that run made.
    ASSERT_EQ(stores.size(), 1u);
    ASSERT_TRUE(stores.front().string().find("/Accounts/") != std::string::npos) << "the account's own copy";
    {
        // The enclosing block destroys this container before Kelvo is started on the file again.
        ModelContainer store(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(stores.front()));
        Event day(Date(800'000'000));
        day.setName("从第一台电脑来的日子");
        day.setTargetDate(Date(820'000'000));
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(day, *row, ImageBytes::included);
        store.mainContext().insert(row);
        store.mainContext().save();
    }

    second.start();
    // The second computer is seen with an empty list first, so its later "listed 1" shows the day
    // arriving while it runs.
    ASSERT_TRUE(second.waitForTrace(QStringLiteral("listed 0"), 30000)) << second.trace().join('\n').toStdString();
    first.start();
    EXPECT_TRUE(first.waitForTrace(QStringLiteral("listed 1"), 30000)) << first.trace().join('\n').toStdString();
    EXPECT_TRUE(second.waitForTrace(QStringLiteral("listed 1"), 30000)) << second.trace().join('\n').toStdString();
    EXPECT_TRUE(first.stop());
    EXPECT_TRUE(second.stop());
}

}  // namespace
}  // namespace kelvo
