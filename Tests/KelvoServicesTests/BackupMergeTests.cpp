/*
 * Checks how a backup document is merged into a store that already holds live, trashed and purged
 * days. The tests build documents in memory, merge them through the test world and look at rows,
 * histories, pins, icon files, applied settings and the count of change announcements. The fixture
 * prepares one day in each state and keeps its id for later lookups. The derivation of new ids and
 * the choice of the pin are tested without it, the latter with a fresh world for each case.
 */
#include <gtest/gtest.h>

#include "BackupTestSupport.hpp"
#include "IconTestImages.hpp"

namespace kelvo::testing {
namespace {

// The initialisers below already save through the store. That works because the BackupWorld base
// is complete before the first member is set.
struct BackupMergeTests : ::testing::Test, BackupWorld {
    // Saved through the store owner; the purged one is gone with its history ending in a purge.
    UUID existing = savedDay("A")->get(EventEntity::id);
    UUID trashed = savedDay("T")->get(EventEntity::id);
    UUID purged = purge(savedDay("P"));
    UUID fresh = UUID::random();

    UUID purge(const std::shared_ptr<ModelObject>& row) {
        // Read before the trash is emptied, since the row is gone afterwards.
        const UUID eventID = row->get(EventEntity::id);
        controller->remove(row, *context, nullptr);
        controller->emptyTrash(*context);
        return eventID;
    }

    // The removal has to wait until here. `purge`, called by the initialiser of `purged`, empties
    // the whole trash, and T would be purged along with P if it were already in it.
    void SetUp() override { controller->remove(row(trashed), *context, nullptr); }

