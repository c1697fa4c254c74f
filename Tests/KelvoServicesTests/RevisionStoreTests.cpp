/*
 * Checks how a RevisionStore keeps and finds images, judges whether a day's history can be read,
 * and lists purged days. The fixture gives each test an empty store in memory and a temporary
 * folder for icon files; the tests insert day, revision and attachment rows and then ask the store
 * about them. Refusals arrive as EventValidationError, which refusal() turns into text for
 * comparison. The last test uses older schemas in place of the fixture.
 */
#include <gtest/gtest.h>

#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// The tests compare these messages in full, so rewording one in the store means changing it here
// too. notDownloadedForEdit comes from requireSupportedHistory and notDownloaded from
// attachmentData; legacyImageMissing is for a payload with a file name but no image hash.
const std::string unreadableHistory = "此日子有无法读取的修订，已保护为只读。请更新Kelvo或从完整归档恢复。";
const std::string tooLarge = "图片超过同步大小限制";
const std::string notDownloadedForEdit = "这个版本的图片尚未下载完成，请稍后再编辑；原版本已保留。";
const std::string notDownloaded = "这个版本的图片尚未下载完成，请稍后重试；候选版本会继续保留。";
const std::string legacyImageMissing = "此旧版本的图片不在本机，暂时无法采用。请等待同步或从备份恢复。";

// Runs the call, drops its result and returns the message of its refusal. No refusal gives an
// empty string, so a comparison with an expected message then fails too. Exceptions of other types
// pass through and fail the test.
template <typename Call>
std::string refusal(Call call) {
    try {
        call();
    } catch (const EventValidationError& error) {
        return error.message();
    }
    return "";
}

struct RevisionStoreTests : ::testing::Test {
    TemporaryFolder folder;
    RevisionStore revisions{folder.path()};
    std::unique_ptr<ModelContainer> store = memoryStore();
    // Refers into `store`, so it must be declared after it: members are initialized in the order
    // of their declaration.
    ModelContext& context = store->mainContext();

    std::int64_t attachmentCount() { return context.fetchCount(EventAttachmentEntity::all()); }

    // Stores the hash as given without checking it against the content, which lets a test build a
    // row whose bytes do not match.
    void insertAttachment(const std::string& hash, const std::string& content) {
        auto row = ModelObject::make(EventAttachmentEntity::description());
        row->set(EventAttachmentEntity::contentHash, hash);
        row->set(EventAttachmentEntity::content, Blob{content});
        context.insert(row);
    }
};

TEST_F(RevisionStoreTests, KeepsImagesUpToTheLimitAsOneAttachmentEach) {
    Event withLimit = day(UUID::random());
    withLimit.setIconImageData(patternBytes(2'000'000));
    revisions.preserveAttachment(*insertDay(context, withLimit), context);
    EXPECT_EQ(attachmentCount(), 1);

    Event overLimit = day(UUID::random());
    // One byte over: 2'000'000 bytes are still kept, 2'000'001 are refused and add no row.
    overLimit.setIconImageData(patternBytes(2'000'001));
    EXPECT_EQ(refusal([&] { revisions.preserveAttachment(*insertDay(context, overLimit), context); }), tooLarge);
    EXPECT_EQ(attachmentCount(), 1);

    Event sameImage = day(UUID::random());
    sameImage.setIconImageData(patternBytes(2'000'000));
    const auto first = insertDay(context, sameImage);
    revisions.preserveAttachment(*first, context);
    // Repeated on the same row to show that preserving an image again adds nothing.
    revisions.preserveAttachment(*first, context);
    EXPECT_EQ(attachmentCount(), 1) << "one image, one attachment, also for a second day";

    Event other = day(UUID::random());
    other.setIconImageData("other");
    // The forged row makes the count 2. Since its bytes do not match the hash, the real image is
    // still added, which makes 3.
    insertAttachment(EventSyncPayload::imageHash("other"), "forged");
    revisions.preserveAttachment(*insertDay(context, other), context);
    EXPECT_EQ(attachmentCount(), 3) << "a row whose bytes differ from its hash does not count";
}

