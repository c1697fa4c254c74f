/*
 * Checks that days, attachments and revisions survive the trip from model object to row, through a
 * store file, and back. The round-trip tests write an object onto a row, insert and save it, then
 * call reopen(), which puts a fresh container over the same file so that the values read next come
 * from disk and not from the row still in memory. The fixture's clock, folder and container are
 * shared by the helpers and tests. Other tests watch the rows themselves: when the shared day is
 * replaced, whether reading asks for random numbers, and how a row of the wrong entity is refused.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CountingRandomSource.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "ModelStoreTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// A day with every optional field present and values that a careless mapping would lose.
Event fullDay() {
    // The creation time differs from the fixture clock's 1000.5, so a mapping that left the row's
    // own clock-made value in place would be caught.
    Event event(Date(12.75));
    event.setName("妈妈的生日 🎂");
    event.setCalendarKindRaw("lunar");
    // Negative and fractional at once: a mapping that dropped the sign or rounded to whole seconds
    // would not give -1234.5 back.
    event.setTargetDate(Date(-1234.5));
    event.setLunarMonth(8);
    event.setLunarDay(15);
    event.setIsLeapMonth(true);
    event.setRecurrenceRaw("monthly:monthEnd");
    event.setStartDate(Date(0.25));
    event.setReminderEnabled(true);
    event.setReminderHour(23);
    event.setReminderMinute(59);
    event.setReminderAdvanceDays(365);
    event.setNote("第一行\n第二行");
    event.setIconFile("icons/cake.png");
    // The length is passed because the bytes hold a NUL. Built from the bare literal, the string
    // would end after the four bytes before it instead of holding all seven.
    event.setIconImageData(std::string("\x89PNG\0\1\2", 7));
    event.setDateTimeZoneID("Asia/Shanghai");
    // Raw text has to come back as it was written even when it names no known icon, so a mapping
    // must not replace it with a default.
    event.setPresetIconRaw("not an icon");
    event.setDisplayUnitRaw("hour");
    event.setDisplayStyleRaw("ring");
    event.setDeletedAt(Date(99.5));
    return event;
}

// Compares field by field so that a failure names the field that was lost. The image bytes are
// compared too, so a day read with the image omitted matches only a day that carries none.
void expectSameDay(const Event& actual, const Event& expected) {
    EXPECT_EQ(actual.id(), expected.id());
    EXPECT_EQ(actual.name(), expected.name());
    EXPECT_EQ(actual.calendarKindRaw(), expected.calendarKindRaw());
    EXPECT_EQ(actual.targetDate(), expected.targetDate());
    EXPECT_EQ(actual.lunarMonth(), expected.lunarMonth());
    EXPECT_EQ(actual.lunarDay(), expected.lunarDay());
    EXPECT_EQ(actual.isLeapMonth(), expected.isLeapMonth());
    EXPECT_EQ(actual.recurrenceRaw(), expected.recurrenceRaw());
    EXPECT_EQ(actual.startDate(), expected.startDate());
    EXPECT_EQ(actual.reminderEnabled(), expected.reminderEnabled());
    EXPECT_EQ(actual.reminderHour(), expected.reminderHour());
    EXPECT_EQ(actual.reminderMinute(), expected.reminderMinute());
    EXPECT_EQ(actual.reminderAdvanceDays(), expected.reminderAdvanceDays());
    EXPECT_EQ(actual.note(), expected.note());
    EXPECT_EQ(actual.iconFile(), expected.iconFile());
    EXPECT_EQ(actual.iconImageData(), expected.iconImageData());
    EXPECT_EQ(actual.dateTimeZoneID(), expected.dateTimeZoneID());
    EXPECT_EQ(actual.presetIconRaw(), expected.presetIconRaw());
    EXPECT_EQ(actual.displayUnitRaw(), expected.displayUnitRaw());
    EXPECT_EQ(actual.displayStyleRaw(), expected.displayStyleRaw());
    EXPECT_EQ(actual.createdAt(), expected.createdAt());
    EXPECT_EQ(actual.deletedAt(), expected.deletedAt());
}

class EventMappingTest : public ::testing::Test {
protected:
    // Closes the current container before opening the next on the same file, so the two never
    // overlap. The returned context belongs to the new container: a reference kept from an earlier
    // call dangles after the next one.
    ModelContext& reopen() {
        container.reset();
        container = std::make_unique<ModelContainer>(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        return container->mainContext();
    }

    // New rows take their creation time from the clock.
    Clock::ScopedOverride clock{Date(1000.5)};
    // The order of these members matters. The path is built from the folder, and since members are
    // destroyed in reverse, the container closes the file before the folder goes.
    TemporaryFolder folder;
    std::filesystem::path file = folder.file("days.store");
    std::unique_ptr<ModelContainer> container;
};

TEST_F(EventMappingTest, ADayComesBackFromTheStoreFieldForField) {
    // The second day has nothing set beyond its creation time, so absent optional values are
    // covered as well as present ones. Both days go into the same file, one after the other.
    for (const Event& day : {fullDay(), Event(Date(1000.5))}) {
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(day, *row, ImageBytes::included);
        reopen().insert(row);
        container->mainContext().save();

        // Fetching by id keeps the first day's row out of the second round's result, where the
        // file holds two rows. The size is asserted because rows[0] is read next.
        const auto rows = reopen().fetch(EventEntity::withID(day.id()));
        ASSERT_EQ(rows.size(), 1u);
        expectSameDay(EventRowMapping::event(*rows[0], ImageBytes::included), day);
    }
}

TEST_F(EventMappingTest, WithTheImageOmittedTheBytesAreNeitherReadNorCleared) {
    auto row = ModelObject::make(EventEntity::description());
    const Event day = fullDay();
    EventRowMapping::write(day, *row, ImageBytes::included);
    reopen().insert(row);
    container->mainContext().save();

    auto& context = reopen();
    const auto stored = context.fetch(EventEntity::all())[0];
    // The row does hold seven image bytes here; omitting them gives an empty optional, the same
    // value a day without an image would have.
    Event withoutImage = EventRowMapping::event(*stored, ImageBytes::omitted);
    EXPECT_EQ(withoutImage.iconImageData(), std::nullopt);

    // The day now says it has no image. With the image omitted, the write must pass over that
    // field instead of storing the empty value, and equal values in the other fields must not mark
    // the row as changed.
    EventRowMapping::write(withoutImage, *stored, ImageBytes::omitted);
    EXPECT_FALSE(context.hasChanges()) << "writing back what the row holds is no change";
    withoutImage.setName("renamed");
    // This write does change the row, so the save that follows would carry a cleared image to disk
    // if the omitted field were touched.
    EventRowMapping::write(withoutImage, *stored, ImageBytes::omitted);
    context.save();
    const auto reread = reopen().fetch(EventEntity::all())[0];
    EXPECT_EQ(reread->get(EventEntity::name), "renamed");
    // Only a read that includes the image, made after reopening, shows that the bytes outlived the
    // rename in the file.
    EXPECT_EQ(EventRowMapping::event(*reread, ImageBytes::included).iconImageData(), day.iconImageData());
}

// Readers holding many rows share one day per row: it must be the row's day after every way a
// value can change, and stay the same object while nothing changed.
TEST_F(EventMappingTest, TheSharedDayIsTheRowsDayAfterEveryChangeAndOneObjectWhileNoneHappens) {
    auto& context = reopen();
    auto row = ModelObject::make(EventEntity::description());
    EventRowMapping::write(fullDay(), *row, ImageBytes::included);
    // The steps run in order and build on each other. The rollback, for instance, takes deletedAt
    // from 5 back to the saved 99.5 but keeps the new name, because an earlier step had saved it.
    const struct {
        const char* change;
        std::function<void()> make;
        bool changesTheDay;
    } cases[] = {
        {"a value set while the row is transient", [&] { row->set(EventEntity::name, std::string("还没存")); }, true},
        {"the insert", [&] { context.insert(row); }, false},
        {"a saved rename", [&] {
             // The set is what changes the day here. The following step saves with nothing pending
             // and expects the same object, so saving alone is no reason to replace it.
             row->set(EventEntity::name, std::string("外婆生日"));
             context.save();
         }, true},
        {"a save with nothing changed", [&] { context.save(); }, false},
        {"the day moved to the trash, unsaved", [&] { row->set(EventEntity::deletedAt, std::optional<Date>(Date(5))); },
         true},
        {"its rollback", [&] { context.rollback(); }, true},
        {"the same name written again", [&] { row->set(EventEntity::name, std::string("外婆生日")); }, false},
        {"a fetch of the row", [&] { ASSERT_EQ(context.fetch(EventEntity::all()).front(), row); }, false},
    };
    // Taken before the first step, so that even a change to a row no context holds yet has an
    // earlier day to be compared with.
    EventReference shared = EventRowMapping::sharedEvent(*row);
    for (const auto& step : cases) {
        SCOPED_TRACE(step.change);
        step.make();
        const EventReference now = EventRowMapping::sharedEvent(*row);
        // The shared day is checked against a fresh reading without the image, which means it
        // carries no image bytes itself.
        expectSameDay(*now, EventRowMapping::event(*row, ImageBytes::omitted));
        EXPECT_EQ(now == shared, !step.changesTheDay) << "one object while the row stays as it is";
        // Asking twice with nothing in between must give one object, also right after a step that
        // replaced it.
        EXPECT_EQ(now, EventRowMapping::sharedEvent(*row));
        // Moves the baseline on, so each step is judged against the one before it and not against
        // the first day.
        shared = now;
    }
}

TEST_F(EventMappingTest, AnAttachmentComesBackWithItsHashAndBytes) {
    // Three million bytes are far more than one database page can hold (65536 at most), so the
    // value has to be stored and read across many pages.
    const EventAttachment attachment(std::string(3'000'000, '\x5a'));
    auto row = ModelObject::make(EventAttachmentEntity::description());
    EventAttachmentRowMapping::write(attachment, *row);
    reopen().insert(row);
    container->mainContext().save();

    // The lookup goes by hash, so the row is found only if the hash column was written, not just
    // the bytes.
    const auto rows = reopen().fetch(EventAttachmentEntity::withContentHash(attachment.contentHash()));
    ASSERT_EQ(rows.size(), 1u);
    const EventAttachment reread = EventAttachmentRowMapping::attachment(*rows[0]);
    EXPECT_EQ(reread.contentHash(), attachment.contentHash());
    EXPECT_EQ(reread.content(), attachment.content());
}

TEST_F(EventMappingTest, ARevisionComesBackFieldByField) {
    const UUID parent = UUID::random();
    const UUID settled = UUID::random();
    EventSyncPayload payload;
    // A quote and a slash are characters that text encodings often escape, so the name shows
    // whether encoding and decoding undo each other.
    payload.name = "春节 \"/";
    // The parent is also listed among the resolved revisions, after the settled one. The list must
    // come back in this order, and the double mention must not be merged away.
    const EventRevision revision(UUID::random(), UUID::random(), parent, "设备-1", Date(-0.5), payload, {settled, parent});
    auto row = ModelObject::make(EventRevisionEntity::description());
    EventRevisionRowMapping::write(revision, *row);
    reopen().insert(row);
    container->mainContext().save();

    const auto rows = reopen().fetch(EventRevisionEntity::withEventID(revision.eventID()));
    ASSERT_EQ(rows.size(), 1u);
    const EventRevision reread = EventRevisionRowMapping::revision(*rows[0]);
    EXPECT_EQ(reread.revisionID(), revision.revisionID());
    EXPECT_EQ(reread.parentRevisionID(), parent);
    EXPECT_EQ(reread.deviceID(), "设备-1");
    EXPECT_EQ(reread.createdAt(), Date(-0.5));
    // The encoded payload is compared as it stands first; the decoded one follows, and is asserted
    // to exist before its name is read.
    EXPECT_EQ(reread.payloadData(), revision.payloadData());
    EXPECT_EQ(reread.resolvedRevisionIDs(), (std::vector<UUID>{settled, parent}));
    ASSERT_TRUE(reread.payload());
    EXPECT_EQ(reread.payload()->name, payload.name);

    EventRevision firstRevision = revision;
    // The row already holds a parent, so writing a revision without one must clear that value. A
    // mapping that skipped absent values would leave the old parent behind.
    firstRevision.setParentRevisionID(std::nullopt);
    EventRevisionRowMapping::write(firstRevision, *rows[0]);
    EXPECT_EQ(EventRevisionRowMapping::revision(*rows[0]).parentRevisionID(), std::nullopt);
}

// Reading is what the window does for every row, many times a change; a random id costs a call into
// the system's random source and is thrown away at once.
TEST_F(EventMappingTest, ReadingStoredRowsMakesNoRandomIds) {
    const Event day = fullDay();
    // Takes the day's id, so that the payload, the revision and the stored day all speak of the
    // same event.
    Event recorded(day.id(), Date(2.5));
    recorded.setName("春节");
    const EventRevision revision(UUID::random(), day.id(), std::nullopt, "设备-1", Date(3.5),
                                 EventSyncPayload(recorded, false, TimeZone::utc()), {});
    {
        // This reference is confined to the block because the reopen() after it destroys the
        // context it refers to.
        ModelContext& context = reopen();
        auto dayRow = ModelObject::make(EventEntity::description());
        EventRowMapping::write(day, *dayRow, ImageBytes::included);
        context.insert(dayRow);
        auto revisionRow = ModelObject::make(EventRevisionEntity::description());
        EventRevisionRowMapping::write(revision, *revisionRow);
        context.insert(revisionRow);
        auto attachmentRow = ModelObject::make(EventAttachmentEntity::description());
        EventAttachmentRowMapping::write(EventAttachment("image bytes"), *attachmentRow);
        context.insert(attachmentRow);
        context.save();
    }
    ModelContext& context = reopen();
    const auto dayRows = context.fetch(EventEntity::all());
    const auto revisionRows = context.fetch(EventRevisionEntity::all());
    const auto attachmentRows = context.fetch(EventAttachmentEntity::all());
    ASSERT_EQ(dayRows.size() + revisionRows.size() + attachmentRows.size(), 3u);

    // Counting starts only now: the ids made for the test data and the fetching of the rows stay
    // out of it, and what is counted is the mapping of rows already in hand.
    CountingRandomSource random;
    for (const ImageBytes image : {ImageBytes::omitted, ImageBytes::included}) {
        EXPECT_EQ(EventRowMapping::event(*dayRows[0], image).id(), day.id());
    }
    const EventRevision reread = EventRevisionRowMapping::revision(*revisionRows[0]);
    EXPECT_EQ(reread.revisionID(), revision.revisionID());
    EXPECT_EQ(reread.eventID(), day.id());
    EXPECT_EQ(EventAttachmentRowMapping::attachment(*attachmentRows[0]).content(), "image bytes");
    // Checking what the revision says builds a day of it too.
    reread.payload()->validate(day.id(), TimeZone::utc());
    // Covers all the readings above: the day with and without its image, the revision, the
    // attachment and the validation.
    EXPECT_EQ(random.calls(), 0);
}

TEST_F(EventMappingTest, RowsOfAnotherEntityAreRefused) {
    // These rows are in no store, so the refusal depends on the row's entity alone. Both
    // directions are tried: reading a day or a revision from the wrong row, and writing an
    // attachment onto one.
    const auto revision = ModelObject::make(EventRevisionEntity::description());
    EXPECT_THROW(EventRowMapping::event(*revision, ImageBytes::omitted), std::logic_error);
    EXPECT_THROW(EventAttachmentRowMapping::write(EventAttachment(), *revision), std::logic_error);
    const auto day = ModelObject::make(EventEntity::description());
    EXPECT_THROW(EventRevisionRowMapping::revision(*day), std::logic_error);
}

}  // namespace
}  // namespace kelvo
