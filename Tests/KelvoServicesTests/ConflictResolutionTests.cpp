/*
 * Settles conflicts through DataController::resolveConflict, which takes the version to adopt and,
 * optionally, the set of versions the caller was shown. ConflictWorld gives each test a day with
 * two current versions. Adopting a version must rewrite the row, add a revision that resolves the
 * others and leave no pending conflict, while adopting a tombstone removes the day. Refused calls
 * and failing saves must leave the row and the revisions as they were and nothing unsaved in the
 * context.
 */
#include <gtest/gtest.h>

#include "WriteTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// A day saved here and edited concurrently on another computer: two current versions.
struct ConflictWorld : WriteWorld {
    // The members are initialised in this order, and it matters: local is read as the day's tip
    // before remote adds a second current version beside it.
    std::shared_ptr<ModelObject> row = savedDay("本机");
    UUID eventID = row->get(EventEntity::id);
    EventRevision local = tip(eventID);
    EventRevision remote = concurrentVersion(row, "另一台", now + 5);

    std::set<UUID> shown() const { return {local.revisionID(), remote.revisionID()}; }
};

struct ConflictResolutionTests : ::testing::Test, ConflictWorld {};

TEST_F(ConflictResolutionTests, AdoptingAVersionRewritesTheDayAndResolvesTheOthers) {
    const EventRevision third = concurrentVersion(row, "第三台", now + 9);
    pins.pinnedID = eventID;
    const int signalsBefore = shell.dataChanges;

    controller->resolveConflict(eventID, remote.revisionID(),
                                std::set<UUID>{local.revisionID(), remote.revisionID(), third.revisionID()}, *context);

    EXPECT_EQ(row->get(EventEntity::name), "另一台");
    // The new revision follows the adopted version and names the others as resolved, which leaves
    // the day with a single current version.
    const EventRevision resolution = tip(eventID);
    EXPECT_EQ(resolution.parentRevisionID(), remote.revisionID());
    EXPECT_EQ(resolution.resolvedRevisionIDs(), (std::vector<UUID>{local.revisionID(), third.revisionID()}))
        << "the others in tip order";
    EXPECT_EQ(*resolution.payload(), *remote.payload());
    EXPECT_TRUE(controller->pendingConflicts(*context).empty());
    EXPECT_EQ(pins.pinnedID, eventID) << "adopting content keeps the pin";
    EXPECT_EQ(shell.dataChanges, signalsBefore + 1);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ConflictResolutionTests, AdoptingWithoutARowCreatesOne) {
    // The revisions outlive the row, so the day can be rebuilt from the adopted version's payload.
    // The row member no longer stands for a stored row after this, hence the fresh fetch below.
    context->deleteObject(row);
    context->save();
    // Without an expected set there is no comparison with what the caller was shown.
    controller->resolveConflict(eventID, local.revisionID(), std::nullopt, *context);
    const auto rows = context->fetch(EventEntity::withID(eventID));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->get(EventEntity::name), "本机");
}

TEST_F(ConflictResolutionTests, AdoptingATombstonePurgesTheDay) {
    // Adds a second row under the same day id, so the purge has to remove both for the count to
    // reach 0.
    insertDay(*context, EventRowMapping::event(*row, ImageBytes::included));
    EventRevision tombstone(UUID::random(), eventID, remote.revisionID(), "mac-2", Date(now + 7),
                            remote.payload()->redacted(Date(now + 7)), {});
    // The tombstone follows the remote version, so it stands in for it as a current version.
    insertRevision(*context, tombstone);
    context->save();
    pins.pinnedID = eventID;

    controller->resolveConflict(eventID, tombstone.revisionID(), std::nullopt, *context);

    EXPECT_EQ(context->fetchCount(EventEntity::withID(eventID)), 0);
    EXPECT_EQ(pins.pinnedID, std::nullopt);
    // The resolution carries a purged payload itself, so the day's newest version still records
    // the removal after its rows are gone.
    EXPECT_TRUE(tip(eventID).payload()->purged);
    EXPECT_TRUE(controller->activeEvents(*context).empty());
}

