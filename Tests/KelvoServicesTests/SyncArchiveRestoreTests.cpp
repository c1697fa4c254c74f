/*
 * Drives archives through stores in both directions: SyncArchive::build reads rows out of a
 * context together with the pin and preferences, and restore inserts them into another. Stores are
 * compared by building an archive from each and flattening its rows to text. Building saves the
 * context's pending changes, so a test that asks about unsaved rows has to do so before it builds.
 * Refusals are told apart by their validation message.
 */
#include <gtest/gtest.h>

#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "SyncArchiveTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

const UUID dayA = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const UUID dayB = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3302");

// Only validation errors are turned into text; another exception passes through and fails the
// test. The text (none) means the work finished without one.
std::string validationMessage(const std::function<void()>& work) {
    try {
        work();
    } catch (const EventValidationError& error) {
        return error.message();
    }
    return "(none)";
}

// Days by payload and image, revisions and attachments by every value, in store order.
StoreRows rowsOf(ModelContext& context) {
    StoreRows rows;
    ArchiveNeighbours neighbours;
    const SyncArchive archive = SyncArchive::build(context, neighbours.environment());
    for (const auto& row : archive.events) {
        // Images go in as hashes, so a mismatch prints short lines; a missing image is hashed as a
        // single dash.
        rows.events.push_back(EventSyncPayload::encode(row.payload) + "|" + sha256Hex(row.image.value_or("-")));
    }
    for (const auto& row : archive.revisions) {
        rows.revisions.push_back(row.id.uuidString() + row.eventID.uuidString() +
                                 (row.parent ? row.parent->uuidString() : "-") + row.device + "|" +
                                 std::to_string(row.date.timeIntervalSinceReferenceDate()) + "|" + row.raw + "|" +
                                 row.resolved);
    }
    for (const auto& row : archive.attachments) rows.attachments.push_back(row.hash + sha256Hex(row.content));
    return rows;
}

