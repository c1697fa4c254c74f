/*
 * Builds old stores on disk, moves them into an account folder with
 * SyncArchive::migrateClosedLegacyStore and checks both ends of the move. The writers fill the
 * legacy file and close it, move() runs the migration with the fixture's neighbours, and the tests
 * then look at the new store, the folder listing, the adopted pin and the digest of the legacy
 * file. Digests and contents have to be taken before move(), as they are what the later state is
 * compared with.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "FileMode.hpp"
#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoPlatform/ModelStore/Schemas/FrozenSchemaScripts.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "KelvoPlatform/ModelStore/StoreFileSnapshot.hpp"
#include "SyncArchiveTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using namespace kelvo::testing;

const UUID dayA = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const UUID dayB = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3302");

// Sorted because directory iteration has no set order and callers compare whole lists. A missing
// folder throws, so an empty result also proves that the folder exists.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A version 3 store of two days, both marked pinned; B is still to come, so it keeps the pin.
void writeVersion3Store(const fs::path& file) {
    SqliteConnection connection(file, SqliteConnection::Mode::newFile);
    connection.execute(frozenSchemaScript(3));
    // Apart from their ids the two rows differ only in target date, so nothing else, such as sort
    // order or creation time, can decide which pin is kept.
    for (const auto& [id, target] : {std::pair{dayA, 700'000'000.0}, std::pair{dayB, 900'000'000.0}}) {
        SqliteStatement insert(connection.handle(),
                               "INSERT INTO Event (id, name, calendarKindRaw, targetDate, recurrenceRaw, reminderEnabled, "
                               "reminderHour, reminderMinute, reminderAdvanceDays, note, displayUnitRaw, displayStyleRaw, "
                               "pinned, sortOrder, createdAt) VALUES (?1, '日子', 'solar', ?2, 'none', 0, 9, 0, 0, '', "
                               "'day', 'text', 1, 0, 0)");
        insert.bind(1, id.uuidString()).bind(2, target);
        insert.run();
    }
}

// The archive rows of a store as comparable text (raw revision bytes included).
std::vector<std::string> contentOf(const fs::path& file) {
    ModelContainer container(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(file, true));
    // Separate neighbours keep this reading from touching the fixture's own, whose pin adoptions a
    // test counts.
    ArchiveNeighbours neighbours;
    const SyncArchive archive = SyncArchive::build(container.mainContext(), neighbours.environment());
    std::vector<std::string> rows;
    for (const auto& row : archive.events) {
        // The image goes in as a hash to keep the text short; a row without an image counts the
        // same as one with an empty image.
        rows.push_back(EventSyncPayload::encode(row.payload) + sha256Hex(row.image.value_or("")));
    }
    for (const auto& row : archive.revisions) rows.push_back(row.id.uuidString() + row.raw + row.resolved);
    for (const auto& row : archive.attachments) rows.push_back(row.hash + sha256Hex(row.content));
    return rows;
}

// The fixture creates the legacy store's parent folder but not the account folder. Tests that do
// not make the account folder themselves rely on the move to create it, even when the move fails.
struct LegacyStoreMove : ::testing::Test {
    TemporaryFolder folder;
    fs::path legacy = folder.file("Kelvo/default.store");
    fs::path account = folder.file("Kelvo/Accounts/abc");
    fs::path to = account / "store-0" / "default.store";
    ArchiveNeighbours neighbours;

    LegacyStoreMove() { fs::create_directories(legacy.parent_path()); }

    // The environment is taken afresh at each call, so a test can replace a callback such as
    // themeLibrary first and have the move use it.
    void move() { SyncArchive::migrateClosedLegacyStore(legacy, to, neighbours.environment()); }

    // Days (one with an image), a history with undecodable bytes, and attachments.
    void writeVersion8Store(const std::string& attachmentHash = "") {
        // The container is local, so it is gone when this function returns and the move starts
        // from a store that nothing here still holds open.
        ModelContainer container(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(legacy));
        ModelContext& context = container.mainContext();
        Event withImage = day(dayA);
        withImage.setIconImageData(patternBytes(40'000));
        // As the editor names it; a restore names an image file by its hash.
        withImage.setIconFile(EventSyncPayload::imageHash(patternBytes(40'000)) + ".png");
        insertDay(context, withImage);
        Event trashed = day(dayB);
        trashed.setDeletedAt(Date(5));
        insertDay(context, trashed);
        const EventRevision first = revisionOf(payloadOf(withImage), Date(1));
        insertRevision(context, first);
        // The second revision names the first as its parent, so the move also has a link between
        // revisions to carry over.
        insertRevision(context, revisionOf(payloadOf(withImage), Date(2), first.revisionID()));
        insertRevision(context, unreadableRevision(dayB, Date(3)));
        insertAttachment(context, patternBytes(40'000));
        // An empty attachmentHash passes no hash at all; a given one is stored with the content
        // even if it does not belong to it.
        insertAttachment(context, "other", attachmentHash.empty() ? std::nullopt : std::optional(attachmentHash));
        context.save();
    }
};

TEST_F(LegacyStoreMove, AVersion3StoreMovesWithItsPinAndStaysByteForByte) {
    writeVersion3Store(legacy);
    const std::string before = fileDigest(legacy);
    move();

    EXPECT_EQ(neighbours.pins.pinnedID, dayB);
    EXPECT_EQ(fileDigest(legacy), before);
    EXPECT_EQ(StoreFileSnapshot::version(legacy), 3) << "still a readable store of its own version";
    EXPECT_EQ(namesIn(account), std::vector<std::string>{"store-0"}) << "no staging or legacy copy left";
    // Octal 0700 gives the owner full access to the store folder and group and others none.
    EXPECT_EQ(fileMode(account / "store-0"), 0700u);
    ModelContainer moved(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(to, true));
    EXPECT_EQ(moved.mainContext().fetchCount(EventEntity::all()), 2);
    // The version 3 store was written without revisions, and the move must not invent a history
    // for its days.
    EXPECT_EQ(moved.mainContext().fetchCount(EventRevisionEntity::all()), 0);
}

TEST_F(LegacyStoreMove, TheLegacyPinIsAdoptedEvenWhenTheMoveThenFails) {
    writeVersion3Store(legacy);
    // The move asks for the theme library partway through, so throwing here breaks it off after it
    // has begun. The pin must already be adopted by then and is not taken back.
    neighbours.themeLibrary = []() -> std::string { throw EventValidationError("自定义主题库超过同步容量，请先导出备份并删除不用的主题"); };
    EXPECT_THROW(move(), EventValidationError);
    EXPECT_EQ(neighbours.pins.pinnedID, dayB);
    EXPECT_TRUE(namesIn(account).empty());
}

TEST_F(LegacyStoreMove, AVersion8StoreMovesEveryRowWithItsRawBytes) {
    writeVersion8Store();
    const std::string before = fileDigest(legacy);
    const std::vector<std::string> content = contentOf(legacy);
    // Two days, three revisions and two attachments make 7 rows; a lower count would let the
    // comparison after the move pass with rows missing from both sides.
    ASSERT_EQ(content.size(), 7u);
    // Reading the content opens the legacy store too. Checking the digest here shows that this
    // reading changed nothing, so a later difference can only come from the move or the reading of
    // the new store.
    ASSERT_EQ(fileDigest(legacy), before);
    move();

    EXPECT_EQ(contentOf(to), content);
    EXPECT_EQ(fileDigest(legacy), before);
    EXPECT_EQ(neighbours.pins.adoptions, 0) << "a current store holds no pin marks";
}

// Three failures run in turn on one fixture: an occupied destination, a callback that throws and a
// missing source. Each needs the state the one before it left or cleaned up, so their order
// matters.
TEST_F(LegacyStoreMove, FailuresLeaveNothingAtTheStoreFolderAndTheLegacyFileAsItWas) {
    writeVersion8Store();
    const std::string before = fileDigest(legacy);

    fs::create_directories(to.parent_path());
    // The file makes the destination folder non-empty, and finding it again afterwards shows that
    // the move neither replaced nor emptied the folder.
    folder.write("Kelvo/Accounts/abc/store-0/mine", "kept");
    try {
        move();
        ADD_FAILURE() << "moved over an existing folder";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    EXPECT_EQ(namesIn(account), std::vector<std::string>{"store-0"});
    EXPECT_EQ(namesIn(account / "store-0"), std::vector<std::string>{"mine"});
    // Without this the next move could fail on the occupied folder instead of on the theme
    // library.
    fs::remove_all(account / "store-0");

    neighbours.themeLibrary = []() -> std::string { throw EventValidationError("自定义主题库超过同步容量，请先导出备份并删除不用的主题"); };
    EXPECT_THROW(move(), EventValidationError);
    EXPECT_TRUE(namesIn(account).empty());
    EXPECT_EQ(fileDigest(legacy), before);

    // Comes last because the digest checks above still need the legacy file.
    fs::remove(legacy);
    EXPECT_THROW(move(), std::exception) << "a missing store cannot be opened";
    EXPECT_TRUE(namesIn(account).empty());
}

TEST_F(LegacyStoreMove, AnAttachmentThatNoLongerMatchesItsHashStopsTheMove) {
    // The hash has 64 characters, as a SHA-256 in hex does, but it is not the hash of the stored
    // content. The row can therefore be written, and the mismatch shows up only when the move
    // checks the content.
    writeVersion8Store(std::string(64, 'a'));
    const std::string before = fileDigest(legacy);
    try {
        move();
        ADD_FAILURE() << "moved";
    } catch (const EventValidationError& error) {
        EXPECT_EQ(error.message(), "完整归档附件校验失败");
    }
    EXPECT_TRUE(namesIn(account).empty());
    EXPECT_EQ(fileDigest(legacy), before);
}

// A move's staging folder as a kill -9 leaves it: the legacy copy and a half-built store.
void leaveKilledMove(const fs::path& staging) {
    fs::create_directories(staging / "legacy");
    // 65,536 bytes. The stream is a temporary, so the file is written out and closed by the end of
    // the statement.
    std::ofstream(staging / "legacy" / "legacy.store") << std::string(1 << 16, 'x');
    std::ofstream(staging / "default.store") << "half";
}

// Only the first of the five entries is a real folder with a staging name that nobody holds
// locked, so it alone may go. The others each miss one condition: one is locked, one is a symbolic
// link, one is a plain file and one has no UUID in its name.
TEST_F(LegacyStoreMove, TheNextMoveClearsWhatAKilledMoveLeftAndNothingThatIsNotSuch) {
    writeVersion8Store();
    const std::string before = fileDigest(legacy);
    const std::string killed = ".migrating-3F2504E0-4F89-41D3-9A0C-0305E82C33A1";
    const std::string running = ".migrating-3F2504E0-4F89-41D3-9A0C-0305E82C33A2";
    const std::string linked = ".migrating-3F2504E0-4F89-41D3-9A0C-0305E82C33A3";
    const std::string plainFile = ".migrating-3F2504E0-4F89-41D3-9A0C-0305E82C33A4";
    const std::string otherName = ".migrating-notamove";
    leaveKilledMove(account / killed);
    leaveKilledMove(account / running);
    leaveKilledMove(account / otherName);
    leaveKilledMove(folder.file("elsewhere"));
    // The link's target is filled like a killed move, so a cleanup that followed the link would
    // delete files outside the account folder, which the check on elsewhere would catch.
    fs::create_directory_symlink(folder.file("elsewhere"), account / linked);
    std::ofstream(account / plainFile) << "not a folder";
    // Another process's move in progress holds its staging folder locked.
    const int held = ::open((account / running).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock belongs to the open file description, not to the process. The move opens the folder
    // for itself and so meets this lock as it would another process's, which lets one process play
    // both parts.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // The lock has to last through the whole move; closing the descriptor earlier would release it
    // and make the running folder look abandoned.
    move();
    ::close(held);

    // Listed in sorted order, with the dot names before store-0; only the killed folder is absent.
    EXPECT_EQ(namesIn(account), (std::vector<std::string>{running, linked, plainFile, otherName, "store-0"}));
    EXPECT_EQ(namesIn(account / running), (std::vector<std::string>{"default.store", "legacy"}));
    EXPECT_EQ(namesIn(folder.file("elsewhere")), (std::vector<std::string>{"default.store", "legacy"}));
    EXPECT_EQ(fileDigest(legacy), before);
    EXPECT_EQ(contentOf(to).size(), 7u);
}

TEST_F(LegacyStoreMove, AMoveStartedWhileAnotherRunsLeavesTheOthersStagingAlone) {
    writeVersion3Store(legacy);
    const fs::path second = account / "store-1" / "default.store";
    // Set before the inner move starts, because that move calls the same callback; otherwise each
    // move would start another without end.
    bool started = false;
    neighbours.themeLibrary = [&] {
        // Called by the first move midway, with its staging folder in place.
        if (!started) {
            started = true;
            // The inner move runs to its end inside the outer one, including its clearing of
            // leftovers. It has its own destination, store-1, so the two can only collide over
            // staging folders.
            SyncArchive::migrateClosedLegacyStore(legacy, second, neighbours.environment());
        }
        return CustomThemeLibrary().encoded();
    };
    move();
    // Had the inner move cleared the outer one's staging folder, the outer move could not have
    // finished store-0 with both days.
    EXPECT_EQ(namesIn(account), (std::vector<std::string>{"store-0", "store-1"}));
    ModelContainer moved(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(to, true));
    EXPECT_EQ(moved.mainContext().fetchCount(EventEntity::all()), 2);
}

}  // namespace
}  // namespace kelvo
