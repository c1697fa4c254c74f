/*
 * Checks what saving a day does to the things it touches: the row, its chain of revisions, the
 * pin, the icon folder and the change signal. A typical test takes a draft from a saved row, edits
 * it, passes it with the row, the context and an optional new image to the controller's save, and
 * reads the results back through the fixture. Tests that loop over cases build a new WriteWorld
 * for each round, so counts from one round cannot leak into the next. A refusal arrives as an
 * EventValidationError whose message is compared in full, a failing store write as a
 * std::runtime_error.
 */
#include <gtest/gtest.h>

#include <functional>

#include "IconTestImages.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "WriteTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

using DataControllerSaveTests = WriteFixture;

// These texts are compared in full, so new wording in the controller has to be repeated here. This
// one asks the user to choose between concurrent versions first.
const std::string severalVersions = "请先选择并发版本，再继续编辑这个日子。";
const std::string purgedDay = "这个日子已彻底删除，请从备份显式导入。";
const std::string staleDraft = "这个日子已在其他窗口或设备上更新。草稿仍保留，请核对最新版本后重新编辑。";
// The test sets this text on the guard itself, so finding it in the error shows that the
// controller passes the guard's reason on unchanged.
const std::string blocked = "账号状态已变化，当前副本已保护为只读。请完全退出后重新打开Kelvo。";

TEST_F(DataControllerSaveTests, EachSaveRecordsOneRevisionFollowingTheLast) {
    const auto row = savedDay("生日");
    const UUID eventID = row->get(EventEntity::id);
    ASSERT_EQ(history(eventID).size(), 1u);
    // Copied rather than referenced, since the comparisons with the second revision come after the
    // history has been read again.
    const EventRevision first = history(eventID).front();
    EXPECT_EQ(first.parentRevisionID(), std::nullopt);
    EXPECT_EQ(first.payload()->name, "生日");

    EventDraft draft = draftOf(row);
    draft.setName("妈妈生日");
    controller->save(draft, row, *context, std::nullopt);

    const auto revisions = history(eventID);
    ASSERT_EQ(revisions.size(), 2u);
    const EventRevision second = tip(eventID);
    EXPECT_EQ(second.parentRevisionID(), first.revisionID());
    EXPECT_EQ(second.deviceID(), first.deviceID());
    EXPECT_NE(second.revisionID(), first.revisionID());
    EXPECT_EQ(second.payload()->name, "妈妈生日");
    EXPECT_EQ(row->get(EventEntity::name), "妈妈生日");
    EXPECT_FALSE(context->hasChanges());
    // One signal comes from creating the day in savedDay and one from the edit.
    EXPECT_EQ(shell.dataChanges, 2);
}

// Each refusal leaves the row, the history and the pin as they were and raises no signal.
TEST_F(DataControllerSaveTests, RefusedSavesChangeNothing) {
    // An empty message stands for a text that the draft's own validation supplies; otherwise
    // message is the full expected error.
    struct Case {
        const char* label;
        std::function<void(WriteWorld&, const std::shared_ptr<ModelObject>&, EventDraft&)> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"invalid buffer", [](auto&, auto&, EventDraft& draft) { draft.setName("   "); }, ""},
        {"writes blocked", [](WriteWorld& f, auto&, auto&) { f.guard.writeRefusal = blocked; }, blocked},
        {"two current versions", [](WriteWorld& f, auto& row, auto&) { f.concurrentVersion(row, "另一台", now + 5); },
         severalVersions},
        {"purged elsewhere", [](WriteWorld& f, auto& row, auto&) { f.purgedElsewhere(row); }, purgedDay},
        {"stale buffer",
         [](WriteWorld& f, auto& row, auto&) {
             // A second draft of the same row is saved first, so the row has moved past the
             // version that the outer draft was taken from.
             EventDraft other = f.draftOf(row);
             other.setName("另一个窗口");
             f.controller->save(other, row, *f.context, std::nullopt);
         },
         staleDraft},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        WriteWorld f;
        const auto row = f.savedDay("生日");
        EventDraft draft = f.draftOf(row);
        draft.setName("改过的");
        draft.setPinned(true);
        // The order matters twice: the draft exists before this step, so a version added here
        // makes it stale, and the counts are taken afterwards, so that version belongs to the
        // baseline and is not blamed on the refused save.
        test.arrange(f, row, draft);
        const std::string name = row->get(EventEntity::name);
        const std::size_t revisions = f.history(row->get(EventEntity::id)).size();
        const int signalsBefore = f.shell.dataChanges;
        // Only the blank-name case gets to the dereference, which relies on validation finding a
        // name of three spaces invalid. The other cases use their own text and skip the call.
        const std::string expected =
            test.message.empty() ? *draft.validationMessage(Date(now), WriteWorld::zone()) : test.message;

        try {
            // The image is passed so that the file count below can show whether a refused save
            // leaves a PNG in the folder.
            f.controller->save(draft, row, *f.context, filledImage(8, 8));
            // ADD_FAILURE lets the remaining checks and cases run, where FAIL would return from
            // the test.
            ADD_FAILURE() << "saved";
        } catch (const EventValidationError& error) {
            EXPECT_EQ(error.message(), expected);
        }
        EXPECT_EQ(row->get(EventEntity::name), name);
        EXPECT_EQ(f.history(row->get(EventEntity::id)).size(), revisions);
        EXPECT_FALSE(f.context->hasChanges());
        // The draft asked to be pinned, so a pin here would mean it was set before the refusal.
        EXPECT_EQ(f.pins.pinnedID, std::nullopt);
        EXPECT_EQ(f.shell.dataChanges, signalsBefore);
        EXPECT_EQ(f.iconFileCount(), 0u) << "no PNG is left behind";
        EXPECT_EQ(draft.name(), test.message.empty() ? "   " : "改过的") << "the caller's buffer stays";
    }
}

