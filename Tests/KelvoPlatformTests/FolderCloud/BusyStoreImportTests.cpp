// Another program holding the store file (the sqlite3 shell in a transaction, a backup tool, a
// second process) never ends an import in an exception: the import waits for the store and goes in
// once it is free.

#include <gtest/gtest.h>

#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "MirroredComputer.hpp"

namespace kelvo {
namespace {

// Keeps the order of computer.ended, so the entries past an earlier count are the imports that
// ended since then.
std::vector<CloudExchangeEvent> imports(const testing::MirroredComputer& computer) {
    std::vector<CloudExchangeEvent> found;
    for (const CloudExchangeEvent& event : computer.ended) {
        if (event.type == CloudExchangeEvent::Type::importChanges) found.push_back(event);
    }
    return found;
}

struct StoreHolder {
    const char* name;
    const char* transaction;
};

TEST(BusyStoreImport, anImportWaitsForAnotherProgramsTransactionAndGoesInOnceTheStoreIsFree) {
    // In SQLite a plain BEGIN takes no lock until a statement touches the database, so the first
    // case needs its SELECT. BEGIN IMMEDIATE takes the write lock at once. Both stay open until
    // the ROLLBACK below.
    const std::vector<StoreHolder> holders{
        {"a reader", "BEGIN; SELECT count(*) FROM Event"},
        {"a writer", "BEGIN IMMEDIATE"},
    };
    for (const StoreHolder& holder : holders) {
        SCOPED_TRACE(holder.name);
        const testing::TemporaryFolder folder;
        ManualScheduler scheduler;
        testing::MirroredComputer writer(folder, "writer", scheduler);
        testing::MirroredComputer reader(folder, "reader", scheduler);
        scheduler.runDue();
        writer.addDays(3);
        writer.mirror->exportNow();
        // Imports may already have ended while the two computers started, so only those past this
        // count are judged.
        const std::size_t importsBefore = imports(reader).size();

        SqliteConnection other(reader.storeFile, SqliteConnection::Mode::existingFile);
        other.execute(holder.transaction);
        EXPECT_NO_THROW({
            reader.mirror->importNow();
            scheduler.runDue();
        });
        EXPECT_EQ(reader.dayCount(), 0u);
        EXPECT_TRUE(reader.mirror->isImporting()) << "the import waits rather than failing";
        EXPECT_EQ(imports(reader).size(), importsBefore);

        other.execute("ROLLBACK");
        // No second importNow is made: moving the manual clock on by one retry interval is enough
        // for the waiting import to go in.
        EXPECT_NO_THROW(scheduler.advance(StoreMirror::storeBusyRetry));
        EXPECT_EQ(reader.dayCount(), 3u);
        EXPECT_FALSE(reader.mirror->isImporting());
        const std::vector<CloudExchangeEvent> ended = imports(reader);
        // Without a new ended import the loop below would run over nothing and pass, so the test
        // stops here in that case.
        ASSERT_GT(ended.size(), importsBefore);
        for (std::size_t index = importsBefore; index < ended.size(); ++index) EXPECT_TRUE(ended[index].succeeded);
    }
}

}  // namespace
}  // namespace kelvo