    BackupFile mixed() {
        return document({record(existing, "A 备份"), record(fresh, "B"), record(fresh, "B 又一次"),
                         record(trashed, "T 备份"), record(purged, "P 备份")});
    }
};

TEST_F(BackupMergeTests, NewAndPurgedDaysComeInOnceAndExistingOnesStayAsTheyAre) {
    const std::size_t before = dayCount();
    const int changesBefore = shell.dataChanges;

    const ImportSummary first = merge(mixed());
    // Of the five records, the first B and the purged P come in, which makes 2. The live A, the
    // second B and the trashed T are skipped, which makes 3.
    EXPECT_EQ(first, (ImportSummary{2, 3}));
    EXPECT_EQ(first.message(), "已导入 2 个日子，跳过 3 个重复记录。");
    EXPECT_EQ(dayCount(), before + 2);
    EXPECT_FALSE(context->hasChanges());
    // One announcement covers the whole merge, not one for each day.
    EXPECT_EQ(shell.dataChanges, changesBefore + 1);

    EXPECT_EQ(row(existing)->get(EventEntity::name), "A");
    EXPECT_EQ(row(trashed)->get(EventEntity::name), "T");
    EXPECT_TRUE(row(trashed)->get(EventEntity::deletedAt));
    // The first record under an id wins; the second B is skipped and adds no revision.
    EXPECT_EQ(row(fresh)->get(EventEntity::name), "B");
    EXPECT_EQ(history(fresh).size(), 1u);

    // The purged day keeps its history; its record is a new day under an id every computer derives alike.
    EXPECT_EQ(row(purged), nullptr);
    const UUID restored = BackupService::restoredID(purged, {purged});
    EXPECT_NE(restored, purged);
    ASSERT_NE(row(restored), nullptr);
    EXPECT_EQ(row(restored)->get(EventEntity::name), "P 备份");
    // Bringing the day back does not lift the purge: the old id stays marked and the new one is
    // not.
    EXPECT_EQ(controller->revisionStore().purgedEventIDs(*context), (std::unordered_set<UUID>{purged}));

    const ImportSummary again = merge(mixed());
    // P is skipped this time because its derived id is the same as before and now has a row. A
    // random id would bring in another copy with each import.
    EXPECT_EQ(again, (ImportSummary{0, 5}));
    EXPECT_EQ(dayCount(), before + 2);
}

TEST_F(BackupMergeTests, ADocumentOfExistingDaysStillSavesAndAnnounces) {
    const int changesBefore = shell.dataChanges;
    const ImportSummary summary = merge(document({record(existing, "A"), record(trashed, "T")}));
    EXPECT_EQ(summary, (ImportSummary{0, 2}));
    EXPECT_EQ(summary.message().rfind("已导入 0", 0), 0u);
    EXPECT_EQ(shell.dataChanges, changesBefore + 1);
}

TEST_F(BackupMergeTests, ADayKnownOnlyByItsHistoryContinuesThatHistory) {
    const UUID known = UUID::random();
    // A revision without a row, dated before the merge.
    const EventRevision earlier = revisionOf(payloadOf(day(known, "Asia/Shanghai")), Date(now - 10));
    insertRevision(*context, earlier);
    context->save();

    // No row has this id, so the record counts as new. Its revision then takes the earlier one as
    // parent instead of starting a second history.
    EXPECT_EQ(merge(document({record(known, "只有历史"), record(fresh, "B")})), (ImportSummary{2, 0}));
    EXPECT_EQ(history(known).size(), 2u);
    EXPECT_EQ(tip(known).parentRevisionID(), earlier.revisionID());
    EXPECT_EQ(history(fresh).size(), 1u);
}

TEST(BackupRestoredIDTests, DerivesAgainWhileTheIDIsPurgedToo) {
    const UUID purged = uuid("0C9B3C55-7E0B-4D07-9D7A-3C9E2F4B1A10");
    const UUID once = BackupService::restoredID(purged, {purged});
    // The first derived id is now purged as well, so the derivation has to go on to another one,
    // and to the same one when asked again.
    const UUID twice = BackupService::restoredID(purged, {purged, once});
    // The upper half of byte 6 holds a UUID's version. Version 5 is computed from a name by
    // hashing, with no random part.
    EXPECT_EQ(once.bytes()[6] >> 4, 5);
    EXPECT_NE(twice, once);
    EXPECT_NE(twice, purged);
    EXPECT_EQ(BackupService::restoredID(purged, {purged, once}), twice);
}

TEST_F(BackupMergeTests, ARefusedImageUndoesTheWholeMerge) {
    BackupEvent withIcon = record(UUID::random(), "有图标");
    withIcon.iconBase64 = base64Of(pngBytes(16, 16));
    BackupEvent broken = record(UUID::random(), "坏图标");
    // Valid Base64 of bytes that are no picture, so the refusal comes from the image check and not
    // from the decoding.
    broken.iconBase64 = base64Encode("这不是图片");
    const std::size_t before = dayCount();
    const int changesBefore = shell.dataChanges;

    // The record with a good icon stands first. The file count of zero below shows that icon files
    // are taken back too, not only rows.
    EXPECT_THROW(merge(document({withIcon, broken}), true), FileError);
    EXPECT_EQ(dayCount(), before);
    EXPECT_EQ(iconFileCount(), 0u);
    EXPECT_TRUE(pins.pins.empty());
    EXPECT_TRUE(appliedSettings.empty());
    EXPECT_EQ(shell.dataChanges, changesBefore);
}

TEST_F(BackupMergeTests, AnImportedIconIsSavedAsAFileAndKeptAsDecoded) {
    const QByteArray png = pngBytes(600, 300);
    BackupEvent withIcon = record(fresh, "有图标");
    withIcon.iconBase64 = base64Of(png);
    BackupEvent zoneless = record(UUID::random(), "无时区");
    // The record has no zone of its own, yet the imported row must have one.
    zoneless.dateTimeZoneID.reset();

    merge(document({withIcon, zoneless}));
    const auto imported = row(fresh);
    ASSERT_TRUE(imported->get(EventEntity::iconFile));
    // The row keeps the original bytes while the file holds a scaled picture: 600 x 300 becomes
    // 512 x 256, since 300 * 512 / 600 is 256.
    EXPECT_EQ(imported->get(EventEntity::iconImageData)->bytes, std::string(png.constData(), png.size()));
    const auto stored = icons.load(imported->get(EventEntity::iconFile));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), QSize(512, 256));
    EXPECT_EQ(row(zoneless.id)->get(EventEntity::dateTimeZoneID), "Asia/Shanghai");
}