TEST_F(RevisionStoreTests, FindsAVersionsImageWhereverThisComputerHoldsIt) {
    Event withImage = day(UUID::random());
    withImage.setIconFile("x/y/Icon.png");
    withImage.setIconImageData("image");
    const EventSyncPayload payload = payloadOf(withImage);
    ASSERT_TRUE(payload.iconImageHash);

    // The last argument decides what a missing image means: true refuses with a message, false
    // answers nullopt.
    EXPECT_EQ(refusal([&] { revisions.attachmentData(payload, context, true); }), notDownloaded);
    EXPECT_EQ(revisions.attachmentData(payload, context, false), std::nullopt);

    folder.write("Icon.png", "another image");
    EXPECT_EQ(revisions.attachmentData(payload, context, false), std::nullopt) << "a file of other bytes";
    folder.write("Icon.png", "image");
    EXPECT_EQ(revisions.attachmentData(payload, context, true), "image") << "the file by its last component";
    // Each source is taken away before the next is tried, so a find can come only from the one
    // under test.
    std::filesystem::remove(folder.file("Icon.png"));

    const auto row = insertDay(context, withImage);
    EXPECT_EQ(revisions.attachmentData(payload, context, true), "image") << "the day row";
    // Clears the image but keeps the row, leaving the attachments as the only place to look.
    row->set(EventEntity::iconImageData, std::optional<Blob>());

    const std::string large = patternBytes(2'000'001);
    EventSyncPayload largePayload = payload;
    // The hash fits the large bytes, so size is the only reason left for not returning them.
    largePayload.iconImageHash = EventSyncPayload::imageHash(large);
    insertAttachment(*largePayload.iconImageHash, large);
    EXPECT_EQ(revisions.attachmentData(largePayload, context, false), std::nullopt) << "an attachment over the limit";

    insertAttachment(*payload.iconImageHash, "image");
    EXPECT_EQ(revisions.attachmentData(payload, context, true), "image") << "the attachment";
    // The matching attachment is still there and the image is asked for as required, yet a
    // tombstone gives nullopt and no refusal.
    EventSyncPayload tombstone = payload;
    tombstone.purged = true;
    EXPECT_EQ(revisions.attachmentData(tombstone, context, true), std::nullopt) << "a tombstone has no image";
}

TEST_F(RevisionStoreTests, AnOlderVersionFindsItsImageOnlyByFileName) {
    EventSyncPayload payload = payloadOf(day(UUID::random()));
    EXPECT_EQ(revisions.attachmentData(payload, context, true), std::nullopt) << "no image at all";
    payload.iconFile = "old/Old.png";
    EXPECT_EQ(refusal([&] { revisions.attachmentData(payload, context, true); }), legacyImageMissing);
    // This payload has no hash to check against, so whatever bytes the file holds are accepted.
    folder.write("Old.png", "any bytes");
    EXPECT_EQ(revisions.attachmentData(payload, context, true), "any bytes");
    // The last component of this path is itself "..", which names a folder and not an image file.
    payload.iconFile = "..";
    EXPECT_EQ(revisions.attachmentData(payload, context, false), std::nullopt);
}

TEST_F(RevisionStoreTests, ADayWhoseCurrentImageHasNotArrivedCannotBeEdited) {
    Event withImage = day(UUID::random());
    withImage.setIconImageData("image");
    insertRevision(context, revisionOf(payloadOf(withImage), Date(10)));
    Event row = withImage;
    // The current version names an image by hash while the row has none, the state of a day whose
    // image is still on its way.
    row.setIconImageData(std::nullopt);
    const auto stored = insertDay(context, row);
    EXPECT_EQ(refusal([&] { revisions.requireSupportedHistory(withImage.id(), context); }), notDownloadedForEdit);
    // Bytes that do not match the version's hash are enough to allow the edit; only a row without
    // an image is held back.
    stored->set(EventEntity::iconImageData, std::optional<Blob>(Blob{"other bytes"}));
    EXPECT_NO_THROW(revisions.requireSupportedHistory(withImage.id(), context));

    // A day without revisions has an empty history, which is not the same as an unreadable one,
    // and it can be edited.
    const Event noHistory = day(UUID::random());
    insertDay(context, noHistory);
    EXPECT_TRUE(revisions.readableHistory(noHistory.id(), context).empty());
    EXPECT_NO_THROW(revisions.requireSupportedHistory(noHistory.id(), context));
}

