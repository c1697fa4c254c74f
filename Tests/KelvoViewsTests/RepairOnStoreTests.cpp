/*
 * Runs the repair models against a real store in a temporary folder, with no fakes between the
 * model and the saved rows. A test saves a day through the store owner, then writes rows by hand
 * to leave the state a sync would leave, and announces the change so the clock and the conflict
 * center read again. It then drives the model as the view would and checks three places: what the
 * model shows, the event rows, and the current revisions worked out from the revision rows.
 * Checking rows and revisions together matters because a day can look right in one and be wrong in
 * the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/ConflictStoreReads.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionModel.hpp"
#include "Kelvo/Views/Repair/TrashModel.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "StoreOwnerInFolder.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::settle;
using testing::shanghaiDate;

TimeZone shanghai() { return *TimeZone::named("Asia/Shanghai"); }

// The repair models on a real store owner and conflict center, wired as the application wires
// them: each write ends with the data change, which the clock and the center both hear.
struct RepairOnStore : testing::ViewsHarness, testing::StoreOwnerInFolder {
    // The harness is the first base, so its defaults and clock exist before the store owner is
    // built with them. The pin's callback reaches only the clock, as the center is a later member
    // and is not built yet at this point.
    RepairOnStore() : StoreOwnerInFolder(defaults, [this] { clock.dataChanged(); }) {
        // Set in the body, when the center exists. The clock is told first, then the center reads
        // its conflicts again.
        shell.onDataChanged = [this] {
            clock.dataChanged();
            center.refresh();
        };
        center.refresh();
    }

    // Saves a new day through the store owner, as the editor does, and gives its row.
    std::shared_ptr<ModelObject> savedDay(const std::string& name) {
        // The save hands back no row here, so the day is looked up by name among all event rows.
        // The first match wins, so a test must give each day it saves its own name.
        EventDraft draft(Clock::now(), shanghai());
        draft.setName(name);
        controller.save(draft, nullptr, context(), std::nullopt);
        for (const auto& row : context().fetch(EventEntity::all())) {
            if (row->get(EventEntity::name) == name) return row;
        }
        throw std::runtime_error("the saved day is missing");
    }

    // Maps each revision row of the day to a value and lets the revision graph keep those still
    // current. One tip means the day is settled; two mean a conflict.
    std::vector<EventRevision> tips(const UUID& eventID) {
        std::vector<EventRevision> revisions;
        for (const auto& row : context().fetch(EventRevisionEntity::withEventID(eventID))) {
            revisions.push_back(EventRevisionRowMapping::revision(*row));
        }
        return RevisionGraph::effectiveTips(revisions);
    }

    // What a sync's import leaves: another computer's version of the day made without seeing this
    // computer's (a root of its own, so concurrent with it), then the data change.
    EventRevision importedVersion(const std::shared_ptr<ModelObject>& row, const std::string& name) {
        // Only the name differs from the local day, and the ID stays the same, so both versions
        // belong to one day. The picture is left out of the copy.
        Event other = EventRowMapping::event(*row, ImageBytes::omitted);
        other.setName(name);
        // No parent is given, which makes this a root. It is dated five seconds past the clock's
        // present time.
        const EventRevision revision(UUID::random(), other.id(), std::nullopt, "other-computer",
                                     Date(Clock::now().timeIntervalSinceReferenceDate() + 5),
                                     EventSyncPayload(other, false, TimeZone::utc()), {});
        // Only a revision row is added, straight into the context. The event row keeps the local
        // name until a version is adopted, which is what lets the test see adoption change it.
        auto revisionRow = ModelObject::make(EventRevisionEntity::description());
        EventRevisionRowMapping::write(revision, *revisionRow);
        context().insert(revisionRow);
        context().save();
        shell.dataChanged();
        return revision;
    }

    // Order counts from here on: the center holds references to the scheduler and the reads, and
    // the conflicts adapter to the center, so each is declared after what it uses and destroyed
    // before it.
    LiveViewStore liveStore{controller};
    ConflictStoreReads reads{controller};
    ManualScheduler scheduler;
    ConflictCenter center{ConflictCenter::Neighbours{
        .scheduler = scheduler,
        .store = reads,
        .icons = icons,
        .defaults = defaults,
        .application = nullptr,
        .scopedKey = [](std::string_view key) { return std::string(key); },
        .timeZone = [] { return shanghai(); },
    }};
    LiveViewConflicts liveConflicts{center};
};

TEST(RepairOnStoreTests, AdoptingOneOfADaysTwoVersionsLeavesItOneAndTheListEmpty) {
    RepairOnStore on;
    const auto row = on.savedDay("本机的名字");
    const UUID eventID = row->get(EventEntity::id);
    const EventRevision imported = on.importedVersion(row, "另一台的名字");
    ASSERT_EQ(on.tips(eventID).size(), 2u) << "the import makes a second current version";

    ConflictResolutionModel model(on.liveConflicts, on.liveStore, on.router);
    ASSERT_EQ(model.groups().size(), 1u);
    // This reference and the iterator found below point into the model's own list. They are used
    // only before the adoption, which empties that list.
    const ConflictGroupCard& group = model.groups().front();
    EXPECT_EQ(group.eventID, eventID);
    ASSERT_EQ(group.versions.size(), 2u);
    std::set<std::string> names;
    for (const ConflictVersionCardLines& version : group.versions) names.insert(version.summary.name);
    EXPECT_EQ(names, (std::set<std::string>{"本机的名字", "另一台的名字"}));
    // Finds the imported version by its revision ID, so the test does not depend on the order of
    // the cards.
    const auto chosen = std::find_if(group.versions.begin(), group.versions.end(), [&](const auto& version) {
        return version.summary.revisionID == imported.revisionID();
    });
    ASSERT_NE(chosen, group.versions.end());
    EXPECT_FALSE(chosen->summary.isLocalDevice);

    model.startAdoption(eventID, chosen->summary);
    // Both current versions are held for the confirmation, the one chosen and the one it replaces.
    EXPECT_EQ(model.confirmingHeads().size(), 2u);
    model.adopt();
    settle();

    EXPECT_EQ(on.router.error(), std::nullopt);
    EXPECT_TRUE(on.shell.errors.empty());
    EXPECT_FALSE(model.confirming().has_value());
    EXPECT_TRUE(model.isEmpty()) << "the refreshed center has nothing left to settle";
    const auto tips = on.tips(eventID);
    // Adoption adds a revision on top of the chosen one. From the tips {local, imported} the day
    // goes to a single new tip whose parent is the imported revision, so the local tip is
    // superseded too.
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips.front().parentRevisionID(), imported.revisionID());
    const auto rows = on.context().fetch(EventEntity::withID(eventID));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->get(EventEntity::name), "另一台的名字");
    EXPECT_FALSE(rows.front()->get(EventEntity::deletedAt).has_value());
}

TEST(RepairOnStoreTests, RestoringADayTrashedOnTwoRowsThenEmptyingTheTrashKeepsItActive) {
    RepairOnStore on;
    const auto row = on.savedDay("旧车");
    const UUID eventID = row->get(EventEntity::id);
    on.liveStore.trash(row, on.context());
    // A second row of the same day, trashed earlier, as a sync could leave it.
    Event copy = EventRowMapping::event(*row, ImageBytes::included);
    copy.setName("旧车（另一台）");
    copy.setDeletedAt(Date(Clock::now().timeIntervalSinceReferenceDate() - 3'600));
    auto second = ModelObject::make(EventEntity::description());
    EventRowMapping::write(copy, *second, ImageBytes::included);
    on.context().insert(second);
    on.context().save();
    on.shell.dataChanged();

    TrashModel model(on.liveStore, on.router, on.clock, on.defaults);
    model.refresh();
    ASSERT_EQ(model.ordered().size(), 1u) << "one entry for the day's two rows";
    EXPECT_EQ(model.ordered().front()->id(), eventID);

    model.restore(eventID);
    settle();
    EXPECT_EQ(on.router.error(), std::nullopt);
    model.setConfirmingEmpty(true);
    model.emptyTrash();
    settle();

    EXPECT_EQ(on.router.error(), std::nullopt);
    EXPECT_TRUE(on.shell.errors.empty());
    EXPECT_FALSE(model.confirmingEmpty());
    const auto rows = on.context().fetch(EventEntity::withID(eventID));
    // Asks for at least one active row rather than a row count, so it holds whether or not the
    // second row survives the emptying.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& kept) { return !kept->get(EventEntity::deletedAt); }))
        << "the restored day is still active after the trash is emptied";
    EXPECT_EQ(on.tips(eventID).size(), 1u);
    EXPECT_FALSE(on.tips(eventID).front().payload()->purged) << "emptying the trash did not purge the day";
}

}  // namespace
}  // namespace kelvo
