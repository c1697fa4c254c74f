/*
 * Follows days into the trash, out of it again and on to their final purge. Removing a day stamps
 * its deletion time, records a revision and drops its pin and selection; given a QUndoStack, it
 * also leaves a command there that can bring the day back and trash it again. Emptying the trash
 * replaces each purgeable day by a tombstone revision, deletes its row and returns the number of
 * days purged. The tests compare row, history, pin, selection and icon files after each step, and
 * check that a failure leaves them as they were.
 */
#include <gtest/gtest.h>

#include <QUndoStack>

#include "IconTestImages.hpp"
#include "WriteTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

using DataControllerTrashTests = WriteFixture;

// Restoring refuses with the same two texts as saving does, so the wording has to stay equal in
// both places.
const std::string severalVersions = "请先选择并发版本，再继续编辑这个日子。";
const std::string purgedDay = "这个日子已彻底删除，请从备份显式导入。";

// A trashed day is an ordinary row with a deletion time; the row stays in the store until the
// trash is emptied.
bool trashed(const std::shared_ptr<ModelObject>& row) { return row->get(EventEntity::deletedAt).has_value(); }

TEST_F(DataControllerTrashTests, DeletingThePinnedSelectedDayUnpinsUnselectsAndRecordsOneRevision) {
    const auto row = savedDay("生日", true);
    const UUID eventID = row->get(EventEntity::id);
    shell.selected = eventID;
    const int signalsBefore = shell.dataChanges;

    controller->remove(row, *context, nullptr);

    EXPECT_EQ(row->get(EventEntity::deletedAt), Date(now));
    EXPECT_EQ(pins.pinnedID, std::nullopt);
    EXPECT_EQ(shell.selected, std::nullopt);
    EXPECT_EQ(history(eventID).size(), 2u);
    EXPECT_EQ(tip(eventID).payload()->deletedAt, Date(now));
    // One signal covers the whole removal, although row, pin and selection all changed.
    EXPECT_EQ(shell.dataChanges, signalsBefore + 1);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(DataControllerTrashTests, UndoRestoresWithThePinAndRedoTrashesAgain) {
    const auto row = savedDay("生日", true);
    const UUID eventID = row->get(EventEntity::id);
    QUndoStack stack;

    controller->remove(row, *context, &stack);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.undoText(), QString::fromUtf8("删除日子"));
    EXPECT_TRUE(trashed(row)) << "pushing the command does not move the day again";
    // Creation and removal make two. QUndoStack::push calls redo at once, so the command has to
    // let that first call pass without trashing the day a second time.
    EXPECT_EQ(history(eventID).size(), 2u);

    // The second round shows that the command still knows the day was pinned after it has been
    // undone and redone once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        stack.undo();
        EXPECT_FALSE(trashed(row));
        EXPECT_EQ(pins.pinnedID, eventID);
        stack.redo();
        EXPECT_TRUE(trashed(row));
        EXPECT_EQ(pins.pinnedID, std::nullopt);
    }
    // Creation and removal give 2, and two rounds of one undo and one redo add 4, since each step
    // records its own revision.
    EXPECT_EQ(history(eventID).size(), 6u);
    EXPECT_EQ(stack.count(), 1) << "redo registers nothing new";
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(DataControllerTrashTests, DeletingWithoutAnUndoStackRegistersNothing) {
    QUndoStack stack;
    const auto row = savedDay("生日");
    controller->remove(row, *context, nullptr);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_TRUE(trashed(row));
}

