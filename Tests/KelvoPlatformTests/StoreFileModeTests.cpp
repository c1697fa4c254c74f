/*
 * Checks the permission bits of a store and of the SQLite files beside it. The first test creates
 * a store, then looks at it, at the journal of an open transaction and at a snapshot copy. The
 * second loosens the modes by hand and compares a version query, which must leave them alone, with
 * a reopening through ModelContainer, which must tighten them. The fixture's umask would let 0644
 * through, so a 0600 result can't come from the environment.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "FileMode.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/StoreFileSnapshot.hpp"
#include "ModelStoreTestSupport.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using namespace kelvo::testing;

// The usual desktop umask, which would leave new files readable by everyone.
class StoreFileModeTests : public ::testing::Test {
protected:
    // umask() sets the mask of the whole process and returns the old one, which the destructor
    // puts back so that later tests in the same run aren't affected.
    StoreFileModeTests() : previousMask_(::umask(022)) {}
    ~StoreFileModeTests() override { ::umask(previousMask_); }

    TemporaryFolder folder;

private:
    mode_t previousMask_;
};

TEST_F(StoreFileModeTests, ANewStoreAndTheJournalsItWritesAreTheOwnersOnly) {
    const fs::path store = folder.file("default.store");
    { ModelContainer created(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(store)); }
    EXPECT_EQ(fileMode(store), 0600u);

    SqliteConnection connection(store, SqliteConnection::Mode::existingFile);
    connection.begin();
    // The write makes SQLite keep a rollback journal beside the store, so the journal's mode is
    // read before commit() ends the transaction.
    connection.execute("CREATE TABLE scratch (x); INSERT INTO scratch VALUES (zeroblob(100000))");
    EXPECT_EQ(fileMode(store.string() + "-journal"), 0600u) << "a write transaction keeps its journal";
    connection.commit();

    StoreFileSnapshot::copy(store, folder.file("copy.store"));
    EXPECT_EQ(fileMode(folder.file("copy.store")), 0600u);
}

TEST_F(StoreFileModeTests, OpeningAStoreTakesOthersAccessAwayFromItAndItsJournalsButAReadLeavesThemAsFound) {
    const fs::path store = folder.file("default.store");
    { ModelContainer created(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(store)); }
    const auto loosen = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path file = store.string() + suffix;
            // A missing side file is created empty, so that each of the three names has a mode to
            // loosen.
            if (!fs::exists(file)) writeFile(file, "");
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
        }
    };
    loosen();
    EXPECT_EQ(StoreFileSnapshot::version(store), 8);
    EXPECT_EQ(fileMode(store), 0644u) << "a read-only look changes nothing";

    { ModelContainer reopened(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(store, true)); }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        EXPECT_EQ(fileMode(store.string() + suffix), 0600u);
    }
}

}  // namespace
}  // namespace kelvo