// Every refusal happens before anything is written.
TEST_F(ConflictResolutionTests, RefusalsChangeNothing) {
    struct Case {
        const char* label;
        // Each case changes the world, the version to adopt or the expected set. Both arguments
        // start out valid, so the refusal comes from that one change.
        std::function<void(ConflictWorld&, UUID&, std::optional<std::set<UUID>>&)> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no longer a current version", [](auto&, UUID& adopt, auto&) { adopt = UUID::random(); },
         "冲突版本已变化，请重新处理"},
        {"resolved elsewhere",
         [](ConflictWorld& f, UUID&, auto&) {
             // This revision follows local and resolves remote, so the two versions the caller was
             // shown are no longer the current ones.
             insertRevision(*f.context, EventRevision(UUID::random(), f.eventID, f.local.revisionID(), "mac-2",
                                                      Date(now + 8), *f.local.payload(), {f.remote.revisionID()}));
             f.context->save();
         },
         "冲突版本已变化，请重新处理"},
        {"a version arrived meanwhile",
         [](ConflictWorld& f, UUID&, auto&) { f.concurrentVersion(f.row, "第三台", now + 9); },
         "比较期间又收到新版本，请重新核对候选。"},
        {"writes blocked", [](ConflictWorld& f, UUID&, auto&) { f.guard.writeRefusal = "只读"; }, "只读"},
        {"image not on this computer",
         [](ConflictWorld& f, UUID& adopt, auto& expected) {
             Event other = EventRowMapping::event(*f.row, ImageBytes::omitted);
             other.setName("带图");
             EventSyncPayload payload = payloadOf(other);
             // The hash is of bytes that this world does not hold, so the version's image cannot
             // be supplied.
             payload.iconImageHash = EventSyncPayload::imageHash("不在本机的图片");
             payload.iconFile = *payload.iconImageHash + ".png";
             const EventRevision withImage(UUID::random(), f.eventID, std::nullopt, "mac-3", Date(now + 9), payload, {});
             insertRevision(*f.context, withImage);
             f.context->save();
             adopt = withImage.revisionID();
             // Counts the new version among those shown; otherwise the call would be refused for a
             // version that arrived meanwhile, and the image would not be what stops it.
             expected->insert(withImage.revisionID());
         },
         "这个版本的图片尚未下载完成，请稍后重试；候选版本会继续保留。"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // A new world for each case keeps the rows, guard settings and revisions of one case out
        // of the next.
        ConflictWorld f;
        UUID adopt = f.remote.revisionID();
        std::optional<std::set<UUID>> expected = f.shown();
        test.arrange(f, adopt, expected);
        // Counted after arrange, since several cases insert revisions of their own.
        const auto revisions = f.context->fetchCount(EventRevisionEntity::all());
        const int signalsBefore = f.shell.dataChanges;
        try {
            f.controller->resolveConflict(f.eventID, adopt, expected, *f.context);
            ADD_FAILURE() << "resolved";
        } catch (const EventValidationError& error) {
            EXPECT_EQ(error.message(), test.message);
        }
        EXPECT_EQ(f.row->get(EventEntity::name), "本机");
        EXPECT_EQ(f.context->fetchCount(EventRevisionEntity::all()), revisions);
        EXPECT_FALSE(f.context->hasChanges());
        EXPECT_EQ(f.shell.dataChanges, signalsBefore);
    }
}

TEST_F(ConflictResolutionTests, AFailingSaveRollsEverythingBack) {
    failNextSaves();
    EXPECT_ANY_THROW(controller->resolveConflict(eventID, remote.revisionID(), shown(), *context));
    EXPECT_EQ(row->get(EventEntity::name), "本机");
    // The conflict is still pending after the failure, so the same choice can be made again.
    EXPECT_EQ(controller->pendingConflicts(*context).size(), 1u);
    EXPECT_FALSE(context->hasChanges());
}

}  // namespace
}  // namespace kelvo
