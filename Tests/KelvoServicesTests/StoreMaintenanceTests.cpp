/*
 * Covers the upkeep done on stores from earlier schemas: moving the pin mark out to a file,
 * stamping time zones, filling in icon bytes and applying archived payloads. Legacy stores are
 * real SQLite files built from frozen schema scripts, and digests taken before and after show
 * whether a file was touched. The other tests work on an in-memory store: they insert rows, run
 * one StoreMaintenance function on the main context and read the rows back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Kelvo/Services/Store/StoreMaintenance.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoPlatform/ModelStore/Schemas/FrozenSchemaScripts.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

const UUID dayA = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const UUID dayB = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3302");
const UUID dayC = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3303");
// A fixed present, against which the target dates of the legacy days are set.
const Date now(800'000'000);

// Covers the bytes of the main file alone, so a change to even one of them shows up.
std::string fileDigest(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return sha256Hex(std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()));
}

// A legacy store of the version: A long past, B next month, C in a year; A and B carry the pin mark.
void buildLegacyStore(const std::filesystem::path& file, int version) {
    SqliteConnection connection(file, SqliteConnection::Mode::newFile);
    connection.execute(frozenSchemaScript(version));
    // A lies 400 days back, B 30 days ahead and C 365 days ahead. B is the only day both pinned
    // and still to come, which makes it the expected keeper.
    const std::vector<std::tuple<UUID, double, bool>> days{
        {dayA, now.timeIntervalSinceReferenceDate() - 400 * 86400.0, true},
        {dayB, now.timeIntervalSinceReferenceDate() + 30 * 86400.0, true},
        {dayC, now.timeIntervalSinceReferenceDate() + 365 * 86400.0, false},
    };
    for (const auto& [id, target, pinned] : days) {
        // Written as plain SQL, since the rows have to fit the old table. Sort order and creation
        // time are the same for all three days, so only target date and pin mark can decide
        // between them.
        SqliteStatement insert(connection.handle(),
                               "INSERT INTO Event (id, name, calendarKindRaw, targetDate, recurrenceRaw, reminderEnabled, "
                               "reminderHour, reminderMinute, reminderAdvanceDays, note, displayUnitRaw, displayStyleRaw, "
                               "pinned, sortOrder, createdAt) VALUES (?1, '日子', 'solar', ?2, 'none', 0, 9, 0, 0, '', "
                               "'day', 'text', ?3, 0, 0)");
        // SQLite has no boolean type, so the mark is bound as 0 or 1.
        insert.bind(1, id.uuidString()).bind(2, target).bind(3, std::int64_t{pinned});
        insert.run();
    }
}

struct LegacyPins : ::testing::Test {
    TemporaryFolder folder;
    FakePinStore pins;
    // Only a path at first: each test decides whether a store exists there and of which version.
    std::filesystem::path store = folder.file("default.store");

    LegacyPins() { pins.pinFile = folder.file("local-pin.json"); }
    void exportPins() { StoreMaintenance::exportLegacyPins(store, pins, now, TimeZone::utc()); }
};

TEST_F(LegacyPins, AVersion4StoreHandsItsKeeperToThePinFileAndStaysAsItWas) {
    buildLegacyStore(store, 4);
    const std::string before = fileDigest(store);
    exportPins();
    EXPECT_EQ(pins.pinnedID, dayB) << "the nearest day still to come keeps the pin";
    // The pin must reach the file itself and not just the store object's memory.
    std::ifstream pinFile(*pins.pinFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pinFile), {}), dayB.uuidString());
    EXPECT_EQ(fileDigest(store), before);
}

TEST_F(LegacyPins, OlderStoresAreMigratedOnlyInAPrivateCopy) {
    for (const int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        // A new pin store for each version, so a pin adopted in one round cannot make the next one
        // pass.
        FakePinStore fresh;
        // The builder opens its database as a new file, so the store of the previous round has to
        // go first.
        std::filesystem::remove(store);
        buildLegacyStore(store, version);
        const std::string before = fileDigest(store);
        StoreMaintenance::exportLegacyPins(store, fresh, now, TimeZone::utc());
        EXPECT_EQ(fresh.pinnedID, dayB);
        EXPECT_EQ(fileDigest(store), before);
        // The one entry is default.store. A leftover working copy or SQLite side file would raise
        // the count.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "nothing left beside it";
    }
}

TEST_F(LegacyPins, AnExistingPinFileKeepsTheStoreUnopened) {
    buildLegacyStore(store, 4);
    // The content does not matter here, only that the file exists: nothing is adopted even though
    // the store holds two pinned days.
    std::ofstream(*pins.pinFile) << "{}";
    exportPins();
    EXPECT_EQ(pins.adoptions, 0);
    EXPECT_EQ(pins.pinnedID, std::nullopt);
}

TEST_F(LegacyPins, CurrentStoresMissingFilesAndForeignFilesAdoptNothing) {
    exportPins();
    EXPECT_EQ(pins.adoptions, 0) << "no file";

    // The temporary container creates a version 8 store and is gone at the end of the statement,
    // so the file is closed before its digest is taken.
    ModelContainer(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(store));
    const std::string before = fileDigest(store);
    exportPins();
    EXPECT_EQ(pins.adoptions, 0) << "version 8";
    EXPECT_EQ(fileDigest(store), before);

    std::filesystem::remove(store);
    buildLegacyStore(store, 4);
    // The schema stays at version 4 and only the application ID changes, so the refusal rests on
    // that ID alone. The temporary connection closes before the export starts.
    SqliteConnection(store, SqliteConnection::Mode::existingFile).execute("PRAGMA application_id = 0");
    exportPins();
    EXPECT_EQ(pins.adoptions, 0) << "another application's file";
    EXPECT_FALSE(std::filesystem::exists(*pins.pinFile));
}

// Four days cover the rule: two without a zone, one of them in the trash, get the given zone; one
// with a zone keeps it; one without a zone but with a revision is left alone.
TEST(StoreMaintenanceTests, AnchoringStampsOnlyZoneLessDaysWithoutHistory) {
    const auto store = memoryStore();
    ModelContext& context = store->mainContext();
    Event trashed = day(dayB);
    trashed.setDeletedAt(Date(1000));
    const auto plain = insertDay(context, day(dayA));
    const auto inTrash = insertDay(context, trashed);
    const auto zoned = insertDay(context, day(dayC, "UTC"));
    const Event withHistory = day(UUID::random());
    const auto historied = insertDay(context, withHistory);
    insertRevision(context, revisionOf(payloadOf(withHistory), Date(10)));
    context.save();

    int saves = 0;
    // Registered after the set-up has been saved, so only saves made by the function itself are
    // counted.
    context.addChangeObserver([&](const SaveChanges&) { ++saves; });
    StoreMaintenance::anchorLegacyDates(context, *TimeZone::named("Asia/Shanghai"));
    EXPECT_EQ(plain->get(EventEntity::dateTimeZoneID), "Asia/Shanghai");
    EXPECT_EQ(inTrash->get(EventEntity::dateTimeZoneID), "Asia/Shanghai");
    EXPECT_EQ(zoned->get(EventEntity::dateTimeZoneID), "UTC");
    EXPECT_EQ(historied->get(EventEntity::dateTimeZoneID), std::nullopt) << "its history holds its zone";
    // Both stamped days go into a single save.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(context.hasChanges());

    // A second run finds no day left to stamp. It must not save again, or every launch would
    // report a change that is none.
    StoreMaintenance::anchorLegacyDates(context, *TimeZone::named("Asia/Shanghai"));
    EXPECT_EQ(saves, 1) << "a day whose history has no zone is left, and nothing is saved";
}

struct IconBackfill : ::testing::Test {
    TemporaryFolder folder;
    std::filesystem::path icons = folder.file("Icons");
    std::unique_ptr<ModelContainer> store = memoryStore();

    IconBackfill() { std::filesystem::create_directories(icons); }

    // Inserts a day that names an icon file but holds no bytes. The row is not saved here; that is
    // up to the test.
    std::shared_ptr<ModelObject> dayNaming(const std::string& iconFile) {
        Event event = day(UUID::random(), "UTC");
        event.setIconFile(iconFile);
        return insertDay(store->mainContext(), event);
    }
};

TEST_F(IconBackfill, FindsTheFileByTheLastComponentOfASafeName) {
    std::ofstream(icons / "AB.png") << "png-bytes";
    folder.write("outside.png", "outside");
    // Only "AB.png" counts, looked up directly in the icons folder; the directories "x/y" need not
    // exist.
    const auto nested = dayNaming("x/y/AB.png");
    const auto missing = dayNaming("gone.png");
    Event held = day(UUID::random(), "UTC");
    held.setIconFile("AB.png");
    // The file AB.png exists for this day too, so the test shows that bytes already present win
    // over the file.
    held.setIconImageData("own bytes");
    const auto holding = insertDay(store->mainContext(), held);
    store->mainContext().save();

    StoreMaintenance::backfillIconContent(store->mainContext(), icons);
    EXPECT_EQ(nested->get(EventEntity::iconImageData), Blob{"png-bytes"});
    EXPECT_EQ(missing->get(EventEntity::iconImageData), std::nullopt);
    EXPECT_EQ(holding->get(EventEntity::iconImageData), Blob{"own bytes"});
    EXPECT_FALSE(store->mainContext().hasChanges()) << "the fill is saved";
}

TEST_F(IconBackfill, ReadsOnlySafeNamesOfRegularFilesUpToTheAttachmentLimit) {
    // Opening a pipe without a writer blocks, so a reader that does not check the file type first
    // would hang here.
    ASSERT_EQ(::mkfifo((icons / "Fifo.png").c_str(), 0600), 0);
    // A link to a device that never ends: following it would give bytes without limit.
    std::filesystem::create_symlink("/dev/zero", icons / "Zero.png");
    // One byte over the limit is refused, while exactly 2'000'000 bytes are still read.
    folder.write("Icons/Over.png", patternBytes(2'000'001));
    folder.write("Icons/Limit.png", patternBytes(2'000'000));
    // This file does exist one level above the icons folder, so "../Dot.png" staying empty shows
    // that the lookup does not climb out of it.
    folder.write("Dot.png", "one level up");
    folder.write("Icons/notes.txt", "not an icon");
    struct Case {
        const char* iconFile;
        bool filled;
    };
    const std::vector<Case> cases{
        {"..", false},        {"", false},           {"a/..", false},       {"../Dot.png", false},
        {"Fifo.png", false},  {"Zero.png", false},   {"Over.png", false},   {"Limit.png", true},
        {"notes.txt", false},
    };
    std::vector<std::shared_ptr<ModelObject>> rows;
    // Rows are added in the order of the cases, so the same index finds both in the loop below.
    for (const Case& testCase : cases) rows.push_back(dayNaming(testCase.iconFile));
    StoreMaintenance::backfillIconContent(store->mainContext(), icons);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto bytes = rows[index]->get(EventEntity::iconImageData);
        EXPECT_EQ(bytes.has_value(), cases[index].filled) << '"' << cases[index].iconFile << '"';
    }
}

// The payload carries dayB, but the row must remain dayA, as its identity belongs to the store and
// not to the archive.
TEST(StoreMaintenanceTests, AnArchivedPayloadReplacesTheRowsContentButNotItsID) {
    const auto store = memoryStore();
    Event original = day(dayA, "UTC");
    original.setIconFile("old.png");
    original.setIconImageData("old");
    const auto row = insertDay(store->mainContext(), original);

    Event incoming = day(dayB, "Asia/Shanghai");
    incoming.setName("新名字");
    incoming.setNote("备注");
    incoming.setIconFile("../../etc/passwd");
    incoming.setDeletedAt(Date(5));
    EventSyncPayload byFile = payloadOf(incoming);
    // Without image bytes the icon content is cleared: the row held "old" before and holds nothing
    // afterwards.
    StoreMaintenance::applyArchivedPayload(byFile, std::nullopt, *row);
    EXPECT_EQ(row->get(EventEntity::id), dayA);
    EXPECT_EQ(row->get(EventEntity::name), "新名字");
    EXPECT_EQ(row->get(EventEntity::note), "备注");
    EXPECT_EQ(row->get(EventEntity::dateTimeZoneID), "Asia/Shanghai");
    EXPECT_EQ(row->get(EventEntity::deletedAt), Date(5));
    EXPECT_EQ(row->get(EventEntity::iconFile), "../../etc/passwd") << "kept as data";
    EXPECT_EQ(row->get(EventEntity::iconImageData), std::nullopt);

    EventSyncPayload byHash = byFile;
    // The hash is made from the same bytes that are passed below. With a hash present, the file
    // name is derived from it as hash plus ".png" and replaces the name the payload still carries.
    byHash.iconImageHash = EventSyncPayload::imageHash("image");
    StoreMaintenance::applyArchivedPayload(byHash, std::string("image"), *row);
    EXPECT_EQ(row->get(EventEntity::iconFile), *byHash.iconImageHash + ".png");
    EXPECT_EQ(row->get(EventEntity::iconImageData), Blob{"image"});
}

}  // namespace
}  // namespace kelvo