// Trashed, lunar and image days; revisions, one of them not a payload; attachments.
void fillStore(ModelContext& context) {
    Event trashed = day(dayA, "Asia/Shanghai");
    // The half second shows whether fractions of a date survive the trip.
    trashed.setDeletedAt(Date(900'000'000.5));
    insertDay(context, trashed);
    Event lunar = day(dayB);
    lunar.setCalendarKindRaw("lunar");
    lunar.setLunarMonth(8);
    lunar.setLunarDay(15);
    insertDay(context, lunar);
    Event withImage = day(UUID::random());
    withImage.setIconImageData(patternBytes(70'000));
    // As the editor names it; a restore names an image file by its hash.
    withImage.setIconFile(EventSyncPayload::imageHash(patternBytes(70'000)) + ".png");
    insertDay(context, withImage);
    // The same bytes as the day's image above, so the hash matches its file name. The next
    // attachment belongs to no day and has to be carried as well.
    insertAttachment(context, patternBytes(70'000));
    insertAttachment(context, "unused image");
    // Kept in a variable because its id is random and the next revision needs it as parent.
    const EventRevision first = revisionOf(payloadOf(lunar), Date(1.5));
    insertRevision(context, first);
    insertRevision(context, revisionOf(payloadOf(lunar), Date(2), first.revisionID()));
    insertRevision(context, unreadableRevision(dayA, Date(3)));
    context.save();
}

TEST(SyncArchiveRestore, AStoreComesBackRowForRowWithItsRawBytesThroughTheDocument) {
    auto original = memoryStore();
    fillStore(original->mainContext());
    ArchiveNeighbours neighbours;
    const SyncArchive archive = SyncArchive::build(original->mainContext(), neighbours.environment());
    ASSERT_EQ(archive.events.size(), 3u);
    // fillStore() inserts the unreadable revision third; its body is carried as bytes and never
    // has to parse.
    EXPECT_EQ(archive.revisions[2].raw, "{not json");

    auto restored = memoryStore();
    SyncArchive::decode(SyncArchive::encode(archive)).restore(restored->mainContext());

    // Must come before rowsOf(), which builds an archive and would save pending rows itself.
    EXPECT_FALSE(restored->mainContext().hasChanges()) << "saved";
    EXPECT_EQ(rowsOf(restored->mainContext()), rowsOf(original->mainContext()));
}

TEST(SyncArchiveRestore, BuildingSavesPendingChangesAndReadsTheNeighbours) {
    auto store = memoryStore();
    // Not saved here, so the check after building has something to show.
    insertDay(store->mainContext(), day(dayA));
    ArchiveNeighbours neighbours;
    neighbours.pins.pinnedID = dayA;
    neighbours.defaults.set("keepInMenuBarOnQuit", false);
    neighbours.defaults.set("menuBarOnly", true);
    const SyncArchive archive = SyncArchive::build(store->mainContext(), neighbours.environment());
    EXPECT_FALSE(store->mainContext().hasChanges());
    EXPECT_EQ(archive.events.size(), 1u);
    EXPECT_EQ(archive.pin, dayA);
    EXPECT_EQ(archive.preferences.at("keepInMenuBarOnQuit"), "0");
    EXPECT_EQ(archive.preferences.size(), 7u) << "menuBarOnly is not carried";

    neighbours.themeLibrary = []() -> std::string { throw EventValidationError("自定义主题库超过同步容量，请先导出备份并删除不用的主题"); };
    // The message of a failing neighbour has to reach the caller of build() unchanged.
    EXPECT_EQ(validationMessage([&] { SyncArchive::build(store->mainContext(), neighbours.environment()); }),
              "自定义主题库超过同步容量，请先导出备份并删除不用的主题");
}

TEST(SyncArchiveRestore, RefusesBeforeInsertingAndKeepsRowsAsTheyCome) {
    SyncArchive archive;
    archive.events.push_back({payloadOf(day(dayA)), std::nullopt});

    SyncArchive later = archive;
    // Decoding lets version 2 through, so restore() has to stop it, and before the first insert.
    later.version = 2;
    auto target = memoryStore();
    EXPECT_EQ(validationMessage([&] { later.restore(target->mainContext()); }), "完整归档版本不受支持");
    EXPECT_EQ(target->mainContext().fetchCount(EventEntity::all()), 0);

    // A trashed day is still a day row, so the target does not count as empty.
    Event trashed = day(dayB);
    trashed.setDeletedAt(Date(5));
    insertDay(target->mainContext(), trashed);
    target->mainContext().save();
    EXPECT_EQ(validationMessage([&] { archive.restore(target->mainContext()); }), "恢复目标必须是独立空库");

    SyncArchive badThemes = archive;
    badThemes.customThemes = "not a library";
    EXPECT_THROW(badThemes.restore(memoryStore()->mainContext()), std::exception);

    SyncArchive upperCase = archive;
    upperCase.attachments.push_back({EventSyncPayload::imageHash("png"), "png"});
    // The hash keeps its value but gets upper-case digits. It is refused because hashes are
    // matched as text, not as numbers.
    for (char& digit : upperCase.attachments[0].hash) digit = static_cast<char>(std::toupper(digit));
    auto refused = memoryStore();
    EXPECT_EQ(validationMessage([&] { upperCase.restore(refused->mainContext()); }), "完整归档附件校验失败");
    // A caller that catches the error must not save this context, or a partial restore would be
    // stored.
    EXPECT_TRUE(refused->mainContext().hasChanges()) << "rows before the failure stay pending, unsaved";

    // Only revisions in the target, a repeated day id, a revision of no day: all go in.
    auto withRevisions = memoryStore();
    insertRevision(withRevisions->mainContext(), unreadableRevision(dayB, Date(1)));
    withRevisions->mainContext().save();
    SyncArchive twice = archive;
    twice.events.push_back(archive.events[0]);
    // The length is passed because the bytes start with a zero, where a plain C string would end.
    twice.revisions.push_back({UUID::random(), dayB, std::nullopt, "", Date(4), std::string("\x00\xff", 2), "x"});
    twice.customThemes.reset();
    twice.restore(withRevisions->mainContext());
    EXPECT_EQ(withRevisions->mainContext().fetchCount(EventEntity::withID(dayA)), 2);
    const auto revisions = withRevisions->mainContext().fetch(EventRevisionEntity::all());
    ASSERT_EQ(revisions.size(), 2u);
    // Index 0 is the revision that was in the target before the restore.
    EXPECT_EQ(revisions[1]->get(EventRevisionEntity::payloadData).bytes, std::string("\x00\xff", 2));
    EXPECT_EQ(revisions[1]->get(EventRevisionEntity::resolvedRaw), "x");
}

}  // namespace
}  // namespace kelvo
