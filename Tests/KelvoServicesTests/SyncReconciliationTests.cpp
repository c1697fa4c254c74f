/*
 * Runs the reconciliation of day rows, revisions and image attachments on real store files and
 * checks what it leaves behind. Tests usually write the synced data through a second container on
 * the same file, call the controller's reconcileSyncedState with a chosen clock, and then read the
 * rows through the controller's own context. Rows are brought in line with the current version,
 * differing copies become versions of their own, and old purges are redacted along with the images
 * that only they named. A read-only SQLite connection watches for commits, to show that a repeated
 * run writes nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteStatement.hpp"
#include "StoreLaunch.hpp"
#include "StoreTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// In seconds: 30 days of 86'400 seconds. The age is inclusive: a purge of 2'591'999 seconds is
// left as it is, one of 2'592'000 is redacted.
constexpr double redactionAge = 2'592'000;
// Serves both as the time of the purges and as the default clock of a run. The other versions are
// mostly dated a few seconds after the reference date, far earlier than this.
const Date purgedAt(750'000'000);

// The rows of one computer's store; what other computers send arrives through a second container
// on the same file, as the mirror writes it.
struct Computer {
    // The order of these three members matters: the controller is opened from the launch, and the
    // context is a reference into the controller's container. They are initialised from top to
    // bottom and destroyed the other way round.
    Launch launch;
    std::unique_ptr<DataController> controller = launch.open();
    ModelContext& context = controller->container().mainContext();

    // The second container lives only for this call. Its save commits to the shared file, and
    // without it the inserted rows would be lost with the container. The controller's context
    // learns of them when it next fetches.
    void import(const std::function<void(ModelContext&)>& write) {
        ModelContainer mirror(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(launch.guard.store));
        write(mirror.mainContext());
        mirror.mainContext().save();
    }

    void reconcile(Date now = purgedAt) { controller->reconcileSyncedState(context, now); }

    // Reads the image bytes along with each row, so tests can compare images and not just names.
    // The rows come back in fetch order, and several cases rely on the first copy being at index
    // 0.
    std::vector<Event> rows(const UUID& id) {
        std::vector<Event> events;
        for (const auto& row : context.fetch(EventEntity::withID(id))) {
            events.push_back(EventRowMapping::event(*row, ImageBytes::included));
        }
        return events;
    }

    std::vector<EventRevision> revisions(const UUID& id) {
        std::vector<EventRevision> history;
        for (const auto& row : context.fetch(EventRevisionEntity::withEventID(id))) {
            history.push_back(EventRevisionRowMapping::revision(*row));
        }
        return history;
    }

    // Being a set, this counts different images and not attachment rows.
    std::set<std::string> attachmentHashes() {
        std::set<std::string> hashes;
        for (const auto& row : context.fetch(EventAttachmentEntity::all())) {
            hashes.insert(row->get(EventAttachmentEntity::contentHash));
        }
        return hashes;
    }

    // Counts the commits of other connections to the store file.
    std::int64_t dataVersion(SqliteConnection& watcher) {
        // SQLite changes this value for a connection when another connection commits, and the
        // numbers of two connections cannot be compared. A test therefore has to read it twice
        // through the same watcher, before and after the run in question.
        auto statement = watcher.statement("PRAGMA data_version");
        statement->step();
        return statement->columnInteger(0);
    }
};

void insertAttachment(ModelContext& context, const std::string& bytes) {
    auto row = ModelObject::make(EventAttachmentEntity::description());
    EventAttachmentRowMapping::write(EventAttachment(bytes), *row);
    context.insert(row);
}

// The zone is fixed, so two calls with the same id and name give days that a run treats as equal
// copies.
Event named(const UUID& id, const std::string& name) {
    Event event = day(id, "Asia/Shanghai");
    event.setName(name);
    return event;
}

// Without a file name the image hash plus ".png" is used, which is also the name the first case
// below expects on the row made from such a version.
Event withImage(Event event, const std::string& bytes, std::optional<std::string> file = std::nullopt) {
    event.setIconImageData(bytes);
    event.setIconFile(file ? *file : EventSyncPayload::imageHash(bytes) + ".png");
    return event;
}

// True only if the purge mark is still there while name, note and image hash are gone. A payload
// that cannot be read gives false, and so does a tombstone that still carries its name.
bool isRedactedTombstone(const EventRevision& revision) {
    const auto payload = revision.payload();
    return payload && payload->purged && payload->name.empty() && payload->note.empty() && !payload->iconImageHash;
}

// A day's history that ends in its purge: a version of the day, then its tombstone.
void insertPurgedHistory(ModelContext& context, const Event& event, Date purgeTime) {
    // The edit is dated 10 seconds before the purge, for example 749'999'990 for a purge at
    // 750'000'000. The tombstone names it as its parent, which leaves the tombstone as the only
    // current version.
    const EventRevision edit = revisionOf(payloadOf(event), Date(purgeTime.timeIntervalSinceReferenceDate() - 10));
    insertRevision(context, edit);
    insertRevision(context, revisionOf(payloadOf(event, true), purgeTime, edit.revisionID()));
}

const UUID dayID = uuid("0F000000-0000-4000-8000-000000000001");
const UUID otherID = uuid("A1000000-0000-4000-8000-000000000002");

TEST(SyncReconciliationTests, BringsEachDayInLineWithItsHistory) {
    const std::string image = patternBytes(500, 1);
    // A row of the table: arrange fills a fresh store, the run happens at the time in now, and
    // expect looks at the outcome of the first run. The lambdas hold the image by reference, so it
    // is declared before them.
    struct Case {
        const char* label;
        std::function<void(Computer&)> arrange;
        std::function<void(Computer&)> expect;
        Date now;
    };
    const std::vector<Case> cases{
        {"a version without row becomes a row with its content and image",
         [&](Computer& computer) {
             computer.import([&](ModelContext& mirror) {
                 insertRevision(mirror, revisionOf(payloadOf(withImage(named(dayID, "生日"), image)), Date(1)));
                 // The version carries the hash of its image, and the bytes travel separately as
                 // an attachment.
                 insertAttachment(mirror, image);
             });
         },
         [&](Computer& computer) {
             const auto rows = computer.rows(dayID);
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows[0].name(), "生日");
             EXPECT_EQ(rows[0].iconImageData(), image);
             EXPECT_EQ(rows[0].iconFile(), EventSyncPayload::imageHash(image) + ".png");
         },
         purgedAt},
        {"the image may come from the icon file",
         [&](Computer& computer) {
             // No attachment is inserted here, so this file is the only source of the bytes. The
             // stream is a temporary that closes at the end of the statement, which puts the
             // content on disk before the run. The version names "a/mine.png" while the file lies
             // directly in the icon folder: only the last part of the path counts.
             std::ofstream(computer.launch.icons.folder / "mine.png", std::ios::binary) << image;
             computer.import([&](ModelContext& mirror) {
                 insertRevision(mirror, revisionOf(payloadOf(withImage(named(dayID, "生日"), image, "a/mine.png")), Date(1)));
             });
         },
         [&](Computer& computer) { EXPECT_EQ(computer.rows(dayID).at(0).iconImageData(), image); },
         purgedAt},
        {"a purged day loses every row, trashed ones too, and keeps its history",
         [&](Computer& computer) {
             Event trashed = named(otherID, "旧");
             trashed.setDeletedAt(Date(1));
             insertDay(computer.context, named(dayID, "生日"));
             insertDay(computer.context, trashed);
             // These rows are saved through the controller's own context, so the purge from the
             // second container meets rows that this computer already had.
             computer.context.save();
             computer.import([&](ModelContext& mirror) {
                 insertPurgedHistory(mirror, named(dayID, "生日"), purgedAt);
                 insertPurgedHistory(mirror, trashed, purgedAt);
             });
         },
         [&](Computer& computer) {
             EXPECT_TRUE(computer.rows(dayID).empty());
             EXPECT_TRUE(computer.rows(otherID).empty());
             // Both versions stay, and unredacted, because the clock is one second short of the
             // redaction age.
             EXPECT_EQ(computer.revisions(dayID).size(), 2u);
             EXPECT_FALSE(isRedactedTombstone(computer.revisions(dayID)[0]));
         },
         purgedAt.addingTimeInterval(redactionAge - 1)},
        {"a purge that is not the only current version is never redacted",
         [&](Computer& computer) {
             computer.import([&](ModelContext& mirror) {
                 insertDay(mirror, named(dayID, "生日"));
                 insertPurgedHistory(mirror, named(dayID, "生日"), purgedAt);
                 // This version has no parent and nothing follows it, so it is current beside the
                 // tombstone. The purge still removes the row, but the history keeps its content
                 // even at ten times the redaction age, as the edited version is not settled.
                 insertRevision(mirror, revisionOf(payloadOf(named(dayID, "改过")), purgedAt));
             });
         },
         [&](Computer& computer) {
             EXPECT_TRUE(computer.rows(dayID).empty());
             for (const auto& revision : computer.revisions(dayID)) EXPECT_FALSE(isRedactedTombstone(revision));
         },
         purgedAt.addingTimeInterval(10 * redactionAge)},
        {"plain copies without history collapse into the first",
         [&](Computer& computer) {
             computer.import([&](ModelContext& mirror) {
                 insertDay(mirror, named(dayID, "生日"));
                 insertDay(mirror, named(dayID, "生日"));
                 // These two differ in nothing but the icon file name. Their bytes, and so their
                 // image hashes, are the same.
                 insertDay(mirror, withImage(named(otherID, "旅行"), image, "one.png"));
                 insertDay(mirror, withImage(named(otherID, "旅行"), image, "two.png"));
             });
         },
         [&](Computer& computer) {
             EXPECT_EQ(computer.rows(dayID).size(), 1u);
             ASSERT_EQ(computer.rows(otherID).size(), 1u) << "the file name does not count under one image hash";
             EXPECT_EQ(computer.rows(otherID)[0].iconFile(), "one.png");
             // Equal copies leave nothing to choose between, so no version is recorded for them.
             EXPECT_TRUE(computer.revisions(dayID).empty());
         },
         purgedAt},
        {"copies with different content become versions to choose from",
         [&](Computer& computer) {
             computer.import([&](ModelContext& mirror) {
                 insertDay(mirror, named(dayID, "生日"));
                 insertDay(mirror, named(dayID, "妈妈生日"));
             });
         },
         [&](Computer& computer) {
             // Both rows stay in place: which of them wins is for the user to decide in the
             // conflict.
             EXPECT_EQ(computer.rows(dayID).size(), 2u);
             const auto history = computer.revisions(dayID);
             ASSERT_EQ(history.size(), 2u);
             for (const auto& revision : history) {
                 // A recovered version is marked by this fixed device id instead of a computer's
                 // own. With no parent, neither of the two follows the other, so both are current
                 // and the day shows up as one conflict.
                 EXPECT_EQ(revision.deviceID(), "recovered-copy");
                 EXPECT_EQ(revision.parentRevisionID(), std::nullopt);
                 EXPECT_EQ(revision.createdAt(), purgedAt);
             }
             const auto conflicts = computer.controller->pendingConflicts(computer.context);
             ASSERT_EQ(conflicts.size(), 1u);
             EXPECT_EQ(conflicts[0].eventID, dayID);
         },
         purgedAt},
        {"a copy whose content never entered the history stays with the row that follows it",
         [&](Computer& computer) {
             const Event first = named(dayID, "生日");
             const Event older = named(dayID, "旧名");
             const EventRevision base = revisionOf(payloadOf(older), Date(1));
             computer.import([&](ModelContext& mirror) {
                 insertRevision(mirror, base);
                 insertRevision(mirror, revisionOf(payloadOf(first), Date(2), base.revisionID()));
                 insertDay(mirror, first);
                 insertDay(mirror, older);
                 // The name of 121 characters makes this a copy that cannot be turned into a
                 // version: the history still has its two revisions after the run.
                 insertDay(mirror, named(dayID, std::string(121, 'x')));
             });
         },
         [&](Computer& computer) {
             const auto rows = computer.rows(dayID);
             // Three rows become two. The content of "旧名" is already in the history as the base
             // version, so dropping that row loses nothing. The long-named copy exists nowhere
             // else and therefore has to stay.
             ASSERT_EQ(rows.size(), 2u) << "the copy of an older version goes, the unreadable one stays";
             EXPECT_EQ(rows[0].name(), "生日");
             EXPECT_EQ(rows[1].name(), std::string(121, 'x'));
             EXPECT_EQ(computer.revisions(dayID).size(), 2u);
         },
         purgedAt},
        {"a valid copy beside the current version and an invalid one: only the valid one becomes a version",
         [&](Computer& computer) {
             const Event first = named(dayID, "生日");
             computer.import([&](ModelContext& mirror) {
                 insertRevision(mirror, revisionOf(payloadOf(first), Date(1)));
                 insertDay(mirror, first);
                 insertDay(mirror, named(dayID, "妈妈生日"));
                 insertDay(mirror, named(dayID, std::string(121, 'x')));
             });
         },
         [&](Computer& computer) {
             // No row goes: the first equals the imported version, the second has become a
             // competing version, and the third is found in no version.
             EXPECT_EQ(computer.rows(dayID).size(), 3u);
             const auto history = computer.revisions(dayID);
             // One imported version and one recovered one. The invalid copy adds none, and it does
             // not keep its valid neighbour from being recorded either.
             ASSERT_EQ(history.size(), 2u);
             EXPECT_EQ(history[1].payload()->name, "妈妈生日");
             EXPECT_EQ(history[1].deviceID(), "recovered-copy");
         },
         purgedAt},
        {"a copy whose image cannot be an attachment still becomes a version",
         [&](Computer& computer) {
             computer.import([&](ModelContext& mirror) {
                 insertDay(mirror, named(dayID, "生日"));
                 // At 2'000'001 bytes the image gets no attachment: its hash is absent from the
                 // set expected below. The copy must still count as different from the one without
                 // an image.
                 insertDay(mirror, withImage(named(dayID, "生日"), patternBytes(2'000'001)));
                 insertDay(mirror, withImage(named(otherID, "旅行"), image));
                 insertDay(mirror, named(otherID, "旅行"));
             });
         },
         [&](Computer& computer) {
             EXPECT_EQ(computer.revisions(dayID).size(), 2u);
             EXPECT_EQ(computer.rows(dayID).size(), 2u);
             // The test inserts no attachment at all, so the one found here was made by the run
             // from the image of the other day's copy.
             EXPECT_EQ(computer.attachmentHashes(), std::set<std::string>{EventSyncPayload::imageHash(image)})
                 << "the run went on to the next day";
         },
         purgedAt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        Computer computer;
        testCase.arrange(computer);
        computer.reconcile(testCase.now);
        // Whatever the run changed must have been saved by now. A change left pending would slip
        // into the next save of this context.
        EXPECT_FALSE(computer.context.hasChanges());
        testCase.expect(computer);

        const std::size_t revisionCount = computer.context.fetch(EventRevisionEntity::all()).size();
        // Opened after the first run, so only commits of the second one can move its number.
        SqliteConnection watcher(computer.launch.guard.store, SqliteConnection::Mode::readOnly);
        const std::int64_t before = computer.dataVersion(watcher);
        // The same clock is used again, so nothing has become due in the meantime and a repeated
        // run has no reason to commit.
        computer.reconcile(testCase.now);
        EXPECT_EQ(computer.dataVersion(watcher), before) << "a second run has nothing left to write";
        EXPECT_EQ(computer.context.fetch(EventRevisionEntity::all()).size(), revisionCount);
    }
}

TEST(SyncReconciliationTests, AppliesTheVersionAgainOnceItsImageArrives) {
    Computer computer;
    const std::string image = patternBytes(300, 4);
    computer.import([&](ModelContext& mirror) {
        insertRevision(mirror, revisionOf(payloadOf(withImage(named(dayID, "生日"), image)), Date(1)));
    });
    // The version is applied without waiting for its image: the row appears at once, with no image
    // bytes.
    computer.reconcile();
    ASSERT_EQ(computer.rows(dayID).size(), 1u);
    EXPECT_EQ(computer.rows(dayID)[0].iconImageData(), std::nullopt);

    // Only the attachment is new, the history is unchanged. The run must therefore notice that the
    // row still lacks its image, and not merely look for new versions.
    computer.import([&](ModelContext& mirror) { insertAttachment(mirror, image); });
    computer.reconcile();
    EXPECT_EQ(computer.rows(dayID).at(0).iconImageData(), image);
}

TEST(SyncReconciliationTests, ARowEqualToItsVersionIsNotWritten) {
    Computer computer;
    const std::string image = patternBytes(300, 5);
    computer.import([&](ModelContext& mirror) {
        // Version and row have the same image under two file names. If the name counted as
        // content, the run would rewrite the row with "theirs.png".
        insertRevision(mirror, revisionOf(payloadOf(withImage(named(dayID, "生日"), image, "theirs.png")), Date(1)));
        insertDay(mirror, withImage(named(dayID, "生日"), image, "mine.png"));
        insertAttachment(mirror, image);
    });
    // Opened once the import has committed, so a changed number could only come from the run
    // itself.
    SqliteConnection watcher(computer.launch.guard.store, SqliteConnection::Mode::readOnly);
    const std::int64_t before = computer.dataVersion(watcher);
    computer.reconcile();
    EXPECT_EQ(computer.dataVersion(watcher), before);
    EXPECT_EQ(computer.rows(dayID).at(0).iconFile(), "mine.png") << "one image hash, so the same content";
}

TEST(SyncReconciliationTests, RedactsAnOldPurgeAndDropsTheImagesOnlyItHeld) {
    // Four images, told apart by who else names them: nobody but the purged day, a revision of
    // another day, the row of a third day, and nobody at all.
    const std::string onlyPurged = patternBytes(200, 1);
    const std::string sharedWithRevision = patternBytes(200, 2);
    const std::string sharedWithRow = patternBytes(200, 3);
    const std::string unreferenced = patternBytes(200, 4);
    const UUID thirdID = UUID::random();

    // One second below the limit and exactly on it. The first age must change nothing, the second
    // must redact.
    for (const double age : {redactionAge - 1, redactionAge}) {
        SCOPED_TRACE(age);
        Computer computer;
        computer.import([&](ModelContext& mirror) {
            const EventRevision first = revisionOf(payloadOf(withImage(named(dayID, "生日"), onlyPurged)), Date(1));
            const EventRevision second =
                revisionOf(payloadOf(withImage(named(dayID, "生日"), sharedWithRevision)), Date(2), first.revisionID());
            const EventRevision third =
                revisionOf(payloadOf(withImage(named(dayID, "生日"), sharedWithRow)), Date(3), second.revisionID());
            insertRevision(mirror, first);
            insertRevision(mirror, second);
            insertRevision(mirror, third);
            // Each version names the one before it as its parent, so the tombstone is the only
            // current version of four. It has no image itself; the three earlier versions hold the
            // images.
            insertRevision(mirror, revisionOf(payloadOf(named(dayID, "生日"), true), purgedAt, third.revisionID()));
            insertRevision(mirror, revisionOf(payloadOf(withImage(named(otherID, "旅行"), sharedWithRevision)), Date(1)));
            // The third day has a row but no revision, which shows that rows alone are enough to
            // keep an image.
            insertDay(mirror, withImage(named(thirdID, "纪念日"), sharedWithRow));
            for (const auto& bytes : {onlyPurged, sharedWithRevision, sharedWithRow, unreferenced}) {
                insertAttachment(mirror, bytes);
            }
        });
        computer.reconcile(purgedAt.addingTimeInterval(age));

        const auto history = computer.revisions(dayID);
        const bool redacted = age >= redactionAge;
        // Redaction covers the earlier versions too and not just the tombstone: each revision
        // found afterwards reads as an emptied purge.
        for (const auto& revision : history) EXPECT_EQ(isRedactedTombstone(revision), redacted);
        // The image that nobody names stays as well. A run removes images that the redacted
        // history held, and does not sweep up whatever happens to be unreferenced.
        std::set<std::string> kept{EventSyncPayload::imageHash(sharedWithRevision),
                                   EventSyncPayload::imageHash(sharedWithRow), EventSyncPayload::imageHash(unreferenced)};
        if (!redacted) kept.insert(EventSyncPayload::imageHash(onlyPurged));
        EXPECT_EQ(computer.attachmentHashes(), kept);
        if (!redacted) continue;

        SqliteConnection watcher(computer.launch.guard.store, SqliteConnection::Mode::readOnly);
        const std::int64_t before = computer.dataVersion(watcher);
        // The clock is moved on to twice the age, so the purge is even older, yet an already
        // redacted history must not be written again.
        computer.reconcile(purgedAt.addingTimeInterval(2 * age));
        EXPECT_EQ(computer.dataVersion(watcher), before) << "a history is redacted once";
    }
}

TEST(SyncReconciliationTests, AnImageWhoseCleanUpWasBlockedGoesInALaterRun) {
    Computer computer;
    const std::string image = patternBytes(200, 9);
    const UUID brokenID = UUID::random();
    computer.import([&](ModelContext& mirror) {
        insertPurgedHistory(mirror, withImage(named(dayID, "生日"), image), purgedAt);
        insertAttachment(mirror, image);
        // The revision belongs to a different day. Since its payload cannot be read, no one can
        // tell which image it names, and that blocks the removal of images but not the redaction.
        insertRevision(mirror, unreadableRevision(brokenID, Date(1)));
    });
    const Date later = purgedAt.addingTimeInterval(redactionAge);
    computer.reconcile(later);
    EXPECT_TRUE(isRedactedTombstone(computer.revisions(dayID).at(0)));
    EXPECT_EQ(computer.attachmentHashes().size(), 1u) << "an unreadable revision might still name it";

    // The redacted history no longer names the image, so from here on the pending removal has to
    // be remembered from the earlier run. The block is still there, and the image stays.
    computer.reconcile(later);
    EXPECT_EQ(computer.attachmentHashes().size(), 1u);

    // With the unreadable revision gone nothing can name the image any more, and the next run
    // makes up for the removal.
    computer.import([&](ModelContext& mirror) {
        for (const auto& row : mirror.fetch(EventRevisionEntity::withEventID(brokenID))) mirror.deleteObject(row);
    });
    computer.reconcile(later);
    EXPECT_TRUE(computer.attachmentHashes().empty());
}

TEST(SyncReconciliationTests, AnImageNamedAgainIsNoLongerDue) {
    Computer computer;
    const std::string image = patternBytes(200, 9);
    const UUID brokenID = UUID::random();
    computer.import([&](ModelContext& mirror) {
        insertPurgedHistory(mirror, withImage(named(dayID, "生日"), image), purgedAt);
        insertAttachment(mirror, image);
        insertRevision(mirror, unreadableRevision(brokenID, Date(1)));
    });
    const Date later = purgedAt.addingTimeInterval(redactionAge);
    // Leaves the image due but blocked, the same state as in the test above.
    computer.reconcile(later);
    computer.import([&](ModelContext& mirror) {
        for (const auto& row : mirror.fetch(EventRevisionEntity::withEventID(brokenID))) mirror.deleteObject(row);
        // The block goes and a new user of the image arrives together. The run that follows finds
        // the image in use and gives up the pending removal.
        insertDay(mirror, withImage(named(otherID, "旅行"), image));
    });
    computer.reconcile(later);
    computer.import([&](ModelContext& mirror) {
        for (const auto& row : mirror.fetch(EventEntity::withID(otherID))) mirror.deleteObject(row);
    });
    // The image is unreferenced again, but it is no longer pending. Had the earlier claim
    // survived, this run would delete it.
    computer.reconcile(later);
    EXPECT_EQ(computer.attachmentHashes().size(), 1u) << "only the run that redacts, or retries it, removes an image";
}

TEST(SyncReconciliationTests, TwoComputersNameTheSameCopyAlike) {
    std::vector<UUID> ids;
    for (int index = 0; index < 2; ++index) {
        Computer computer;
        computer.import([&](ModelContext& mirror) {
            insertDay(mirror, named(dayID, "生日"));
            // The two computers use different icon file names, and their runs happen at 0 and at
            // 1000 seconds. Neither may enter the revision id, or the same copy would become a
            // different version on each computer.
            insertDay(mirror, withImage(named(dayID, "妈妈生日"), "image", index == 0 ? "a.png" : "b.png"));
        });
        computer.reconcile(Date(index * 1000.0));
        for (const auto& revision : computer.revisions(dayID)) ids.push_back(revision.revisionID());
    }
    // Two computers with two recovered copies each. The ids are compared as sets, since the order
    // within one computer does not matter.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::set<UUID>(ids.begin(), ids.begin() + 2), std::set<UUID>(ids.begin() + 2, ids.end()));
}

TEST(SyncReconciliationTests, AFailedRunLeavesTheContextAsItFoundIt) {
    Computer computer;
    // One saved copy here and an equal one from the import give the run a row to remove, besides
    // the missing row it has to create.
    insertDay(computer.context, named(otherID, "旅行"));
    computer.context.save();
    computer.import([&](ModelContext& mirror) {
        insertRevision(mirror, revisionOf(payloadOf(named(dayID, "生日")), Date(1)));
        insertDay(mirror, named(otherID, "旅行"));
    });
    // The hook makes the save fail, which is after the run has already changed the context.
    computer.context.setSaveHook([](const SaveChanges&, SqliteConnection&) {
        throw ModelStoreError(ModelStoreError::Kind::storage, "disk full");
    });

    EXPECT_THROW(computer.reconcile(), ModelStoreError);
    // The context had no changes before, so the run takes back its own: the new row is gone and
    // both copies are there again.
    EXPECT_FALSE(computer.context.hasChanges());
    EXPECT_TRUE(computer.rows(dayID).empty());
    EXPECT_EQ(computer.rows(otherID).size(), 2u);

    // Inside conflict resolution the caller has changes of its own and rolls back itself.
    insertDay(computer.context, named(UUID::random(), "未保存"));
    EXPECT_THROW(computer.reconcile(), ModelStoreError);
    EXPECT_TRUE(computer.context.hasChanges());
    // The row made by the failed run is still in the context. Rolling back here would also throw
    // away the caller's unsaved day, so that step is left to the caller.
    EXPECT_EQ(computer.rows(dayID).size(), 1u);
}

TEST(SyncReconciliationTests, AStoreWithoutHistoriesIsLeftAlone) {
    // An older schema, passed straight to the revision store without a controller. The run has to
    // return quietly, with neither an exception nor a pending change.
    const auto legacy = memoryStore(KelvoSchemaV4());
    const RevisionStore revisions{std::filesystem::temp_directory_path()};
    EXPECT_NO_THROW(revisions.reconcileSyncedState(legacy->mainContext(), purgedAt));
    EXPECT_FALSE(legacy->mainContext().hasChanges());
}

}  // namespace
}  // namespace kelvo
