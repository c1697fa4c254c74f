/*
 * Exercises the object context over a real store file: what fetches show before a save, what a
 * save writes and reports, and what a rollback restores. The fixture opens the store, the tests
 * change objects through the context, and reopening the file separates what was saved from what
 * was merely held in memory. Many checks compare object pointers, because a context hands out one
 * object per row. Where the file itself matters, a second SQLite connection reads or changes it
 * behind the context's back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "ModelStoreTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;
using Objects = std::vector<std::shared_ptr<ModelObject>>;

// The object belongs to no context until a test inserts it, and its other fields keep their
// defaults, among them a fresh id.
std::shared_ptr<ModelObject> day(const std::string& name) {
    auto object = ModelObject::make(EventEntity::description());
    object->set(EventEntity::name, name);
    return object;
}

// Keeps the order of the objects, so a comparison with a list of names also checks the order of
// the fetch.
std::vector<std::string> names(const Objects& objects) {
    std::vector<std::string> result;
    for (const auto& object : objects) result.push_back(object->get(EventEntity::name));
    return result;
}

class ModelContextTest : public ::testing::Test {
protected:
    // The old container is destroyed before the new one is built. Assigning the new one directly
    // would have both open on the file for a moment. Unsaved changes are lost, and objects from
    // the old context that a test still holds are detached from it.
    ModelContainer& open() {
        container.reset();
        container = std::make_unique<ModelContainer>(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        return *container;
    }
    ModelContext& context() { return container->mainContext(); }

    // Three saved days: x, y (trashed), z.
    void saveThreeDays() {
        x = day("x");
        y = day("y");
        // Having a deletion time is what puts a day in the trash, whatever the time is.
        y->set(EventEntity::deletedAt, std::optional(Date(50)));
        z = day("z");
        // The order of insertion is the order the tests expect from the store: x, y, z.
        for (const auto& object : {x, y, z}) context().insert(object);
        context().save();
    }

    // New rows take their creation time from the clock.
    Clock::ScopedOverride clock{Date(1000.5)};
    // Declared before the container, so the container closes its file before the folder is
    // destroyed.
    TemporaryFolder folder;
    std::filesystem::path file = folder.file("days.store");
    std::unique_ptr<ModelContainer> container;
    std::shared_ptr<ModelObject> x, y, z;
};

TEST_F(ModelContextTest, NewObjectsReadTheDeclaredDefaults) {
    // Hides the fixture's clock for this test. The quarter second shows that creation times are
    // not cut to whole seconds.
    Clock::ScopedOverride clock(Date(700'000'000.25));
    const auto event = ModelObject::make(EventEntity::description());
    EXPECT_EQ(event->get(EventEntity::name), "");
    EXPECT_EQ(event->get(EventEntity::calendarKindRaw), "solar");
    EXPECT_EQ(event->get(EventEntity::targetDate), Date::fromSecondsSince1970(0));
    EXPECT_EQ(event->get(EventEntity::recurrenceRaw), "none");
    EXPECT_EQ(event->get(EventEntity::reminderEnabled), false);
    EXPECT_EQ(event->get(EventEntity::reminderHour), 9);
    EXPECT_EQ(event->get(EventEntity::reminderMinute), 0);
    EXPECT_EQ(event->get(EventEntity::reminderAdvanceDays), 0);
    EXPECT_EQ(event->get(EventEntity::note), "");
    EXPECT_EQ(event->get(EventEntity::displayUnitRaw), "day");
    EXPECT_EQ(event->get(EventEntity::displayStyleRaw), "text");
    EXPECT_EQ(event->get(EventEntity::createdAt), Date(700'000'000.25));
    EXPECT_EQ(event->get(EventEntity::lunarMonth), std::nullopt);
    EXPECT_EQ(event->get(EventEntity::isLeapMonth), std::nullopt);
    EXPECT_EQ(event->get(EventEntity::startDate), std::nullopt);
    EXPECT_EQ(event->get(EventEntity::iconFile), std::nullopt);
    EXPECT_EQ(event->get(EventEntity::iconImageData), std::nullopt);
    EXPECT_EQ(event->get(EventEntity::dateTimeZoneID), std::nullopt);
    EXPECT_EQ(event->get(EventEntity::presetIconRaw), std::nullopt);
    EXPECT_EQ(event->get(EventEntity::deletedAt), std::nullopt);
    // Ids have no fixed default: each new object gets its own, so two objects made in a row must
    // differ.
    EXPECT_NE(event->get(EventEntity::id), ModelObject::make(EventEntity::description())->get(EventEntity::id));

    const auto revision = ModelObject::make(EventRevisionEntity::description());
    const auto other = ModelObject::make(EventRevisionEntity::description());
    EXPECT_NE(revision->get(EventRevisionEntity::revisionID), other->get(EventRevisionEntity::revisionID));
    // A revision made without naming an event gets an event id of its own, not an empty or shared
    // one.
    EXPECT_NE(revision->get(EventRevisionEntity::eventID), other->get(EventRevisionEntity::eventID));
    EXPECT_EQ(revision->get(EventRevisionEntity::parentRevisionID), std::nullopt);
    EXPECT_EQ(revision->get(EventRevisionEntity::deviceID), "");
    EXPECT_EQ(revision->get(EventRevisionEntity::payloadData), Blob{});
    EXPECT_EQ(revision->get(EventRevisionEntity::resolvedRaw), "");
    EXPECT_EQ(revision->get(EventRevisionEntity::createdAt), Date(700'000'000.25));

    const auto attachment = ModelObject::make(EventAttachmentEntity::description());
    EXPECT_EQ(attachment->get(EventAttachmentEntity::contentHash), "");
    EXPECT_EQ(attachment->get(EventAttachmentEntity::content), Blob{});
}

TEST_F(ModelContextTest, FetchesSeeUnsavedInsertsDeletionsAndValuesInStoreOrder) {
    open();
    saveThreeDays();
    const auto added = day("added");
    context().insert(added);
    context().deleteObject(z);
    // x and y trade places: x goes to the trash and y comes out of it. With z deleted and one day
    // added, the filters must give y and added outside the trash and x inside it, before anything
    // is saved.
    x->set(EventEntity::deletedAt, std::optional(Date(60)));
    y->set(EventEntity::deletedAt, std::optional<Date>());

    EXPECT_EQ(names(context().fetch(EventEntity::all())), (std::vector<std::string>{"x", "y", "added"}));
    EXPECT_EQ(names(context().fetch(EventEntity::notDeleted())), (std::vector<std::string>{"y", "added"}));
    EXPECT_EQ(names(context().fetch(EventEntity::trashed())), (std::vector<std::string>{"x"}));
    EXPECT_EQ(context().fetchCount(EventEntity::notDeleted()), 2);
    EXPECT_EQ(context().fetch(EventEntity::withID(added->get(EventEntity::id))), Objects{added});
    EXPECT_TRUE(context().fetch(EventEntity::withID(z->get(EventEntity::id))).empty());
    // Already true before the save, while the row is still in the file.
    EXPECT_TRUE(z->isDeleted());
}

TEST_F(ModelContextTest, RowKeysFollowTheFilterAndStoreOrderAndFetchTheSameObjects) {
    open();
    saveThreeDays();
    const auto added = day("added");
    context().insert(added);
    context().deleteObject(x);

    const auto keys = context().fetchRowKeys(EventEntity::all());
    Objects byKey;
    // Each key is turned back into an object, and the comparison below is by pointer, so the keys
    // must lead to the objects the test already holds.
    for (const std::int64_t key : keys) byKey.push_back(context().fetch(EventEntity::description(), key));
    EXPECT_EQ(byKey, (Objects{y, z, added})) << "unsaved inserts and deletions count, as for fetch";
    // The unsaved insert already has a key, and so do saved rows; here the filter leaves just the
    // trashed y.
    EXPECT_EQ(context().fetchRowKeys(EventEntity::trashed()), (std::vector<std::int64_t>{*y->persistentID()}));
    EXPECT_EQ(context().fetchRowKeys(EventEntity::withID(z->get(EventEntity::id))),
              (std::vector<std::int64_t>{*z->persistentID()}));
}

TEST_F(ModelContextTest, RollbackRestoresInsertedDeletedAndChangedObjects) {
    open();
    saveThreeDays();
    const auto added = day("added");
    context().insert(added);
    context().deleteObject(z);
    // Two fields of different kinds are changed, one that had a value and one that was null, so
    // both ways back are checked.
    x->set(EventEntity::name, std::string("x changed"));
    x->set(EventEntity::startDate, std::optional(Date(1.5)));
    ASSERT_TRUE(context().hasChanges());

    context().rollback();

    EXPECT_FALSE(context().hasChanges());
    // The same three objects in their old order: z is back in its place and the added day is gone.
    EXPECT_EQ(context().fetch(EventEntity::all()), (Objects{x, y, z}));
    EXPECT_EQ(x->get(EventEntity::name), "x");
    EXPECT_EQ(x->get(EventEntity::startDate), std::nullopt);
    EXPECT_FALSE(z->isDeleted());
    // An insert that is rolled back leaves the object detached and without a key, but with the
    // values it was given, so the caller can still read them.
    EXPECT_EQ(added->context(), nullptr);
    EXPECT_EQ(added->persistentID(), std::nullopt);
    EXPECT_EQ(added->get(EventEntity::name), "added");

    // The store agrees with the objects, also for a later save and a reopening.
    z->set(EventEntity::note, std::string("kept"));
    context().save();
    open();
    EXPECT_EQ(names(context().fetch(EventEntity::all())), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(context().fetch(EventEntity::all())[2]->get(EventEntity::note), "kept");
}

TEST_F(ModelContextTest, HasChangesComparesValues) {
    open();
    saveThreeDays();
    // Changes are judged by value against the last save, not by whether a setter was called. For x
    // the name goes from x to other and back to x, which ends as no change.
    x->set(EventEntity::name, std::string("x"));
    EXPECT_FALSE(context().hasChanges()) << "the value it already held";
    x->set(EventEntity::name, std::string("other"));
    EXPECT_TRUE(context().hasChanges());
    x->set(EventEntity::name, std::string("x"));
    EXPECT_FALSE(context().hasChanges()) << "changed back";

    const auto added = day("added");
    context().insert(added);
    EXPECT_TRUE(context().hasChanges());
    // Deleting a day that was never saved cancels the insert. Nothing is left to write, and the
    // object is detached at once instead of at the save.
    context().deleteObject(added);
    EXPECT_FALSE(context().hasChanges()) << "inserted and deleted before a save";
    EXPECT_EQ(added->context(), nullptr);

    context().deleteObject(y);
    // y is in the store, so deleting it is a real change.
    EXPECT_TRUE(context().hasChanges());
}

TEST_F(ModelContextTest, UnsavedChangesListWhatTheNextSaveWouldWrite) {
    open();
    saveThreeDays();
    x->set(EventEntity::name, std::string("renamed"));
    // z already has this name, so it must not appear among the updated objects.
    z->set(EventEntity::name, std::string("z"));
    context().deleteObject(y);
    const auto added = day("added");
    context().insert(added);

    // Taken as a copy before the save, so it can be compared with what the observer is told
    // afterwards.
    const SaveChanges pending = context().unsavedChanges();
    EXPECT_EQ(pending.inserted, Objects{added});
    EXPECT_EQ(pending.updated, Objects{x}) << "a value written back to what it held is no change";
    EXPECT_EQ(pending.deleted, Objects{y});

    SaveChanges seen;
    context().addChangeObserver([&](const SaveChanges& changes) { seen = changes; });
    context().save();
    EXPECT_EQ(seen.inserted, pending.inserted);
    EXPECT_EQ(seen.updated, pending.updated);
    EXPECT_EQ(seen.deleted, pending.deleted);
    // After the save the same question has an empty answer, since the saved values are the new
    // baseline.
    EXPECT_TRUE(context().unsavedChanges().isEmpty());
}

TEST_F(ModelContextTest, OnlyAnotherConnectionsCommitChangesTheOtherConnectionsVersion) {
    open();
    saveThreeDays();
    // The number itself means nothing here; the test only asks whether it stays the same or
    // differs.
    const std::int64_t start = context().otherConnectionsVersion();
    x->set(EventEntity::name, std::string("own"));
    context().save();
    EXPECT_EQ(context().otherConnectionsVersion(), start) << "its own commit";

    ModelContainer other(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    // No variable holds the changed object, so its pending change has to outlive the returned
    // vector for the save below to commit it.
    other.mainContext().fetch(EventEntity::all())[0]->set(EventEntity::name, std::string("theirs"));
    EXPECT_EQ(context().otherConnectionsVersion(), start) << "not committed yet";
    other.mainContext().save();
    // Compared for difference, not for growth, so callers should not rely on the version counting
    // upwards.
    EXPECT_NE(context().otherConnectionsVersion(), start);
}

TEST_F(ModelContextTest, ASaveWithNothingChangedLeavesTheFileAsItWas) {
    open();
    saveThreeDays();
    // Reopening gives a context that has written nothing yet, so the bytes taken next are a clean
    // starting point.
    open();
    const auto bytes = fileBytes(file);
    const auto first = context().fetch(EventEntity::all())[0];
    first->set(EventEntity::name, std::string("renamed"));
    // Back to the saved name. The save that follows has been through a write and still must leave
    // every byte of the file alone.
    first->set(EventEntity::name, std::string("x"));
    ASSERT_FALSE(context().hasChanges());
    context().save();
    EXPECT_EQ(fileBytes(file), bytes);

    // The context goes on as after any save.
    first->set(EventEntity::note, std::string("kept"));
    context().save();
    open();
    EXPECT_EQ(context().fetch(EventEntity::all())[0]->get(EventEntity::note), "kept");
}

TEST_F(ModelContextTest, OneObjectPerRowAcrossFetches) {
    open();
    saveThreeDays();
    const auto first = context().fetch(EventEntity::all());
    // The inserted objects themselves come back, not copies read from their rows.
    EXPECT_EQ(first, (Objects{x, y, z}));
    EXPECT_EQ(context().fetch(EventEntity::withID(y->get(EventEntity::id)))[0], y);

    // Rows held by nobody are read afresh, once.
    open();
    const auto again = context().fetch(EventEntity::all());
    // The fixture still holds the old x, so its address cannot have been reused, and a different
    // pointer really means a different object.
    EXPECT_NE(again[0], x);
    // Another filter over the same context must give the object already handed out, here the first
    // day, which is not in the trash.
    EXPECT_EQ(context().fetch(EventEntity::notDeleted())[0], again[0]);
}

TEST_F(ModelContextTest, RowsWithTheSameDayIdAreAllStoredAndFetched) {
    open();
    const auto first = day("first");
    const auto second = day("second");
    // Both days carry one id. The store does not treat it as unique, so the save keeps both rows
    // and a fetch by id gives both.
    second->set(EventEntity::id, first->get(EventEntity::id));
    context().insert(first);
    context().insert(second);
    context().save();
    open();
    EXPECT_EQ(names(context().fetch(EventEntity::withID(first->get(EventEntity::id)))),
              (std::vector<std::string>{"first", "second"}));
}

TEST_F(ModelContextTest, UUIDsWrittenUntypedInLowerCaseAreStoredUpperCaseAndFound) {
    open();
    const std::string lower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
    const auto object = day("imported");
    // Sets the raw text by column index and so bypasses the typed setter, the way a value arrives
    // as plain text.
    object->setStoredValue(EventEntity::id.index, lower);
    context().insert(object);
    const auto revision = ModelObject::make(EventRevisionEntity::description());
    revision->setStoredValue(EventRevisionEntity::parentRevisionID.index, lower);
    context().insert(revision);
    context().save();

    // The lookup goes through a parsed UUID, so the letter case of the text that was written must
    // not matter.
    EXPECT_EQ(context().fetch(EventEntity::withID(*UUID::parse(lower))), Objects{object});
    // A separate connection sees the text as it lies in the file, without the context converting
    // it.
    SqliteConnection other(file, SqliteConnection::Mode::existingFile);
    EXPECT_TRUE(tableRows(other, "Event")[0].at("id") == text("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
    EXPECT_TRUE(tableRows(other, "EventRevision")[0].at("parentRevisionID") ==
                text("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
}

TEST_F(ModelContextTest, RevisionsAndAttachmentsAreFoundByTheirKeys) {
    open();
    const UUID eventID = UUID::random();
    for (const char* device : {"a", "b", "c"}) {
        auto revision = ModelObject::make(EventRevisionEntity::description());
        // Device b gets an event of its own, so the fetch by event must skip it and return a and
        // c, still in store order.
        revision->set(EventRevisionEntity::eventID, std::string(device) == "b" ? UUID::random() : eventID);
        revision->set(EventRevisionEntity::deviceID, std::string(device));
        context().insert(revision);
    }
    // The hash aa appears twice and is counted twice below, so equal hashes are not merged into
    // one attachment.
    for (const char* hash : {"aa", "bb", "aa"}) {
        auto attachment = ModelObject::make(EventAttachmentEntity::description());
        attachment->set(EventAttachmentEntity::contentHash, std::string(hash));
        attachment->set(EventAttachmentEntity::content, Blob{std::string(hash) + "-bytes"});
        context().insert(attachment);
    }
    context().save();
    open();
    const auto revisions = context().fetch(EventRevisionEntity::withEventID(eventID));
    ASSERT_EQ(revisions.size(), 2u);
    EXPECT_EQ(revisions[0]->get(EventRevisionEntity::deviceID), "a");
    EXPECT_EQ(revisions[1]->get(EventRevisionEntity::deviceID), "c");
    EXPECT_EQ(context().fetchCount(EventAttachmentEntity::withContentHash("aa")), 2);
    EXPECT_EQ(context().fetch(EventAttachmentEntity::withContentHash("bb"))[0]->get(EventAttachmentEntity::content),
              Blob{"bb-bytes"});
}

TEST_F(ModelContextTest, ImageBytesAreReadAtTheirFirstUseNotByTheFetch) {
    open();
    const std::string image(250'000, '\x7f');
    const auto withImage = day("with image");
    withImage->set(EventEntity::iconImageData, std::optional(Blob{image}));
    context().insert(withImage);
    context().insert(day("without image"));
    context().save();

    open();
    const auto fetched = context().fetch(EventEntity::all());
    // The size is known from the fetch on. A day without an image has no count at all, which is
    // different from a count of 0.
    EXPECT_EQ(fetched[0]->byteCount(EventEntity::iconImageData), 250'000) << "counted without reading them";
    EXPECT_EQ(fetched[1]->byteCount(EventEntity::iconImageData), std::nullopt);

    EXPECT_EQ(fetched[0]->get(EventEntity::iconImageData), std::optional(Blob{image}));
    EXPECT_EQ(fetched[1]->get(EventEntity::iconImageData), std::nullopt);

    // All rows' counts in one read, a value written since the last save included.
    fetched[1]->set(EventEntity::iconImageData, std::optional(Blob{"unsaved"}));
    // The unsaved image is the word "unsaved", 7 bytes long, and it must be counted beside the
    // 250,000 bytes that are in the file.
    const auto counts = context().storedByteCounts(EventEntity::description(), EventEntity::iconImageData);
    EXPECT_EQ(counts, (std::unordered_map<std::int64_t, std::int64_t>{{*fetched[0]->persistentID(), 250'000},
                                                                       {*fetched[1]->persistentID(), 7}}));

    // Another writer replaces the bytes after the fetch: a fetch that had read them would show the old ones.
    open();
    const auto later = context().fetch(EventEntity::all());
    {
        // The braces close this connection before the object reads. The unsaved image from above
        // is gone, because the store was reopened.
        SqliteConnection other(file, SqliteConnection::Mode::existingFile);
        other.execute("UPDATE Event_iconImageData SET bytes = x'01'");
    }
    EXPECT_EQ(later[0]->get(EventEntity::iconImageData), std::optional(Blob{"\x01"}));
}

// A row held for long (the list holds every day's) must not hold its image too: bytes read or
// saved are not kept in memory, which shows as the object reading another writer's bytes.
TEST_F(ModelContextTest, ImageBytesReadOrSavedAreNotKeptByTheObject) {
    open();
    const auto object = day("image");
    object->set(EventEntity::iconImageData, std::optional(Blob{"first"}));
    context().insert(object);
    context().save();
    // Opens and closes its own connection on each call. The cast stores the text as a blob, the
    // type the column holds, and since the bytes are pasted between quotes they must not contain a
    // quote themselves.
    const auto replaceBytes = [&](const char* bytes) {
        SqliteConnection other(file, SqliteConnection::Mode::existingFile);
        other.execute(std::string("UPDATE Event_iconImageData SET bytes = CAST('") + bytes + "' AS BLOB)");
    };

    replaceBytes("after insert");
    EXPECT_EQ(object->get(EventEntity::iconImageData), std::optional(Blob{"after insert"})) << "saved bytes are not kept";
    replaceBytes("after read");
    EXPECT_EQ(object->get(EventEntity::iconImageData), std::optional(Blob{"after read"})) << "read bytes are not kept";

    object->set(EventEntity::iconImageData, std::optional(Blob{"changed"}));
    EXPECT_EQ(object->get(EventEntity::iconImageData), std::optional(Blob{"changed"})) << "unsaved bytes are the object's";
    // Until here the object had to hold the bytes, as they existed nowhere else. Once they are
    // saved it lets go of them, so the next replacement shows through.
    context().save();
    replaceBytes("after save");
    EXPECT_EQ(object->get(EventEntity::iconImageData), std::optional(Blob{"after save"}));
}

TEST_F(ModelContextTest, ChangedImageBytesComeBackOnRollbackAndStayWhenSaved) {
    open();
    const auto object = day("image");
    object->set(EventEntity::iconImageData, std::optional(Blob{"old"}));
    context().insert(object);
    context().save();
    // The reopened object has not read the image, so the rollback below must bring back bytes it
    // never held.
    open();
    auto fetched = context().fetch(EventEntity::all())[0];
    // Removing the image is a change like any other, although the new value is null.
    fetched->set(EventEntity::iconImageData, std::optional<Blob>());
    EXPECT_TRUE(context().hasChanges());
    context().rollback();
    EXPECT_EQ(fetched->get(EventEntity::iconImageData), std::optional(Blob{"old"}));

    fetched->set(EventEntity::iconImageData, std::optional(Blob{"new"}));
    context().save();
    open();
    EXPECT_EQ(context().fetch(EventEntity::all())[0]->get(EventEntity::iconImageData), std::optional(Blob{"new"}));
}

TEST_F(ModelContextTest, SaveRunsTheHookInsideItsTransactionAndThenTellsObservers) {
    open();
    saveThreeDays();
    std::vector<std::string> calls;
    // The hook gets the connection of the save itself, so the table and rows it writes are
    // committed or rolled back together with the days.
    context().setSaveHook([&](const SaveChanges& changes, SqliteConnection& connection) {
        calls.push_back("hook");
        connection.execute("CREATE TABLE IF NOT EXISTS MirrorOutbox (pk INTEGER PRIMARY KEY, entry TEXT NOT NULL)");
        for (std::size_t count = 0; count < changes.inserted.size(); ++count) {
            insertRow(connection, "MirrorOutbox", {{"entry", text("insert")}});
        }
        for (std::size_t count = 0; count < changes.updated.size(); ++count) {
            insertRow(connection, "MirrorOutbox", {{"entry", text("update")}});
        }
        for (const auto& object : changes.deleted) {
            // Inside the hook a deleted object still has its key, so a hook can record which row
            // is going away. The object is detached later, once the save is done.
            EXPECT_TRUE(object->persistentID().has_value());
            insertRow(connection, "MirrorOutbox", {{"entry", text("delete")}});
        }
    });
    SaveChanges observed;
    const int token = context().addChangeObserver([&](const SaveChanges& changes) {
        calls.push_back("observer");
        observed = changes;
    });

    const auto added = day("added");
    context().insert(added);
    x->set(EventEntity::note, std::string("changed"));
    y->set(EventEntity::note, std::string(""));  // the value it held: no change
    context().deleteObject(z);
    context().save();

    // The hook comes first, while the save can still fail; observers hear about it after that.
    EXPECT_EQ(calls, (std::vector<std::string>{"hook", "observer"}));
    EXPECT_EQ(observed.inserted, Objects{added});
    EXPECT_EQ(observed.updated, Objects{x});
    EXPECT_EQ(observed.deleted, Objects{z});
    EXPECT_EQ(z->context(), nullptr);
    {
        SqliteConnection other(file, SqliteConnection::Mode::existingFile);
        // One insert, one update and one delete make three entries. y adds none, because its note
        // was set to what it already was.
        EXPECT_EQ(tableRows(other, "MirrorOutbox").size(), 3u);
    }

    // A failing hook fails the save; the changes stay pending until rolled back.
    context().setSaveHook([](const SaveChanges&, SqliteConnection& connection) {
        // This row is written before the failure, so the final count in this test also shows that
        // it was taken back.
        insertRow(connection, "MirrorOutbox", {{"entry", text("never")}});
        throw std::runtime_error("hook failed");
    });
    x->set(EventEntity::note, std::string("again"));
    EXPECT_THROW(context().save(), std::runtime_error);
    EXPECT_TRUE(context().hasChanges());
    context().rollback();
    // The rollback returns to the last successful save, not to the values from before it.
    EXPECT_EQ(x->get(EventEntity::note), "changed");

    // A save with nothing changed calls neither.
    context().setSaveHook({});
    // The list still holds the calls of the earlier saves and must start empty for the check
    // below.
    calls.clear();
    // The first observer writes to the same list, so it is taken off before a new one is added.
    context().removeChangeObserver(token);
    context().addChangeObserver([&](const SaveChanges&) { calls.push_back("observer"); });
    x->set(EventEntity::note, std::string("changed"));
    context().save();
    EXPECT_TRUE(calls.empty());

    // The bookkeeping table beside the entity tables does not stop the store from opening.
    open();
    SqliteConnection other(file, SqliteConnection::Mode::existingFile);
    // Still three: the entry of the failed save did not reach the file.
    EXPECT_EQ(tableRows(other, "MirrorOutbox").size(), 3u);
}

TEST_F(ModelContextTest, LocalListsChangeWithTheContextButAreNeverShownToTheMirror) {
    open();
    int hookCalls = 0;
    int observerCalls = 0;
    // Counts calls instead of looking at the changes, since for local lists neither the hook nor
    // the observer may run at all.
    context().setSaveHook([&](const SaveChanges&, SqliteConnection&) { ++hookCalls; });
    context().addChangeObserver([&](const SaveChanges&) { ++observerCalls; });
    const std::set<std::string> due{"a", "b"};

    EXPECT_TRUE(context().localList("due").empty());
    context().setLocalList("due", due);
    EXPECT_TRUE(context().hasChanges());
    // A list that was never saved goes back to empty, so lists follow the same rollback as
    // objects.
    context().rollback();
    EXPECT_TRUE(context().localList("due").empty());

    context().setLocalList("due", due);
    context().setLocalList("other", {"c"});
    context().save();
    // The save wrote two lists, as the reopening shows, and yet told nobody.
    EXPECT_EQ(hookCalls + observerCalls, 0);
    open();
    EXPECT_EQ(context().localList("due"), due);
    // Lists are kept apart by name, so saving one does not touch the other.
    EXPECT_EQ(context().localList("other"), std::set<std::string>{"c"});

    context().setLocalList("due", {});
    // Emptied and refilled, the list equals the saved one again, and equal lists are no change, as
    // with object values.
    context().setLocalList("due", due);
    EXPECT_FALSE(context().hasChanges()) << "written back to what was saved";
}

TEST_F(ModelContextTest, AFailedSaveLeavesNoneOfTheHooksWritesForTheNextSave) {
    open();
    saveThreeDays();
    const auto outbox = [](SqliteConnection& connection, const char* entry) {
        connection.execute("CREATE TABLE IF NOT EXISTS MirrorOutbox (pk INTEGER PRIMARY KEY, entry TEXT NOT NULL)");
        insertRow(connection, "MirrorOutbox", {{"entry", text(entry)}});
    };
    context().setSaveHook([&](const SaveChanges&, SqliteConnection& connection) {
        // The write succeeds and only then does the hook throw, so there is something to take
        // back.
        outbox(connection, "half-written");
        throw std::runtime_error("hook failed");
    });
    x->set(EventEntity::note, std::string("changed"));
    // No rollback follows, so the change to x stays pending for the two saves further down.
    EXPECT_THROW(context().save(), std::runtime_error);

    // A commit that fails while the transaction stays open (another reader holds the file) takes
    // the hook's writes back as well.
    context().setSaveHook([&](const SaveChanges&, SqliteConnection& connection) { outbox(connection, "update"); });
    {
        SqliteConnection reader(file, SqliteConnection::Mode::existingFile);
        SqliteStatement reading(reader.handle(), "SELECT pk FROM Event");
        // One step leaves the query unfinished, which keeps its read lock on the file until the
        // end of this block.
        ASSERT_TRUE(reading.step());
        // Now the hook succeeds and the commit is what fails, which shows as the store's own error
        // type.
        EXPECT_THROW(context().save(), ModelStoreError);
        // Fatal, because without pending changes the next save would have nothing to write and the
        // count below would prove nothing.
        ASSERT_TRUE(context().hasChanges());
    }

    // The same changes saved again: only the last attempt's entry is committed.
    context().save();
    SqliteConnection other(file, SqliteConnection::Mode::existingFile);
    const auto rows = tableRows(other, "MirrorOutbox");
    // Three attempts wrote half-written, update and update again. One row is left, so both failed
    // attempts were undone.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].at("entry") == text("update"));
}

TEST_F(ModelContextTest, UnsavedChangesAreDiscardedWhenTheContainerCloses) {
    open();
    saveThreeDays();
    context().insert(day("unsaved"));
    x->set(EventEntity::name, std::string("unsaved"));
    // Nothing was saved, so closing the old container drops both the insert and the rename.
    open();
    EXPECT_EQ(names(context().fetch(EventEntity::all())), (std::vector<std::string>{"x", "y", "z"}));
    // The test still holds x, but the context it belonged to is gone, so it must report none
    // instead of pointing at a destroyed one.
    EXPECT_EQ(x->context(), nullptr);
}

TEST_F(ModelContextTest, MisuseIsRefused) {
    container = std::make_unique<ModelContainer>(KelvoSchemaV7(), std::nullopt, ModelConfiguration::inMemory());
    // The container knows the entities of the version it was opened with, and asking for another
    // one is refused as a programming error, not answered with an empty list.
    EXPECT_THROW(context().fetch(EventAttachmentEntity::all()), std::logic_error) << "not an entity of version 7";
    const auto object = day("a");
    // Raw values are checked when they are set, not at the save. The four cases are text for a
    // date, null for a required field, text that is no UUID, and a boolean that is neither 0 nor
    // 1.
    EXPECT_THROW(object->setStoredValue(EventEntity::targetDate.index, std::string("soon")), std::invalid_argument);
    EXPECT_THROW(object->setStoredValue(EventEntity::name.index, StoreValue()), std::invalid_argument);
    EXPECT_THROW(object->setStoredValue(EventEntity::id.index, std::string("not a uuid")), std::invalid_argument);
    EXPECT_THROW(object->setStoredValue(EventEntity::reminderEnabled.index, std::int64_t{2}), std::invalid_argument);

    ModelContainer second(KelvoSchemaV7(), std::nullopt, ModelConfiguration::inMemory());
    context().insert(object);
    // An object belongs to one context at a time. It is still in the first, unsaved, so the second
    // must refuse it.
    EXPECT_THROW(second.mainContext().insert(object), std::logic_error);
}

TEST_F(ModelContextTest, AnInMemoryStoreStartsEmptyAtItsVersion) {
    container = std::make_unique<ModelContainer>(KelvoSchemaV8(), std::nullopt, ModelConfiguration::inMemory());
    EXPECT_TRUE(context().fetch(EventEntity::all()).empty());
    context().insert(day("a"));
    context().save();
    EXPECT_EQ(context().fetchCount(EventEntity::all()), 1);
    // The fixture prepared a folder and a file path, but an in-memory store must leave the folder
    // untouched.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

#ifndef NDEBUG
// Built only where assertions are on, because elsewhere nothing would stop the process and the
// expected death would not come.
TEST_F(ModelContextTest, UseFromAnotherThreadIsCaughtInDebugBuilds) {
    container = std::make_unique<ModelContainer>(KelvoSchemaV8(), std::nullopt, ModelConfiguration::inMemory());
    // The statement runs in a child process, so the abort does not end the test run. The text must
    // appear in what the child prints to standard error.
    EXPECT_DEATH(std::thread([this] { context().fetch(EventEntity::all()); }).join(), "thread that opened it");
}
#endif

}  // namespace
}  // namespace kelvo
