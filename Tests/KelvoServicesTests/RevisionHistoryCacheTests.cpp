#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <tuple>

#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "RandomHistories.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

constexpr double redactionAge = RevisionStore::redactionAge;

// One copy of the store: a file, its owner's context and a revision store that follows it or not.
struct StoreCopy {
    std::filesystem::path file;
    std::unique_ptr<ModelContainer> container;
    RevisionStore revisions;

    StoreCopy(std::filesystem::path path, const std::filesystem::path& icons, bool cached)
        : file(std::move(path)),
          container(std::make_unique<ModelContainer>(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file))),
          revisions(icons) {
        if (cached) revisions.follow(context());
    }
    ModelContext& context() { return container->mainContext(); }
};

// What the checks, the conflict center and a reconciliation can see of a store.
struct Reading {
    std::unordered_set<UUID> purged;
    std::vector<UUID> issues;
    std::vector<std::pair<UUID, std::set<UUID>>> conflicts;

    bool operator==(const Reading&) const = default;
};

Reading read(StoreCopy& copy) {
    Reading reading{copy.revisions.purgedEventIDs(copy.context()), copy.revisions.revisionIssues(copy.context()), {}};
    for (const ConflictGroup& group : copy.revisions.pendingConflicts(copy.context())) {
        const auto ids = group.tipRevisionIDs();
        reading.conflicts.emplace_back(group.eventID, std::set<UUID>(ids.begin(), ids.end()));
    }
    return reading;
}

using RowDump = std::tuple<std::string, std::string, std::string, bool, std::string>;

// Every row of the three tables, in an order that does not depend on row keys.
std::vector<RowDump> dump(StoreCopy& copy) {
    std::vector<RowDump> rows;
    for (const auto& row : copy.context().fetch(EventEntity::all())) {
        const Event day = EventRowMapping::event(*row, ImageBytes::included);
        rows.emplace_back("day", day.id().uuidString(), day.name() + "|" + day.note(), day.isDeleted(),
                          day.iconImageData() ? EventSyncPayload::imageHash(*day.iconImageData()) : "");
    }
    for (const auto& row : copy.context().fetch(EventRevisionEntity::all())) {
        const EventRevision revision = EventRevisionRowMapping::revision(*row);
        rows.emplace_back("revision", revision.revisionID().uuidString(), revision.payloadData(), false,
                          revision.eventID().uuidString() + revision.resolvedRaw());
    }
    for (const auto& row : copy.context().fetch(EventAttachmentEntity::all())) {
        rows.emplace_back("attachment", row->get(EventAttachmentEntity::contentHash), "", false, "");
    }
    for (const std::string& hash : copy.context().localList(std::string(RevisionStore::pendingImageDeletions))) {
        rows.emplace_back("pending", hash, "", false, "");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Two copies of one store, the first read through the cache and the second in full, changed alike
// by random writes.
struct CopiesAlike {
    enum class Write { saved, unsaved, byAnotherConnection };

    explicit CopiesAlike(unsigned seed) : changes(seed) {}

    TemporaryFolder folder;
    Clock::ScopedOverride clock{Date(800'000'000)};
    StoreCopy cached{folder.file("cached.store"), folder.path(), true};
    StoreCopy inFull{folder.file("full.store"), folder.path(), false};
    RandomHistories changes;

    void write(Write how, Date now) {
        const auto write = changes.nextWrite(now);
        for (StoreCopy* copy : {&cached, &inFull}) {
            if (how == Write::byAnotherConnection) {
                ModelContainer other(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(copy->file));
                write(other.mainContext());
                other.mainContext().save();
                continue;
            }
            write(copy->context());
            if (how == Write::saved) copy->context().save();
        }
    }
};

TEST(RevisionHistoryCacheTests, ReadsAndReconciliationsWholeOrInPartsEqualThoseOfAStoreReadInFull) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CopiesAlike copies(seed);
        auto& [folder, clock, cached, inFull, changes] = copies;
        Date now(800'000'000);

        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int how = changes.pick(10);
            // Reading ahead in parts, which the start does, changes nothing the reads see.
            if (changes.pick(4) == 0) cached.revisions.readHistoriesInPart(cached.context(), 2, 3);
            if (how == 9) {
                now = Date(now.timeIntervalSinceReferenceDate() + (changes.pick(3) == 0 ? redactionAge : 3600));
                if (changes.pick(2) == 0) {
                    cached.revisions.reconcileSyncedState(cached.context(), now);
                } else {
                    std::unordered_set<UUID> run;
                    int parts = 1;
                    while (cached.revisions.reconcileSyncedStatePart(cached.context(), now, 2, run)) ++parts;
                    ASSERT_LE(parts, 10) << "six days, two at a time";
                }
                inFull.revisions.reconcileSyncedState(inFull.context(), now);
                ASSERT_EQ(dump(cached), dump(inFull));
            } else {
                using Write = CopiesAlike::Write;
                copies.write(how <= 5 ? Write::saved : how <= 7 ? Write::byAnotherConnection : Write::unsaved, now);
                ASSERT_EQ(read(cached), read(inFull)) << (how == 8 ? "unsaved" : "saved");
                if (how == 8) {
                    for (StoreCopy* copy : {&cached, &inFull}) copy->context().rollback();
                }
            }
            ASSERT_EQ(read(cached), read(inFull));
        }
    }
}