// The command holds the day's id only: a day purged meanwhile is found by neither step.
TEST_F(DataControllerTrashTests, UndoAndRedoLeaveAPurgedDayAlone) {
    const auto row = savedDay("生日");
    const UUID eventID = row->get(EventEntity::id);
    QUndoStack stack;
    controller->remove(row, *context, &stack);
    ASSERT_EQ(controller->emptyTrash(*context), 1);

    // The command finds no row under its id and ends quietly, without creating the day anew or
    // showing an error.
    stack.undo();
    EXPECT_EQ(context->fetchCount(EventEntity::withID(eventID)), 0);
    EXPECT_TRUE(shell.errors.empty());

    const auto other = savedDay("纪念日");
    controller->remove(other, *context, &stack);
    stack.undo();
    // Trashed without the stack on purpose: pushing another command would discard the undone one,
    // whose redo is tested below.
    controller->remove(other, *context, nullptr);
    ASSERT_EQ(controller->emptyTrash(*context), 1);
    // Counted after the purge, so the tombstone is included and anything that redo recorded would
    // show.
    const auto revisions = context->fetchCount(EventRevisionEntity::all());
    stack.redo();
    EXPECT_EQ(context->fetchCount(EventEntity::all()), 0);
    EXPECT_EQ(context->fetchCount(EventRevisionEntity::all()), revisions);
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(DataControllerTrashTests, AFailingUndoShowsItsErrorAndRetiresTheCommand) {
    const auto row = savedDay("生日");
    QUndoStack stack;
    controller->remove(row, *context, &stack);
    // Set only after the removal, which has to succeed for there to be something to undo.
    guard.writeRefusal = "正在核对 iCloud 账号，暂时无法保存。请稍后重试。";

    stack.undo();

    // The error goes to the shell instead of leaving stack.undo() as an exception.
    EXPECT_EQ(shell.errors, std::vector<std::string>{*guard.writeRefusal});
    EXPECT_TRUE(trashed(row));
    // QUndoStack deletes a command that has marked itself obsolete once its undo returns, so the
    // failed step can be neither redone nor tried again.
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(DataControllerTrashTests, AFailingSaveLeavesTheDayPinAndSelectionAsTheyWere) {
    const auto row = savedDay("生日", true);
    const UUID eventID = row->get(EventEntity::id);
    shell.selected = eventID;
    QUndoStack stack;
    // Armed after the day was created, so that the removal is the save that fails.
    failNextSaves();

    EXPECT_THROW(controller->remove(row, *context, &stack), std::runtime_error);

    EXPECT_FALSE(trashed(row));
    EXPECT_EQ(pins.pinnedID, eventID);
    EXPECT_EQ(shell.selected, eventID);
    // A command left behind here would offer to undo a removal that never took place.
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(history(eventID).size(), 1u);
}

// A refused restore leaves the day in the trash with its former deletion time.
TEST_F(DataControllerTrashTests, RestoreRefusesAHistoryThatCannotBeExtended) {
    struct Case {
        const char* label;
        std::function<void(WriteWorld&, const std::shared_ptr<ModelObject>&)> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"two current versions", [](WriteWorld& f, auto& row) { f.concurrentVersion(row, "另一台", now + 5); },
         severalVersions},
        {"purged elsewhere", [](WriteWorld& f, auto& row) { f.purgedElsewhere(row); }, purgedDay},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        WriteWorld f;
        const auto row = f.savedDay("生日");
        {
            // The day is trashed 100 seconds before the fixture's time, so a deletion time that
            // was cleared and then stamped anew would differ from the original. The block ends the
            // override before the case is arranged.
            Clock::ScopedOverride earlier(Date(now - 100));
            f.controller->remove(row, *f.context, nullptr);
        }
        test.arrange(f, row);
        try {
            // The last argument asks for the pin as well, yet a refused restore must not set one.
            f.controller->restore(row, *f.context, true);
            ADD_FAILURE() << "restored";
        } catch (const EventValidationError& error) {
            EXPECT_EQ(error.message(), test.message);
        }
        EXPECT_EQ(row->get(EventEntity::deletedAt), Date(now - 100));
        EXPECT_FALSE(f.context->hasChanges());
        EXPECT_EQ(f.pins.pinnedID, std::nullopt);
    }
}

TEST_F(DataControllerTrashTests, RestoringFromTheTrashViewLeavesThePinAlone) {
    const auto row = savedDay("生日");
    controller->remove(row, *context, nullptr);
    // With false the day comes back without being pinned.
    controller->restore(row, *context, false);
    EXPECT_FALSE(trashed(row));
    EXPECT_EQ(pins.pinnedID, std::nullopt);
}

TEST_F(DataControllerTrashTests, EmptyingAnEmptyTrashDoesNothing) {
    // A day outside the trash is present, so the result of 0 also shows that such days are not
    // counted.
    savedDay("生日");
    const int signalsBefore = shell.dataChanges;
    const auto revisions = context->fetchCount(EventRevisionEntity::all());

    EXPECT_EQ(controller->emptyTrash(*context), 0);

    EXPECT_EQ(shell.dataChanges, signalsBefore);
    EXPECT_EQ(context->fetchCount(EventRevisionEntity::all()), revisions);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(DataControllerTrashTests, EmptyingPurgesEachTrashedDayWithItsPinSelectionAndLoneIcons) {
    std::vector<std::shared_ptr<ModelObject>> days;
    // The three days differ in their icons: the first gets one of its own, the second one that
    // another day will share, the third none.
    for (const char* name : {"一", "二", "三"}) days.push_back(savedDay(name));
    controller->save(draftOf(days[0]), days[0], *context, filledImage(8, 8, Qt::red));
    controller->save(draftOf(days[1]), days[1], *context, filledImage(8, 8, Qt::blue));
    // Both names are read now because the rows are gone when the files are checked.
    const std::string lone = *days[0]->get(EventEntity::iconFile);
    const std::string shared = *days[1]->get(EventEntity::iconFile);
    // This day stays outside the trash, which is what keeps the shared file.
    Event keeper = day(UUID::random(), "UTC");
    keeper.setIconFile(shared);
    insertDay(*context, keeper);
    context->save();
    std::vector<UUID> ids;
    for (const auto& row : days) {
        ids.push_back(row->get(EventEntity::id));
        controller->remove(row, *context, nullptr);
    }
    // As a sync could leave them: a trashed day pinned and another selected.
    pins.pinnedID = ids[2];
    shell.selected = ids[1];

    EXPECT_EQ(controller->emptyTrash(*context), 3);

    for (const UUID& eventID : ids) {
        EXPECT_TRUE(tip(eventID).payload()->purged);
        // A tombstone keeps the day's id but not its name.
        EXPECT_EQ(tip(eventID).payload()->name, "");
        EXPECT_EQ(context->fetchCount(EventEntity::withID(eventID)), 0);
    }
    EXPECT_EQ(pins.pinnedID, std::nullopt);
    EXPECT_EQ(shell.selected, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder.file("Icons") / lone));
    EXPECT_TRUE(std::filesystem::exists(folder.file("Icons") / shared)) << "a remaining day names it";
    EXPECT_TRUE(controller->trashedEvents(*context).empty());
}

// A day that another row still shows outside the trash is not purged: the reconciliation brings its
// rows to the history's current version.
TEST_F(DataControllerTrashTests, EmptyingLeavesOutADayWithARowOutsideTheTrash) {
    const auto half = savedDay("一半");
    const UUID halfID = half->get(EventEntity::id);
    // A second row with the same id is added while the first is still active, so removing the
    // first leaves the day half in the trash.
    insertDay(*context, EventRowMapping::event(*half, ImageBytes::included));
    context->save();
    controller->remove(half, *context, nullptr);
    const auto whole = savedDay("整个");
    controller->remove(whole, *context, nullptr);
    // Taken after the removal, so its revision is part of the count and only a tombstone could
    // raise it.
    const std::size_t halfRevisions = history(halfID).size();

    EXPECT_EQ(controller->emptyTrash(*context), 1);

    EXPECT_EQ(context->fetchCount(EventEntity::withID(halfID)), 2);
    EXPECT_EQ(history(halfID).size(), halfRevisions);
    EXPECT_FALSE(tip(halfID).payload()->purged);
    EXPECT_TRUE(tip(whole->get(EventEntity::id)).payload()->purged);
}

TEST_F(DataControllerTrashTests, OneUnreadableHistoryKeepsEveryDayOfTheTrash) {
    const auto good = savedDay("好");
    const auto bad = savedDay("坏");
    controller->remove(good, *context, nullptr);
    controller->remove(bad, *context, nullptr);
    // Only one of the two days gets a revision that cannot be read.
    insertRevision(*context, unreadableRevision(bad->get(EventEntity::id), Date(now + 1)));
    context->save();

    EXPECT_THROW(controller->emptyTrash(*context), EventValidationError);

    EXPECT_EQ(controller->trashedEvents(*context).size(), 2u);
    // The day with a readable history is kept too, so the purge happens for the whole trash or not
    // at all.
    EXPECT_FALSE(tip(good->get(EventEntity::id)).payload()->purged);
    EXPECT_FALSE(context->hasChanges());
}

}  // namespace
}  // namespace kelvo