// An editor opened before its day went away must not bring the day back or add another.
TEST_F(DataControllerSaveTests, ARowThatLeftTheStoreOrLiesInTheTrashIsRefusedAsStale) {
    // rowsAfter counts the rows left in the store: a trashed day keeps its row and only gains a
    // deletion time, a deleted one has none.
    struct Case {
        const char* label;
        std::function<void(WriteWorld&, const std::shared_ptr<ModelObject>&)> goAway;
        std::int64_t rowsAfter;
    };
    const std::vector<Case> cases = {
        {"trashed", [](WriteWorld& f, auto& row) { f.controller->remove(row, *f.context, nullptr); }, 1},
        {"deleted from the store",
         [](WriteWorld& f, auto& row) {
             f.context->deleteObject(row);
             f.context->save();
         },
         0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        WriteWorld f;
        const auto row = f.savedDay("生日");
        EventDraft draft = f.draftOf(row);
        draft.setName("改过的");
        // The draft has to be taken before this call, as an open editor would hold it while the
        // day disappears.
        test.goAway(f, row);
        // The row object still gives its id after its deletion from the store, which the history
        // lookups here and below rely on.
        const std::size_t revisions = f.history(row->get(EventEntity::id)).size();
        const int signalsBefore = f.shell.dataChanges;

        try {
            f.controller->save(draft, row, *f.context, std::nullopt);
            ADD_FAILURE() << "saved";
        } catch (const EventValidationError& error) {
            EXPECT_EQ(error.message(), staleDraft);
        }
        EXPECT_TRUE(f.controller->activeEvents(*f.context).empty());
        // This descriptor counts trashed rows too. Together with the empty list of active events,
        // 1 or 0 rules out both a revived row and a newly added one.
        EXPECT_EQ(f.context->fetchCount(FetchDescriptor{&EventEntity::description()}), test.rowsAfter);
        EXPECT_EQ(f.history(row->get(EventEntity::id)).size(), revisions);
        EXPECT_FALSE(f.context->hasChanges());
        EXPECT_EQ(f.shell.dataChanges, signalsBefore);
    }
}

TEST_F(DataControllerSaveTests, TheFallbackStoreRefusesEverySave) {
    // The error has to be set before open, which then yields a controller that reports a startup
    // error and works on a fallback container.
    guard.error = "无法创建本地数据文件夹。";
    const auto fallback = open();
    ASSERT_TRUE(fallback->startupError());
    // The save must use the fallback's own context; the fixture's context belongs to another
    // container.
    ModelContext& memory = fallback->container().mainContext();
    try {
        // A null row asks for a new day, so even a save that depends on no earlier data is
        // refused.
        fallback->save(newDraft("生日"), nullptr, memory, std::nullopt);
        FAIL() << "saved";
    } catch (const EventValidationError& error) {
        // The message is a fixed prefix followed by the guard's own error text.
        EXPECT_EQ(error.message(), "数据库尚未恢复：无法创建本地数据文件夹。");
    }
    EXPECT_EQ(memory.fetchCount(EventEntity::all()), 0);
}

// The context's rollback already puts the row back; writing the snapshot back must leave it so.
TEST_F(DataControllerSaveTests, ANewImageWithAFailingSaveLeavesNoFileAndTheDayAsBefore) {
    // A day without a zone is tried as well, because a write-back that filled one in would alter a
    // row that the rollback had already put right.
    const std::vector<std::optional<std::string>> zones = {"Asia/Shanghai", std::nullopt};
    for (const auto& zoneID : zones) {
        SCOPED_TRACE(zoneID.value_or("no zone"));
        WriteWorld f;
        Event old = day(UUID::random(), zoneID);
        old.setRecurrenceRaw("monthly");
        old.setPresetIconRaw("birthday");
        // Inserted past the controller, so the day has no revision and has raised no signal. The
        // empty history and the zero signal count below rest on that.
        const auto row = insertDay(*f.context, old);
        f.context->save();
        const EventSyncPayload before = payloadOf(EventRowMapping::event(*row, ImageBytes::included));

        EventDraft draft = f.draftOf(row);
        draft.setName("新名字");
        draft.setRecurrence(Recurrence::yearly);
        // Armed only after the setup's own save, which would otherwise be the one to fail.
        f.failNextSaves();
        EXPECT_THROW(f.controller->save(draft, row, *f.context, filledImage(16, 16)), std::runtime_error);

        EXPECT_EQ(f.iconFileCount(), 0u);
        EXPECT_EQ(payloadOf(EventRowMapping::event(*row, ImageBytes::included)), before);
        EXPECT_EQ(row->get(EventEntity::iconFile), std::nullopt);
        EXPECT_EQ(row->get(EventEntity::recurrenceRaw), "monthly");
        EXPECT_FALSE(f.context->hasChanges()) << "the write-back changed the rolled-back row";
        EXPECT_TRUE(f.history(old.id()).empty());
        EXPECT_EQ(f.context->fetchCount(EventAttachmentEntity::all()), 0);
        EXPECT_EQ(f.shell.dataChanges, 0);
    }
}

// One image ends up in several places that must agree: the file, the bytes in the row, the hash in
// the newest revision and a single attachment. A custom image also leaves the row without a preset
// icon.
TEST_F(DataControllerSaveTests, ANewImageIsStoredAsFileBytesAndAttachment) {
    const auto row = savedDay("生日");
    controller->save(draftOf(row), row, *context, filledImage(16, 16));

    const auto name = row->get(EventEntity::iconFile);
    ASSERT_TRUE(name);
    const auto file = IconFiles::read(folder.file("Icons"), *name);
    ASSERT_TRUE(file);
    EXPECT_EQ(row->get(EventEntity::iconImageData)->bytes, *file);
    EXPECT_EQ(row->get(EventEntity::presetIconRaw), std::nullopt);
    EXPECT_EQ(tip(row->get(EventEntity::id)).payload()->iconImageHash, EventSyncPayload::imageHash(*file));
    EXPECT_EQ(context->fetchCount(EventAttachmentEntity::all()), 1);
}

// Dropping a custom icon deletes its file unless another day, also one in the trash, names it.
TEST_F(DataControllerSaveTests, TheOldIconFileGoesOnlyWhenNoDayNamesIt) {
    for (const bool trashedDayNamesIt : {true, false}) {
        SCOPED_TRACE(trashedDayNamesIt ? "named by a trashed day" : "named by no other day");
        WriteWorld f;
        const auto row = f.savedDay("生日");
        f.controller->save(f.draftOf(row), row, *f.context, filledImage(16, 16));
        // Read now because the second save clears the name from the row, and the file is looked up
        // by it at the end.
        const std::string icon = *row->get(EventEntity::iconFile);
        if (trashedDayNamesIt) {
            Event other = day(UUID::random(), "UTC");
            other.setIconFile(icon);
            // The deletion time ten seconds back puts this day in the trash, where it still counts
            // as a user of the file.
            other.setDeletedAt(Date(now - 10));
            insertDay(*f.context, other);
            f.context->save();
        }

        EventDraft draft = f.draftOf(row);
        draft.setIconFile(std::nullopt);
        draft.setPresetIcon(EventIcon::birthday);
        f.controller->save(draft, row, *f.context, std::nullopt);

        EXPECT_EQ(row->get(EventEntity::iconFile), std::nullopt);
        EXPECT_EQ(row->get(EventEntity::iconImageData), std::nullopt);
        // The flag is also the expected answer: the file stays when the trashed day names it and
        // is gone when no other day does.
        EXPECT_EQ(std::filesystem::exists(f.folder.file("Icons") / icon), trashedDayNamesIt);
    }
}

TEST_F(DataControllerSaveTests, ADayWhoseIconFileHasNoBytesGetsThemOnTheNextSave) {
    const QByteArray png = pngBytes(8, 8);
    std::filesystem::create_directories(folder.file("Icons"));
    // The length is given explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    folder.write("Icons/face.png", std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    Event old = day(UUID::random(), "UTC");
    old.setIconFile("face.png");
    const auto row = insertDay(*context, old);
    context->save();

    // The draft is unchanged and brings no new image, so the bytes can only come from the file
    // that the row names.
    controller->save(draftOf(row), row, *context, std::nullopt);

    ASSERT_TRUE(row->get(EventEntity::iconImageData));
    EXPECT_EQ(row->get(EventEntity::iconImageData)->bytes, std::string(png.constData(), static_cast<std::size_t>(png.size())));
}

TEST_F(DataControllerSaveTests, ThePinFollowsTheBuffer) {
    const auto pinned = savedDay("置顶", true);
    const UUID pinnedID = pinned->get(EventEntity::id);
    EXPECT_EQ(pins.pinnedID, pinnedID) << "a new day saved pinned";

    const auto other = savedDay("其他");
    EXPECT_EQ(pins.pinnedID, pinnedID) << "an unpinned save leaves another day's pin";
    // savedDay covered a new unpinned day and this covers an edited one; neither may clear a pin
    // that belongs to another day.
    controller->save(draftOf(other), other, *context, std::nullopt);
    EXPECT_EQ(pins.pinnedID, pinnedID);

    EventDraft draft = draftOf(pinned);
    // Were the flag not set, clearing it would change nothing and the rest of the test would prove
    // nothing.
    ASSERT_TRUE(draft.pinned());
    draft.setPinned(false);
    controller->save(draft, pinned, *context, std::nullopt);
    EXPECT_EQ(pins.pinnedID, std::nullopt) << "clearing the flag unpins";
    EXPECT_EQ(pins.pins.back(), (std::pair<std::optional<UUID>, bool>{std::nullopt, true}));
}

// An image over the limit can never be an attachment: it may be replaced or removed, not kept, and
// the day can still be purged, since a tombstone carries no image.
TEST_F(DataControllerSaveTests, AnImageOverTheLimitCanBeRemovedOrPurgedButNotKept) {
    // Puts a day one byte over the limit directly into the store, since a save through the
    // controller would refuse it. No big.png exists on disk, so the image lives in the row alone.
    const auto oversized = [&](const std::string& name) {
        Event old = day(UUID::random(), "UTC");
        old.setName(name);
        old.setIconFile("big.png");
        old.setIconImageData(patternBytes(RevisionStore::attachmentLimit + 1));
        const auto row = insertDay(*context, old);
        context->save();
        return row;
    };

    const auto kept = oversized("保留");
    EventDraft keep = draftOf(kept);
    // Only the name changes, so the refusal comes from the image that the draft keeps.
    keep.setName("保留改名");
    try {
        controller->save(keep, kept, *context, std::nullopt);
        ADD_FAILURE() << "saved";
    } catch (const EventValidationError& error) {
        EXPECT_EQ(error.message(), "图片超过同步大小限制");
    }
    EXPECT_EQ(kept->get(EventEntity::name), "保留");
    EXPECT_FALSE(context->hasChanges());

    const auto removed = oversized("移除");
    EventDraft remove = draftOf(removed);
    remove.setIconFile(std::nullopt);
    controller->save(remove, removed, *context, std::nullopt);
    EXPECT_EQ(removed->get(EventEntity::iconImageData), std::nullopt);
    // The day was inserted without a history, so the save that drops the image records its first
    // revision.
    EXPECT_EQ(history(removed->get(EventEntity::id)).size(), 1u);

    Event trashed = day(UUID::random(), "UTC");
    trashed.setIconFile("big.png");
    trashed.setIconImageData(patternBytes(RevisionStore::attachmentLimit + 1));
    trashed.setDeletedAt(Date(now - 60));
    insertDay(*context, trashed);
    context->save();
    // The two days above are outside the trash, so only this one is purged and counted.
    EXPECT_EQ(controller->emptyTrash(*context), 1);
    // The tombstone can still be read by the day's id after the row itself is gone.
    EXPECT_TRUE(tip(trashed.id()).payload()->purged);
    EXPECT_EQ(context->fetchCount(EventEntity::withID(trashed.id())), 0);
}

}  // namespace
}  // namespace kelvo