// The start reads the revision rows a few at a time over several turns; saves, unsaved changes
// and rollbacks between the parts must leave the reads as those of a store read in full.
TEST(RevisionHistoryCacheTests, RowsReadInPartsWithChangesBetweenThePartsEqualAFullRead) {
    using Write = CopiesAlike::Write;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CopiesAlike copies(seed);
        auto& [folder, clock, cached, inFull, changes] = copies;
        const Date now(800'000'000);
        for (int index = 0; index < 30; ++index) copies.write(Write::saved, now);

        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // Another connection's commit makes the next part start again from the first row.
            copies.write(Write::byAnotherConnection, now);
            for (int part = changes.pick(4); part >= 0; --part) cached.revisions.readHistoriesInPart(cached.context(), 1, 3);
            const int how = changes.pick(4);
            copies.write(how == 0 ? Write::saved : how == 2 ? Write::byAnotherConnection : Write::unsaved, now);
            // Enough parts, at times, to reach the rows the write added.
            for (int part = changes.pick(16); part > 0; --part) cached.revisions.readHistoriesInPart(cached.context(), 1, 3);
            if (how == 3) {
                // Unsaved changes that parts have read, taken back before anything reads the histories.
                for (StoreCopy* copy : {&cached, &inFull}) copy->context().rollback();
                for (int part = changes.pick(4); part > 0; --part) {
                    cached.revisions.readHistoriesInPart(cached.context(), 1, 3);
                }
            }
            ASSERT_EQ(read(cached), read(inFull));
            if (how == 1) {
                for (StoreCopy* copy : {&cached, &inFull}) copy->context().rollback();
                ASSERT_EQ(read(cached), read(inFull)) << "after a rollback";
            }
        }
    }
}

// Rows already read in earlier parts may be the ones a save changes: the save starts the reading
// over, so a purge whose revision the save took away is not kept.
TEST(RevisionHistoryCacheTests, ASaveWhileRowsAreReadInPartsStartsThemOver) {
    TemporaryFolder folder;
    StoreCopy cached(folder.file("cached.store"), folder.path(), true);
    ModelContext& context = cached.context();
    const Event content = day(UUID::random());
    const EventRevision first = revisionOf(payloadOf(content), Date(1));
    insertRevision(context, first);
    const auto purge = insertRevision(context, revisionOf(payloadOf(content, true), Date(2), first.revisionID()));
    context.save();
    ASSERT_TRUE(cached.revisions.readHistoriesInPart(context, 1, 2)) << "both rows read, the reading not done";

    context.deleteObject(purge);
    context.save();
    EXPECT_TRUE(cached.revisions.purgedEventIDs(context).empty());
}

// A day that waited for its image is looked at again when the image arrives, although neither its
// row nor its history changed.
TEST(RevisionHistoryCacheTests, ADayWaitingForItsImageFollowsItOnceItArrives) {
    TemporaryFolder folder;
    Clock::ScopedOverride clock(Date(800'000'000));
    StoreCopy cached(folder.file("cached.store"), folder.path(), true);
    ModelContext& context = cached.context();
    Event withImage = day(UUID::random());
    withImage.setIconImageData("图");
    insertRevision(context, revisionOf(payloadOf(withImage), Date(800'000'000)));
    Event withoutImage = withImage;
    withoutImage.setIconImageData(std::nullopt);
    insertDay(context, withoutImage);
    context.save();
    cached.revisions.reconcileSyncedState(context, Date(800'000'000));
    std::unordered_set<UUID> run;
    EXPECT_FALSE(cached.revisions.reconcileSyncedStatePart(context, Date(800'000'000), 1, run))
        << "a run in parts looks at a waiting day once";

    auto attachment = ModelObject::make(EventAttachmentEntity::description());
    EventAttachmentRowMapping::write(EventAttachment("图"), *attachment);
    context.insert(attachment);
    context.save();
    cached.revisions.reconcileSyncedState(context, Date(800'000'000));
    const auto rows = context.fetch(EventEntity::withID(withImage.id()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(EventRowMapping::event(*rows.front(), ImageBytes::included).iconImageData(), "图");
}

}  // namespace
}  // namespace kelvo