TEST_F(RevisionStoreTests, AHistoryIsUnreadableWithABadRevisionOrWithoutACurrentVersion) {
    const UUID undecodable = uuid("A1000000-0000-4000-8000-000000000001");
    // Three bad revisions of one day must give a single entry in the issues below.
    for (int index = 0; index < 3; ++index) insertRevision(context, unreadableRevision(undecodable, Date(index)));

    const UUID selfSettled = uuid("0F000000-0000-4000-8000-000000000001");
    EventRevision settlesItself = revisionOf(payloadOf(day(selfSettled)), Date(5));
    // The revision lists its own id as resolved. Being the only one, it leaves the day without a
    // current version although its payload can be read.
    settlesItself.setResolvedRaw(settlesItself.revisionID().uuidString());
    insertRevision(context, settlesItself);

    const UUID healthy = uuid("05000000-0000-4000-8000-000000000001");
    insertRevision(context, revisionOf(payloadOf(day(healthy)), Date(5)));

    EXPECT_EQ(refusal([&] { revisions.readableHistory(undecodable, context); }), unreadableHistory);
    EXPECT_EQ(refusal([&] { revisions.requireSupportedHistory(undecodable, context); }), unreadableHistory)
        << "also without a day row";
    EXPECT_EQ(refusal([&] { revisions.readableHistory(selfSettled, context); }), unreadableHistory);
    EXPECT_EQ(revisions.readableHistory(healthy, context).size(), 1u);
    // Expected in id order, 0F before A1, although the rows were inserted the other way round; the
    // healthy day 05 is absent.
    EXPECT_EQ(revisions.revisionIssues(context), (std::vector<UUID>{selfSettled, undecodable}));
}

TEST_F(RevisionStoreTests, ARevisionOfAnotherDayIsAnIssueOfTheDayItIsFiledUnder) {
    const UUID filedUnder = UUID::random();
    EventRevision misfiled = revisionOf(payloadOf(day(UUID::random())), Date(1));
    // Only the revision's event id changes; the payload still carries the id of the other day, and
    // the mismatch makes the history unreadable.
    misfiled.setEventID(filedUnder);
    insertRevision(context, misfiled);
    EXPECT_FALSE(refusal([&] { revisions.readableHistory(filedUnder, context); }).empty());
    EXPECT_EQ(revisions.revisionIssues(context), std::vector<UUID>{filedUnder});
}

TEST_F(RevisionStoreTests, PurgedDaysAreThoseWithATombstoneAmongTheirCurrentVersions) {
    const Event conflicted = day(UUID::random());
    insertRevision(context, revisionOf(payloadOf(conflicted), Date(1)));
    // Neither revision has a parent, so both are current and in conflict; one tombstone among them
    // is enough for the day to count as purged.
    insertRevision(context, revisionOf(payloadOf(conflicted).redacted(Date(2)), Date(2)));
    const Event undecodableTip = day(UUID::random());
    // A current version that cannot be decoded does not count as a tombstone, so this day is not
    // listed.
    insertRevision(context, unreadableRevision(undecodableTip.id(), Date(1)));
    const Event alive = day(UUID::random());
    const EventRevision first = revisionOf(payloadOf(alive).redacted(Date(1)), Date(1));
    insertRevision(context, first);
    // Names the tombstone as its parent and so replaces it as the current version; the day is
    // alive again.
    insertRevision(context, revisionOf(payloadOf(alive), Date(2), first.revisionID()));

    EXPECT_EQ(revisions.purgedEventIDs(context), std::unordered_set<UUID>{conflicted.id()});
}

TEST(RevisionStoreWithoutHistoryTests, AStoreWithoutRevisionsOrAttachmentsAnswersEmpty) {
    const auto legacy = memoryStore(KelvoSchemaV4());
    ModelContext& context = legacy->mainContext();
    const RevisionStore revisions{std::filesystem::temp_directory_path()};
    EXPECT_TRUE(revisions.readableHistory(UUID::random(), context).empty());
    EXPECT_NO_THROW(revisions.requireSupportedHistory(UUID::random(), context));
    EXPECT_TRUE(revisions.revisionIssues(context).empty());
    EXPECT_TRUE(revisions.purgedEventIDs(context).empty());

    const auto v7 = memoryStore(KelvoSchemaV7());
    Event overLimit = day(UUID::random());
    overLimit.setIconImageData(patternBytes(2'000'001));
    // With this schema the size limit is not applied: an image of 2'000'001 bytes, refused in the
    // fixture's store, passes here and is read back below from the day row.
    EXPECT_NO_THROW(revisions.preserveAttachment(*insertDay(v7->mainContext(), overLimit), v7->mainContext()));
    EXPECT_EQ(revisions.attachmentData(payloadOf(overLimit), v7->mainContext(), false), overLimit.iconImageData())
        << "straight to the day rows";
}

}  // namespace
}  // namespace kelvo