TEST_F(BackupMergeTests, TheWriteGuardAndTheVersionRefuseBeforeAnythingChanges) {
    const std::size_t before = dayCount();
    guard.writeRefusal = "正在核对 iCloud 账号，暂时无法保存。请稍后重试。";
    try {
        merge(document({record(fresh, "B", true)}));
        FAIL() << "the write guard let the merge through";
    } catch (const EventValidationError& error) {
        EXPECT_EQ(error.message(), *guard.writeRefusal);
    }
    // The guard has to be lifted first, or its refusal would hide the one for the version.
    guard.writeRefusal.reset();
    for (const std::int64_t version : {0, 3}) {
        BackupFile file = document({record(fresh, "B", true)});
        file.version = version;
        try {
            merge(file);
            FAIL() << "version " << version << " was merged";
        } catch (const EventValidationError& error) {
            EXPECT_EQ(error.message(), "备份版本不受支持");
        }
    }
    EXPECT_EQ(dayCount(), before);
    // The refused records asked for a pin, so the empty list shows that the refusal came before
    // any pin was set.
    EXPECT_TRUE(pins.pins.empty());
}

TEST(BackupPinTests, ThePinFollowsTheBackupOnlyWithoutALocalPin) {
    struct Case {
        const char* name;
        bool localPin;
        std::vector<std::pair<const char*, bool>> records;  // which day, pinned
        std::vector<const char*> pinnable;                  // the days that may end up pinned
    };
    // `pinnable` lists the permitted outcomes. With two pinned new days either may win, but only
    // one is pinned. A day that already exists can still receive the pin although its record is
    // skipped, while a trashed day cannot.
    const std::vector<Case> cases{
        {"a local pin wins", true, {{"new", true}, {"existing", true}}, {}},
        {"one of two pinned new days", false, {{"new", true}, {"other", true}}, {"new", "other"}},
        {"the pinned record's day exists", false, {{"existing", true}, {"new", false}}, {"existing"}},
        {"a trashed day is no candidate", false, {{"trashed", true}}, {}},
    };
    for (const Case& test : cases) {
        BackupWorld world;
        const UUID existingID = world.savedDay("A")->get(EventEntity::id);
        const auto trashedRow = world.savedDay("T");
        world.controller->remove(trashedRow, *world.context, nullptr);
        const std::map<std::string, UUID> ids{{"new", UUID::random()},
                                              {"other", UUID::random()},
                                              {"existing", existingID},
                                              {"trashed", trashedRow->get(EventEntity::id)}};
        // A random id that no record carries, so a pin taken from the backup could not be mistaken
        // for it.
        const UUID local = UUID::random();
        if (test.localPin) world.pins.pinnedID = local;
        std::vector<BackupEvent> records;
        for (const auto& [which, pinned] : test.records) records.push_back(record(ids.at(which), which, pinned));

        world.merge(document(records));
        if (test.localPin) {
            EXPECT_EQ(world.pins.pinnedID, local) << test.name;
            // Not even a repeated pin of the same day may be made.
            EXPECT_TRUE(world.pins.pins.empty()) << test.name;
            continue;
        }
        // An ASSERT, because `front` below needs an entry.
        ASSERT_EQ(world.pins.pins.size(), test.pinnable.empty() ? 0u : 1u) << test.name;
        if (test.pinnable.empty()) continue;
        const std::optional<UUID> pinned = world.pins.pins.front().first;
        const bool notify = world.pins.pins.front().second;
        EXPECT_TRUE(notify) << test.name;
        EXPECT_TRUE(std::any_of(test.pinnable.begin(), test.pinnable.end(),
                                [&](const char* which) { return pinned == ids.at(which); }))
            << test.name;
    }
}

TEST_F(BackupMergeTests, SettingsReachTheTargetOnlyWhenRestored) {
    BackupFile file = document({record(fresh, "B")});
    file.settings = std::map<std::string, std::string>{{"sortMode", "manual"}};
    merge(file, false);
    EXPECT_TRUE(appliedSettings.empty());
    // A new id makes this merge import a day as the first one did, so the flag is what differs.
    BackupFile next = document({record(UUID::random(), "C")});
    next.settings = file.settings;
    merge(next, true);
    // One entry, equal to the file's settings: they are passed on once, unchanged, and the first
    // merge added nothing.
    EXPECT_EQ(appliedSettings, (std::vector<std::map<std::string, std::string>>{*file.settings}));
}

}  // namespace
}  // namespace kelvo::testing
