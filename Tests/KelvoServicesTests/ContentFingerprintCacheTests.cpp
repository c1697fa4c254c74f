/*
 * Compares ContentFingerprintCache with SyncStatusService::contentFingerprint, which reads
 * everything and serves as the reference. RandomStore builds a small store on disk from a seed,
 * and everyKindOfChange lists the mutations: saved, unsaved, rolled back, or committed through a
 * second connection. The tests apply them over several seeds, between plain uses of the cache or
 * while readAhead is part-way through, and compare both values afterwards. The remaining tests
 * bound the size of a read-ahead part and let the cache and its context end in either order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Kelvo/Services/Sync/ContentFingerprintCache.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/ModelConfiguration.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// Each call opens the file anew with a context of its own, so a second container on the same file
// acts as another connection.
std::unique_ptr<ModelContainer> openStore(const std::filesystem::path& file) {
    return std::make_unique<ModelContainer>(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(file));
}

// A small random store on a file a second connection can write too: days with and without images
// and zones, rows sharing a day's id, revisions (some resolved) and attachments (some doubled).
// Some zone-less days repeat yearly from a moment that is 29 February in Tokyo only, so that their
// payload follows the system's zone.
class RandomStore {
public:
    // The seed fixes the sequence of picks, such as counts and kinds, but ids come from
    // UUID::random and differ between runs.
    explicit RandomStore(unsigned seed) : random_(seed) {
        // pick(6) gives 0 to 5, so a store starts with 4 to 9 day rows.
        const int dayCount = 4 + pick(6);
        for (int index = 0; index < dayCount; ++index) addDay();
        context().save();
    }

    ModelContext& context() { return store->mainContext(); }
    std::int64_t cached() { return cache.fingerprint(context()); }
    std::int64_t full() { return SyncStatusService::contentFingerprint(context()); }

    // Gives 0 to count - 1. The count must be at least 1, since the distribution needs a lower
    // bound no greater than its upper one.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    // A random row of the entity, through `from` (by default this store's context); none when it has none.
    std::shared_ptr<ModelObject> anyRow(const FetchDescriptor& rows, ModelContext* from = nullptr) {
        // The row belongs to the context it was fetched through, so a change to it has to be saved
        // on that same context.
        const auto found = (from ? *from : context()).fetch(rows);
        return found.empty() ? nullptr : found[static_cast<std::size_t>(pick(static_cast<int>(found.size())))];
    }

    void addDay() {
        Event day = testing::day(UUID::random());
        if (pick(2) == 0) day.setDateTimeZoneID("Asia/Shanghai");
        // When there is a row to copy from, one day in four takes its id, giving two rows for one
        // day.
        if (const auto existing = anyRow(EventEntity::all()); existing && pick(4) == 0) {
            day.setId(existing->get(EventEntity::id));
        }
        day.setName("日子 " + std::to_string(pick(1000)));
        if (!day.dateTimeZoneID() && pick(2) == 0) {
            day.setRecurrence(Recurrence::yearly);
            // In Tokyo this is 00:30 on 29 February, in New York 10:30 on the 28th, so the day's
            // calendar date depends on the system's zone.
            day.setTargetDate(Date::fromSecondsSince1970(1'709'134'200));  // 2024-02-28 15:30 UTC
        }
        if (pick(3) == 0) {
            const auto size = 500 + static_cast<std::size_t>(pick(2000));
            day.setIconImageData(testing::patternBytes(size, static_cast<unsigned>(pick(100))));
            // The attachment holds the same bytes as the day's image, 500 to 2499 of them, so
            // image and attachment match by content.
            addAttachment(*day.iconImageData());
        }
        testing::insertDay(context(), day);
        std::optional<UUID> parent;
        // Adds none to three revisions, each the child of the one before, so they form a single
        // chain.
        for (int count = pick(4); count > 0; --count) parent = addRevision(day, parent);
    }

    UUID addRevision(const Event& day, const std::optional<UUID>& parent) {
        Event version = day;
        version.setNote("草稿 " + std::to_string(pick(1000)));
        const auto row = testing::insertRevision(
            context(), testing::revisionOf(testing::payloadOf(version), Date(700'000'000 + pick(1000)), parent));
        if (pick(3) == 0) row->set(EventRevisionEntity::resolvedRaw, std::string("resolved"));
        return row->get(EventRevisionEntity::revisionID);
    }

    void addAttachment(const std::string& bytes) {
        // One time in four the same content is stored in two rows, so the fingerprint also meets
        // doubled attachments.
        for (int count = pick(4) == 0 ? 2 : 1; count > 0; --count) {
            auto row = ModelObject::make(EventAttachmentEntity::description());
            EventAttachmentRowMapping::write(EventAttachment(bytes), *row);
            context().insert(row);
        }
    }

    // Declared first so that it goes last, after the store has closed its file inside the folder.
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "default.store";
    std::unique_ptr<ModelContainer> store = openStore(file);
    // Declared after the store, so it ends while the context it follows still lives. The last test
    // covers the opposite order.
    ContentFingerprintCache cache;
    // A scoped override that ends with the store, so the next store does not start in a zone left
    // over from this one.
    std::optional<TimeZone::ScopedSystemOverride> systemZone;

private:
    std::mt19937 random_;
};

// Leaves the change unsaved; the caller decides whether to save it, keep it pending or roll it
// back.
void renameDay(RandomStore& store) {
    store.anyRow(EventEntity::all())->set(EventEntity::name, "改名 " + std::to_string(store.pick(1000)));
}

void deleteAny(RandomStore& store, const FetchDescriptor& rows) {
    // Does nothing when the entity has no rows left, which repeated rounds can bring about. The
    // deletion is left unsaved.
    if (const auto row = store.anyRow(rows)) store.context().deleteObject(row);
}

struct Change {
    const char* name;
    // Runs several times on the same store, so it must also work on what its own earlier rounds
    // left behind.
    std::function<void(RandomStore&)> make;
};

// Every kind of change the cached fingerprint must follow.
std::vector<Change> everyKindOfChange() {
    return {
        {"days renamed", [](auto& store) { renameDay(store); store.context().save(); }},
        {"days trashed",
         [](auto& store) {
             // The row stays in the store and just gains a deletion date, unlike the rows removed
             // by "days deleted".
             store.anyRow(EventEntity::all())->set(EventEntity::deletedAt, std::optional<Date>(Date(900'000'000)));
             store.context().save();
         }},
        {"a day's image replaced",
         [](auto& store) {
             const std::optional<Blob> image = Blob{testing::patternBytes(700, 3)};
             store.anyRow(EventEntity::all())->set(EventEntity::iconImageData, image);
             store.context().save();
         }},
        {"a day given another day's id",
         [](auto& store) {
             const UUID otherID = store.anyRow(EventEntity::all())->get(EventEntity::id);
             // The two picks can land on the same row, and then nothing changes; otherwise two
             // rows share an id afterwards.
             store.anyRow(EventEntity::all())->set(EventEntity::id, otherID);
             store.context().save();
         }},
        {"days added", [](auto& store) { store.addDay(); store.context().save(); }},
        {"days deleted", [](auto& store) { deleteAny(store, EventEntity::all()); store.context().save(); }},
        {"a day changed and deleted in one save",
         [](auto& store) {
             const auto row = store.anyRow(EventEntity::all());
             // The new id never reaches the file, because the row is gone by the time of the save.
             // What the cache holds for the row as it was must go too.
             row->set(EventEntity::id, UUID::random());
             store.context().deleteObject(row);
             store.context().save();
         }},
        {"the newest rows deleted and their keys given to new rows",
         [](auto& store) {
             // The first save frees the keys of the last rows and the second can hand them out
             // again. A value remembered by row key alone would then be given to the wrong row.
             store.context().deleteObject(store.context().fetch(EventEntity::all()).back());
             store.context().deleteObject(store.context().fetch(EventRevisionEntity::all()).back());
             store.context().save();
             store.addDay();
             store.context().save();
         }},
        {"revisions resolved and re-keyed",
         [](auto& store) {
             const std::string resolved = "resolved-" + std::to_string(store.pick(9));
             store.anyRow(EventRevisionEntity::all())->set(EventRevisionEntity::resolvedRaw, resolved);
             // This is a separate pick, so the resolved revision and the one with a new id may be
             // two different rows.
             store.anyRow(EventRevisionEntity::all())->set(EventRevisionEntity::revisionID, UUID::random());
             store.context().save();
         }},
        {"revisions added",
         [](auto& store) {
             const Event day = EventRowMapping::event(*store.anyRow(EventEntity::all()), ImageBytes::omitted);
             // Without a parent the revision starts a second line beside the day's existing chain.
             store.addRevision(day, std::nullopt);
             store.context().save();
         }},
        {"revisions deleted",
         [](auto& store) {
             deleteAny(store, EventRevisionEntity::all());
             store.context().save();
         }},
        {"attachments changed, added and deleted",
         [](auto& store) {
             if (const auto row = store.anyRow(EventAttachmentEntity::all())) {
                 row->set(EventAttachmentEntity::content, Blob{"other"});
             }
             store.addAttachment(testing::patternBytes(300, static_cast<unsigned>(store.pick(50))));
             deleteAny(store, EventAttachmentEntity::all());
             store.context().save();
         }},
        {"changes not saved yet",
         [](auto& store) {
             // Nothing is saved here, so the cache must take in a pending change, deletion and
             // insertion just as the full read through the same context does. Later rounds pile
             // more on top.
             renameDay(store);
             deleteAny(store, EventRevisionEntity::all());
             store.addDay();
         }},
        {"changes rolled back",
         [](auto& store) {
             renameDay(store);
             deleteAny(store, EventEntity::all());
             store.addDay();
             // All three kinds of change are pending at this point, and the value must go back to
             // that of the last save.
             store.context().rollback();
         }},
        {"another connection's commits",
         [](auto& store) {
             // These commits do not pass through the store's own context, so the cache cannot
             // learn of them from that context's saves.
             auto other = openStore(store.file);
             ModelContext& context = other->mainContext();
             store.anyRow(EventEntity::all(), &context)->set(EventEntity::name, std::string("另一台"));
             context.deleteObject(store.anyRow(EventRevisionEntity::all(), &context));
             context.save();
         }},
        {"the system's zone changed",
         [](auto& store) {
             store.systemZone.reset();
             // No row changes here, but the zone-less yearly days move between 28 and 29 February,
             // so the cache must notice the zone itself.
             store.systemZone.emplace(*TimeZone::named(store.pick(2) == 0 ? "America/New_York" : "Asia/Tokyo"));
         }},
    };
}

// Each kind of change made a few times on a few random stores, the cached value compared with a
// full read after each.
TEST(ContentFingerprintCacheTest, EqualsAFullReadAfterEveryKindOfChange) {
    for (const Change& test : everyKindOfChange()) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            RandomStore store(seed);
            // Fills the cache before the first change, so the rounds check how it follows changes
            // and not how it reads a store for the first time.
            ASSERT_EQ(store.cached(), store.full()) << test.name << ", seed " << seed;
            for (int round = 1; round <= 3; ++round) {
                test.make(store);
                EXPECT_EQ(store.cached(), store.full()) << test.name << ", seed " << seed << ", round " << round;
            }
        }
    }
}

// The rows read ahead a few at a time, with each kind of change made while the read is under way:
// the read finished in parts or by the next use equals a full read.
TEST(ContentFingerprintCacheTest, ARowsReadAheadInPartsAcrossChangesEqualsAFullRead) {
    for (const Change& test : everyKindOfChange()) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            // When false, the read stays unfinished and the fingerprint call has to complete it;
            // when true, the parts are run until the cache reports that it is done.
            for (const bool finishedInParts : {false, true}) {
                RandomStore store(seed);
                // The store has at least four day rows, so a part of three cannot finish it and
                // the changes below fall in the middle of the read.
                ASSERT_FALSE(store.cache.readAhead(store.context(), 3)) << "a part is smaller than the store";
                for (int round = 1; round <= 2; ++round) {
                    test.make(store);
                    // Two rows at a time, so later changes can touch both rows already read and
                    // rows still to come.
                    store.cache.readAhead(store.context(), 2);
                }
                // The loop does its work in the condition. The limit of 1000 parts ends it if the
                // read never reports being done, and the comparison below still follows.
                for (int part = 0; finishedInParts && part < 1000 && !store.cache.readAhead(store.context(), 2); ++part) {
                }
                EXPECT_EQ(store.cached(), store.full()) << test.name << ", seed " << seed << ", in parts " << finishedInParts;
                // One more change after the read is complete shows that values gathered ahead are
                // followed like any others.
                test.make(store);
                EXPECT_EQ(store.cached(), store.full()) << test.name << ", seed " << seed << ", in parts " << finishedInParts;
            }
        }
    }
}

// A read ahead takes at most the rows it is given each time and then says it is done.
TEST(ContentFingerprintCacheTest, ReadsAheadAtMostTheGivenRowsATime) {
    RandomStore store(5);
    const auto rowCount = [&store](const FetchDescriptor& rows) { return store.context().fetchRowKeys(rows).size(); };
    const std::size_t total = rowCount(EventEntity::all()) + rowCount(EventRevisionEntity::all()) +
                              rowCount(EventAttachmentEntity::all());
    // Starts at 1 because the call that returns true ends the loop without being counted in its
    // body.
    std::size_t calls = 1;
    while (!store.cache.readAhead(store.context(), 4)) ++calls;
    // (total + 3) / 4 rounds up, so 10 rows need at least 3 parts of four. Split as 5, 4 and 1
    // over the three entities, with no part crossing from one to the next, they take 2 + 1 + 1 =
    // 4.
    EXPECT_GE(calls, (total + 3) / 4);
    EXPECT_LE(calls, (total + 3) / 4 + 3) << "a part ending an entity may be short";
    // Once done, a further call with nothing changed must say so again and not start over.
    EXPECT_TRUE(store.cache.readAhead(store.context(), 4));
    EXPECT_EQ(store.cached(), store.full());
}

// The cache follows whichever context it is given; the context and the cache may end in either order.
TEST(ContentFingerprintCacheTest, FollowsTheContextItIsGivenWhicheverEndsFirst) {
    auto cache = std::make_unique<ContentFingerprintCache>();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        // The store ends with each pass while the cache lives on, so the cache must cope with a
        // context that goes away.
        RandomStore store(seed);
        // The cache still holds values from the previous store and must start over for this
        // context, even if it has the same address.
        EXPECT_EQ(cache->fingerprint(store.context()), store.full()) << seed;
        renameDay(store);
        store.context().save();
        EXPECT_EQ(cache->fingerprint(store.context()), store.full()) << seed;
        // The next store's context may be made where this one was.
    }
    RandomStore outlived(9);
    cache->fingerprint(outlived.context());
    // The cache goes first here. The save that follows, in a context it was following, must not
    // reach back into it.
    cache.reset();
    renameDay(outlived);
    outlived.context().save();
    // Uses the store's own cache, which has not been filled yet, to show that the context still
    // reads correctly afterwards.
    EXPECT_EQ(outlived.cached(), outlived.full());
}

}  // namespace
}  // namespace kelvo
