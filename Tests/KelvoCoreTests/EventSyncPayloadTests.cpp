/*
 * Checks the record that carries a day between devices: its JSON text, how strictly that text is
 * read, how it is filled from an Event and how two records are compared. fullPayload has a value
 * in each optional field and plainPayload is the bare start, so tests change one field at a time
 * and watch the effect. Encoding has to give the same bytes for the same payload, and decoding
 * checks size and JSON types but leaves the meaning of raw texts alone. The constructor from an
 * Event picks the format version and writes plain monthly rules out in full. Two comparisons
 * exist: == covers all fields, while sameContent ignores differences that mean nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "DayFixtures.hpp"
#include "SyncTestSupport.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::offsetDate;
using testing::plainPayload;
using testing::utcDate;
using testing::uuid;
using testing::zone;

// SHA-256 of no bytes at all, as the hash test below confirms. It also serves as a well-formed
// digest wherever the image itself does not matter.
const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

EventSyncPayload fullPayload() {
    // Sets every optional field, so that removing any one of them has to change the result. The
    // fractions .5, .25 and .125 are exact in binary and therefore have short, certain texts in
    // JSON. The slash and the quotes exercise the escaping.
    EventSyncPayload payload = plainPayload();
    payload.formatVersion = 6;
    payload.name = "端午/粽子";
    payload.calendarKindRaw = "lunar";
    payload.targetDate = Date(757382400.5);
    payload.lunarMonth = 5;
    payload.lunarDay = 5;
    payload.isLeapMonth = false;
    payload.recurrenceRaw = "lunarYearly";
    payload.startDate = Date(700000000.25);
    payload.reminderEnabled = true;
    payload.reminderHour = 8;
    payload.reminderMinute = 30;
    payload.reminderAdvanceDays = 1;
    payload.note = "包\"粽子\"";
    payload.iconFile = "icon.png";
    payload.presetIconRaw = "zongzi";
    payload.dateTimeZoneID = "Asia/Shanghai";
    payload.displayUnitRaw = "week";
    payload.displayStyleRaw = "ring";
    payload.deletedAt = Date(758000000.125);
    payload.iconImageHash = emptyDigest;
    return payload;
}

// A day of the given kind and repetition string on `targetDate`, entered in `zoneID`.
Event day(CalendarKind calendarKind, const std::string& recurrenceRaw, Date targetDate,
          std::optional<std::string> zoneID) {
    // Recurrence::none merely fills the argument; setRecurrenceRaw then puts in the given string,
    // which lets tests use strings that are no known rule.
    Event event = testing::plainDay(uuid("0F9A3C2E-1B4D-4E6F-8A7B-9C0D1E2F3A4B"), "日子", targetDate,
                                    Recurrence::none, Date(700000000));
    event.setCalendarKind(calendarKind);
    event.setDateTimeZoneID(std::move(zoneID));
    event.setRecurrenceRaw(recurrenceRaw);
    return event;
}

bool sameBits(double a, double b) {
    // Compares the bytes because == takes 0.0 and -0.0 for equal, and a lost sign would go unseen.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(EventSyncPayloadTests, JsonIsCompactWithKeysInByteOrderAndEscapedSlashes) {
    // Keys stand in byte order whatever the order of the fields, and whole seconds keep a ".0", so
    // an instant looks different from an integer such as the hour.
    EXPECT_EQ(EventSyncPayload::encode(fullPayload()),
              R"({"calendarKindRaw":"lunar","createdAt":757000000.0,"dateTimeZoneID":"Asia\/Shanghai",)"
              R"("deletedAt":758000000.125,"displayStyleRaw":"ring","displayUnitRaw":"week","formatVersion":6,)"
              R"("iconFile":"icon.png","iconImageHash":")" +
                  emptyDigest +
                  R"(","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isLeapMonth":false,"lunarDay":5,)"
                  R"("lunarMonth":5,"name":"端午\/粽子","note":"包\"粽子\"","presetIconRaw":"zongzi","purged":false,)"
                  R"("recurrenceRaw":"lunarYearly","reminderAdvanceDays":1,"reminderEnabled":true,"reminderHour":8,)"
                  R"("reminderMinute":30,"startDate":700000000.25,"targetDate":757382400.5})");

    // Optional fields without a value are left out, never written as null.
    EventSyncPayload bare = plainPayload();
    // Without its version, this payload has no optional field set. `purged` is a plain flag and is
    // written whether true or false.
    bare.formatVersion.reset();
    bare.targetDate = Date(-978307200);
    bare.purged = true;
    EXPECT_EQ(EventSyncPayload::encode(bare),
              R"({"calendarKindRaw":"solar","createdAt":757000000.0,"displayStyleRaw":"text","displayUnitRaw":"day",)"
              R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"生日","note":"","purged":true,)"
              R"("recurrenceRaw":"none","reminderAdvanceDays":0,"reminderEnabled":false,"reminderHour":9,)"
              R"("reminderMinute":0,"targetDate":-978307200.0})");
}

TEST(EventSyncPayloadTests, EncodingRoundTripsAndRepeatsItsBytes) {
    for (const EventSyncPayload& payload : {fullPayload(), plainPayload()}) {
        const std::string bytes = EventSyncPayload::encode(payload);
        EXPECT_EQ(EventSyncPayload::decode(bytes), payload) << bytes;
        // Decoding and encoding again gives the same bytes, so a payload passed along unchanged
        // keeps its text.
        EXPECT_EQ(EventSyncPayload::encode(EventSyncPayload::decode(bytes)), bytes);
        EXPECT_EQ(EventSyncPayload::encode(payload), bytes);
    }

    // Instants come back as the very same double.
    const double instants[] = {0.1 + 0.2, 3435150521.874614, -978307200.0, std::nextafter(757382400.0, 0.0),
                               1e-300, -63113904000.0, 4102444800.000001, 0.0};
    for (double seconds : instants) {
        EventSyncPayload payload = plainPayload();
        payload.targetDate = Date(seconds);
        // The negated value tests the other sign too; for the last entry it is -0.0.
        payload.startDate = Date(-seconds);
        const EventSyncPayload back = EventSyncPayload::decode(EventSyncPayload::encode(payload));
        EXPECT_TRUE(sameBits(back.targetDate.timeIntervalSinceReferenceDate(), seconds)) << seconds;
        EXPECT_TRUE(sameBits(back.startDate->timeIntervalSinceReferenceDate(), -seconds)) << seconds;
    }
}

TEST(EventSyncPayloadTests, EncodingRefusesInstantsThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // JSON has no way to write NaN or infinity, so encoding has to throw. Each payload spoils a
    // different one of the four date fields, which shows that none is left unchecked.
    std::vector<EventSyncPayload> payloads(4, plainPayload());
    payloads[0].targetDate = Date(nan);
    payloads[1].createdAt = Date(infinity);
    payloads[2].deletedAt = Date(-infinity);
    payloads[3].startDate = Date(nan);
    for (const EventSyncPayload& payload : payloads) {
        EXPECT_THROW(EventSyncPayload::encode(payload), json::EncodingError);
    }
}

TEST(EventSyncPayloadTests, DecodingChecksJsonTypesOnly) {
    const json::Value full = fullPayload().toJson();
    // Copies the full object, applies one change and sends it through real text, so the decoder
    // sees what would arrive and the changes do not add up.
    const auto decodeWith = [&](auto change) {
        json::Value object = full;
        change(object);
        return EventSyncPayload::decode(json::writeCompact(object));
    };

    const char* required[] = {"id",           "name",        "calendarKindRaw", "targetDate",
                              "recurrenceRaw", "reminderEnabled", "reminderHour", "reminderMinute",
                              "reminderAdvanceDays", "note", "displayUnitRaw", "displayStyleRaw",
                              "createdAt",    "purged"};
    for (const char* key : required) {
        // A required key has to be there and hold a value: null is refused just like a missing
        // key, and no default steps in.
        EXPECT_THROW(decodeWith([&](json::Value& object) { object.erase(key); }), json::DecodingError) << key;
        EXPECT_THROW(decodeWith([&](json::Value& object) { object[key] = nullptr; }), json::DecodingError) << key;
    }
    const char* optional[] = {"formatVersion", "lunarMonth",    "lunarDay",       "isLeapMonth", "startDate",
                              "iconFile",      "presetIconRaw", "dateTimeZoneID", "deletedAt",   "iconImageHash"};
    for (const char* key : optional) {
        // For an optional field, a missing key and null mean the same. The second check proves
        // that the field was really read from the full object, and the third that it is not
        // written back as null.
        const EventSyncPayload missing = decodeWith([&](json::Value& object) { object.erase(key); });
        const EventSyncPayload null = decodeWith([&](json::Value& object) { object[key] = nullptr; });
        EXPECT_EQ(missing, null) << key;
        EXPECT_FALSE(missing == fullPayload()) << key;
        EXPECT_FALSE(missing.toJson().contains(key)) << key;
    }

    struct Case {
        const char* key;
        json::Value value;
    };
    // Nothing is converted: "8" is no number, 1 is no true, 5.5 is no month and a date text is no
    // instant. An id has to be a string that reads as a UUID.
    const Case wrongTypes[] = {{"id", "not-a-uuid"},     {"id", 7},         {"reminderHour", "8"},
                               {"purged", 1},            {"targetDate", "2024-01-01"}, {"lunarMonth", 5.5},
                               {"isLeapMonth", "false"}, {"formatVersion", "6"},       {"name", json::Value::array()}};
    for (const Case& c : wrongTypes) {
        EXPECT_THROW(decodeWith([&](json::Value& object) { object[c.key] = c.value; }), json::DecodingError)
            << c.key << " " << c.value.dump();
    }

    // An unknown key is ignored, so an object with additional members still decodes to the same
    // payload.
    EXPECT_EQ(decodeWith([](json::Value& object) { object["colour"] = "red"; }), fullPayload());
    // Letter case in the id does not matter.
    EXPECT_EQ(decodeWith([](json::Value& object) { object["id"] = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"; }),
              fullPayload());
    // An instant written without a decimal point is accepted as well.
    EXPECT_EQ(decodeWith([](json::Value& object) { object["targetDate"] = 10; }).targetDate, Date(10));
    // Raw fields are plain texts; validation judges them later.
    const EventSyncPayload odd = decodeWith([](json::Value& object) {
        object["calendarKindRaw"] = "Lunar?";
        object["recurrenceRaw"] = "yearlyWeekday:13:9:0";
        object["displayUnitRaw"] = "";
    });
    EXPECT_EQ(odd.calendarKindRaw, "Lunar?");
    EXPECT_EQ(odd.recurrenceRaw, "yearlyWeekday:13:9:0");

    // Broken text and valid JSON that is not an object end in the same error type, so a caller has
    // one exception to catch.
    for (const char* text : {"", "{", "[]", "null", "{\"id\":"}) {
        EXPECT_THROW(EventSyncPayload::decode(text), json::DecodingError) << text;
    }
}

TEST(EventSyncPayloadTests, DecodingReadsUpToOneMebibyteAndRefusesMoreBeforeParsing) {
    EventSyncPayload large = plainPayload();
    // The plain note is empty and each n takes one byte without escaping, so filling up the
    // difference lands exactly on the limit.
    large.note.assign(EventSyncPayload::maxBytes - EventSyncPayload::encode(large).size(), 'n');
    const std::string atLimit = EventSyncPayload::encode(large);
    ASSERT_EQ(atLimit.size(), EventSyncPayload::maxBytes);
    EXPECT_EQ(EventSyncPayload::decode(atLimit), large);

    large.note.push_back('n');
    // One byte more is still encoded but no longer decoded; the limit sits on the reading side.
    EXPECT_THROW(EventSyncPayload::decode(EventSyncPayload::encode(large)), json::DecodingError);
    // Not even looked at: no JSON error could come from text that is never parsed.
    try {
        // A parser given this text would go one level deeper for each brace. The size check has to
        // come first, and its own kind and message show that it did.
        EventSyncPayload::decode(std::string(EventSyncPayload::maxBytes + 1, '{'));
        ADD_FAILURE() << "an oversized payload decoded";
    } catch (const json::DecodingError& error) {
        EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted);
        // The exact message tells the size check apart from a syntax error, which would be a
        // DecodingError too.
        EXPECT_EQ(error.description(), "payload larger than 1 MiB");
    }
}

TEST(EventSyncPayloadTests, DecodingBuildsNoMemberItDoesNotRead) {
    // Just under the limit, an unknown member of ~350,000 empty objects would take tens of
    // megabytes to build; it is skipped, and the payload reads as if it were not there.
    const EventSyncPayload payload = plainPayload();
    std::string encoded = EventSyncPayload::encode(payload);
    // Each round adds three bytes and the closing bracket one more, hence the 4: the text stays
    // below the limit.
    std::string junk = ",\"junk\":[{}";
    while (encoded.size() + junk.size() + 4 < EventSyncPayload::maxBytes) junk += ",{}";
    // Inserted before the last brace, so the junk becomes one more member of the same object.
    encoded.insert(encoded.size() - 1, junk + "]");
    ASSERT_LE(encoded.size(), EventSyncPayload::maxBytes);
    EXPECT_EQ(EventSyncPayload::decode(encoded), payload);
}

TEST(EventSyncPayloadTests, ImageHashIsLowerCaseSha256Hex) {
    EXPECT_EQ(EventSyncPayload::imageHash(""), emptyDigest);
    EXPECT_EQ(EventSyncPayload::imageHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The length is given because a C string would end at the zero byte. The digest has 32 bytes,
    // two hex digits each.
    EXPECT_EQ(EventSyncPayload::imageHash(std::string("\0\xff", 2)).size(), 64u);
}

// A lunar day gets version 6, a solar monthly rule 4, a solar yearly rule on 29 February 3, and
// the other solar rules here 2. Whether a date is 29 February depends on the zone it is read in,
// so the same instant can give 3 in one zone and 2 in another.
TEST(EventSyncPayloadTests, FormatVersionFollowsTheDaysRuleInItsOwnZone) {
    const TimeZone system = zone("America/New_York");
    // Midnight of 29 February 2024 in Shanghai: still 28 February in New York and in UTC.
    const Date shanghaiLeapDay = offsetDate(8, 2024, 2, 29);
    // 20:00 UTC on 29 February 2024: already 1 March in Shanghai.
    const Date lateLeapDay = utcDate(2024, 2, 29, 20);
    // One row gives a day and the version and repetition text expected in its payload.
    struct Case {
        CalendarKind calendarKind;
        const char* recurrenceRaw;
        Date targetDate;
        std::optional<std::string> zoneID;
        std::int64_t version;
        const char* payloadRecurrence;
    };
    // "Monthly" with a capital is not recognised as a monthly rule: it gets version 2 and goes out
    // unchanged. The lunar yearly row falls on 29 February and still gets 6, so the calendar is
    // decided before the leap day.
    const Case cases[] = {
        {CalendarKind::lunar, "monthly", shanghaiLeapDay, "Asia/Shanghai", 6, "monthly:fixedDay"},
        {CalendarKind::lunar, "yearly", shanghaiLeapDay, "Asia/Shanghai", 6, "yearly"},
        {CalendarKind::solar, "monthly", utcDate(2024, 5, 31), std::nullopt, 4, "monthly:fixedDay"},
        {CalendarKind::solar, "monthly:fixedDay", utcDate(2024, 5, 31), std::nullopt, 4, "monthly:fixedDay"},
        {CalendarKind::solar, "monthly:monthEnd", utcDate(2024, 5, 31), std::nullopt, 4, "monthly:monthEnd"},
        {CalendarKind::solar, "Monthly", utcDate(2024, 5, 31), std::nullopt, 2, "Monthly"},
        {CalendarKind::solar, "yearly", shanghaiLeapDay, "Asia/Shanghai", 3, "yearly"},
        {CalendarKind::solar, "yearly:februaryEnd", shanghaiLeapDay, "Asia/Shanghai", 3, "yearly:februaryEnd"},
        {CalendarKind::solar, "yearly", shanghaiLeapDay, "UTC", 2, "yearly"},
        {CalendarKind::solar, "yearly", shanghaiLeapDay, "America/New_York", 2, "yearly"},
        {CalendarKind::solar, "yearly", lateLeapDay, "UTC", 3, "yearly"},
        {CalendarKind::solar, "yearly", lateLeapDay, "Asia/Shanghai", 2, "yearly"},
        // No zone, or one nobody knows: the system's zone (New York) decides.
        {CalendarKind::solar, "yearly", lateLeapDay, std::nullopt, 3, "yearly"},
        {CalendarKind::solar, "yearly", lateLeapDay, "Mars/Olympus", 3, "yearly"},
        {CalendarKind::solar, "yearly", shanghaiLeapDay, "Mars/Olympus", 2, "yearly"},
        {CalendarKind::solar, "none", shanghaiLeapDay, "Asia/Shanghai", 2, "none"},
        {CalendarKind::solar, "weekly", shanghaiLeapDay, "Asia/Shanghai", 2, "weekly"},
        {CalendarKind::solar, "yearly", utcDate(2024, 3, 1), "UTC", 2, "yearly"},
        {CalendarKind::solar, "solarTerm:qingming", shanghaiLeapDay, "Asia/Shanghai", 2, "solarTerm:qingming"},
    };
    for (const Case& c : cases) {
        const Event event = day(c.calendarKind, c.recurrenceRaw, c.targetDate, c.zoneID);
        // The system zone is used just for days whose own zone is missing or unknown. In New York
        // lateLeapDay is 15:00 on 29 February, which gives 3, and shanghaiLeapDay is 11:00 on the
        // 28th, which gives 2.
        const EventSyncPayload payload(event, false, system);
        EXPECT_EQ(payload.formatVersion, c.version) << c.recurrenceRaw << " " << c.zoneID.value_or("-");
        EXPECT_EQ(payload.recurrenceRaw, c.payloadRecurrence) << c.recurrenceRaw;
        // The longer "monthly:fixedDay" is written to the payload alone; the event keeps its text.
        EXPECT_EQ(event.recurrenceRaw(), c.recurrenceRaw);
    }
}

TEST(EventSyncPayloadTests, DayFieldsAreCopiedUnchanged) {
    Event event = day(CalendarKind::solar, "weekly", utcDate(2024, 6, 1, 3), "Asia/Shanghai");
    event.setName("e\xcc\x81t\xc3\xa9");  // combining and precomposed accents, kept as typed
    event.setLunarMonth(4);  // lunar fields of a solar day are copied too
    event.setLunarDay(26);
    event.setIsLeapMonth(true);
    event.setStartDate(utcDate(2024, 1, 1));
    event.setReminderEnabled(true);
    // An hour of 25, a minute of -1 and an unknown icon name go through as they are: building a
    // payload neither corrects nor refuses values.
    event.setReminderHour(25);
    event.setReminderMinute(-1);
    event.setReminderAdvanceDays(400);
    event.setNote("备注");
    event.setIconFile("A.png");
    event.setPresetIconRaw("no-such-icon");
    event.setDisplayUnitRaw("hour");
    event.setDisplayStyleRaw("");
    event.setDeletedAt(utcDate(2024, 7, 1));

    // The second argument becomes `purged`; it is given by the caller and not derived from the
    // deletion date.
    const EventSyncPayload payload(event, true, TimeZone::utc());
    EventSyncPayload expected;
    // A solar weekly rule gets version 2, whatever the lunar fields hold. The image digest stays
    // unset because the event has no image.
    expected.formatVersion = 2;
    expected.id = event.id();
    expected.name = "e\xcc\x81t\xc3\xa9";
    expected.calendarKindRaw = "solar";
    expected.targetDate = utcDate(2024, 6, 1, 3);
    expected.lunarMonth = 4;
    expected.lunarDay = 26;
    expected.isLeapMonth = true;
    expected.recurrenceRaw = "weekly";
    expected.startDate = utcDate(2024, 1, 1);
    expected.reminderEnabled = true;
    expected.reminderHour = 25;
    expected.reminderMinute = -1;
    expected.reminderAdvanceDays = 400;
    expected.note = "备注";
    expected.iconFile = "A.png";
    expected.presetIconRaw = "no-such-icon";
    expected.dateTimeZoneID = "Asia/Shanghai";
    expected.displayUnitRaw = "hour";
    expected.displayStyleRaw = "";
    expected.createdAt = Date(700000000);
    expected.deletedAt = utcDate(2024, 7, 1);
    expected.purged = true;
    EXPECT_EQ(payload, expected);
    // Needed besides the check above, because payload equality treats both spellings of é as the
    // same text. Only this comparison of strings shows that the bytes were kept.
    EXPECT_EQ(payload.name, "e\xcc\x81t\xc3\xa9");
}

TEST(EventSyncPayloadTests, DatesCarryTheDateFieldsAndTheWholeRecurrence) {
    EventSyncPayload payload = plainPayload();
    payload.calendarKindRaw = "lunar";
    payload.lunarMonth = 8;
    payload.lunarDay = 15;
    payload.isLeapMonth = true;
    payload.recurrenceRaw = "monthly:monthEnd";
    payload.startDate = Date(100);
    payload.dateTimeZoneID = "Asia/Shanghai";

    // dates() hands over the fields that decide when the day falls, creation date included, and
    // turns the raw calendar text into its enumeration.
    const EventDates dates = payload.dates();
    EXPECT_EQ(dates.calendarKind, CalendarKind::lunar);
    EXPECT_EQ(dates.targetDate, payload.targetDate);
    EXPECT_EQ(dates.lunarMonth, 8);
    EXPECT_EQ(dates.lunarDay, 15);
    EXPECT_EQ(dates.isLeapMonth, true);
    EXPECT_EQ(dates.recurrenceRaw, "monthly:monthEnd");
    EXPECT_EQ(dates.startDate, Date(100));
    EXPECT_EQ(dates.dateTimeZoneID, "Asia/Shanghai");
    EXPECT_EQ(dates.createdAt, payload.createdAt);
    payload.calendarKindRaw = "solar";
    // The schedule is worked out from the raw repetition text, so the part after the colon has to
    // survive to give the month-end policy.
    EXPECT_EQ(payload.schedule(TimeZone::utc())->monthlyPolicy, MonthlyPolicy::monthEnd);

    // Known and unknown rules alike are passed on word for word; dates() does not interpret them.
    for (const char* raw : {"yearlyWeekday:5:2:1", "solarTerm:qingming", "bogus", "Monthly"}) {
        payload.recurrenceRaw = raw;
        EXPECT_EQ(payload.dates().recurrenceRaw, raw);
    }
    // The match is exact, and a calendar text that is not recognised is read as solar.
    payload.calendarKindRaw = "Lunar";
    EXPECT_EQ(payload.dates().calendarKind, CalendarKind::solar);
}

// The payload stands in for the day wherever a version is shown without being stored.
TEST(EventSyncPayloadTests, ScheduleAndLabelsAreTheDaysOwn) {
    // Differs from both zones used below, so a mix-up between the system zone and the zone asked
    // about can show in the results.
    const TimeZone systemZone = zone("Europe/Berlin");
    const Date now = utcDate(2025, 2, 10, 12);
    for (const Event& day : testing::daysOfEveryKind()) {
        // A plain monthly rule is spelled differently in the payload than in the day, yet schedule
        // and labels have to agree.
        const EventSyncPayload payload(day, false, systemZone);
        // Names the rule and calendar of the failing day, since the loop covers many kinds.
        const std::string label = day.recurrenceRaw() + " " + day.calendarKindRaw();
        for (const TimeZone& timeZone : {TimeZone::utc(), zone("Asia/Shanghai")}) {
            EXPECT_EQ(payload.schedule(timeZone), day.schedule(timeZone)) << label;
            EXPECT_EQ(payload.dates().dateLabelOn(now, timeZone), day.dateLabelOn(now, timeZone)) << label;
        }
        EXPECT_EQ(payload.dates().recurrenceLabel(systemZone), day.recurrenceLabel(systemZone)) << label;
    }
}

TEST(EventSyncPayloadTests, ImageDigestIsPresentExactlyWhenTheDayHasImageData) {
    Event event = day(CalendarKind::solar, "none", utcDate(2024, 6, 1), std::nullopt);
    const EventSyncPayload withoutImage(event, false, TimeZone::utc());
    EXPECT_EQ(withoutImage.iconImageHash, std::nullopt);
    // Absent in the object as well as in the text: no key, not a key with null.
    EXPECT_FALSE(withoutImage.toJson().contains("iconImageHash"));
    EXPECT_EQ(EventSyncPayload::encode(withoutImage).find("iconImageHash"), std::string::npos);

    // Image data that is empty is not the same as no image: it gets the digest of zero bytes. A
    // check for emptiness instead of presence would lose this difference.
    event.setIconImageData(std::string());
    EXPECT_EQ(EventSyncPayload(event, false, TimeZone::utc()).iconImageHash, emptyDigest);
    event.setIconImageData("abc");
    EXPECT_EQ(EventSyncPayload(event, false, TimeZone::utc()).iconImageHash, EventSyncPayload::imageHash("abc"));
}

TEST(EventSyncPayloadTests, EqualityComparesEveryFieldTextsByCanonicalEquivalence) {
    EventSyncPayload composed = fullPayload();
    EventSyncPayload decomposed = fullPayload();
    // The same word with é as one code point and as e with a combining accent. The bytes differ,
    // but the texts are canonically equivalent and the payloads are equal; the zone id is compared
    // in the same way.
    composed.note = "caf\xc3\xa9";
    decomposed.note = "cafe\xcc\x81";
    composed.dateTimeZoneID = "Europe/Z\xc3\xbcrich";
    decomposed.dateTimeZoneID = "Europe/Zu\xcc\x88rich";
    EXPECT_EQ(composed, decomposed);

    EventSyncPayload withoutStart = fullPayload();
    withoutStart.startDate.reset();
    EXPECT_FALSE(withoutStart == fullPayload());
    EventSyncPayload otherStart = fullPayload();
    // The nearest other double, a tiny fraction of a second away, already makes the payloads
    // differ: instants are compared without tolerance.
    otherStart.startDate = Date(std::nextafter(otherStart.startDate->timeIntervalSinceReferenceDate(), 0.0));
    EXPECT_FALSE(otherStart == fullPayload());
    EventSyncPayload notLeap = fullPayload();
    // Unset is not the same as false, which is what the full payload holds.
    notLeap.isLeapMonth.reset();
    EXPECT_FALSE(notLeap == fullPayload());
}

TEST(EventSyncPayloadTests, SameContentIgnoresOnlyDifferencesWithoutMeaning) {
    // Each row changes two copies of the full payload and says whether == and sameContent should
    // hold. The changes are plain function pointers, which lambdas without a capture convert to.
    struct Case {
        const char* what;
        void (*changeFirst)(EventSyncPayload&);
        void (*changeSecond)(EventSyncPayload&);
        bool equal;
        bool sameContent;
    };
    const auto none = [](EventSyncPayload&) {};
    // The version and the spelling of a plain monthly rule carry no meaning of their own. The icon
    // file name is ignored when equal digests already identify the image, but without digests it
    // is all there is to compare and so it counts. Changes to the digest, creation date, deletion,
    // purge or name remain real differences.
    const Case cases[] = {
        {"format version", [](EventSyncPayload& p) { p.formatVersion = 4; },
         [](EventSyncPayload& p) { p.formatVersion.reset(); }, false, true},
        {"plain monthly", [](EventSyncPayload& p) { p.recurrenceRaw = "monthly"; },
         [](EventSyncPayload& p) { p.recurrenceRaw = "monthly:fixedDay"; }, false, true},
        {"month end", [](EventSyncPayload& p) { p.recurrenceRaw = "monthly"; },
         [](EventSyncPayload& p) { p.recurrenceRaw = "monthly:monthEnd"; }, false, false},
        {"icon file, same digest", [](EventSyncPayload& p) { p.iconFile = "a.png"; },
         [](EventSyncPayload& p) { p.iconFile.reset(); }, false, true},
        {"icon file, no digest",
         [](EventSyncPayload& p) {
             p.iconFile = "a.png";
             p.iconImageHash.reset();
         },
         [](EventSyncPayload& p) {
             p.iconFile = "b.png";
             p.iconImageHash.reset();
         },
         false, false},
        {"digest", none, [](EventSyncPayload& p) { p.iconImageHash = EventSyncPayload::imageHash("x"); }, false,
         false},
        {"created", none, [](EventSyncPayload& p) { p.createdAt = p.createdAt.addingTimeInterval(1); }, false, false},
        {"deleted", none, [](EventSyncPayload& p) { p.deletedAt.reset(); }, false, false},
        {"purged", none, [](EventSyncPayload& p) { p.purged = true; }, false, false},
        {"name", none, [](EventSyncPayload& p) { p.name = "端午"; }, false, false},
        {"nothing", none, none, true, true},
    };
    for (const Case& c : cases) {
        // Fresh copies for each row, so that no change carries over into the next.
        EventSyncPayload first = fullPayload();
        EventSyncPayload second = fullPayload();
        c.changeFirst(first);
        c.changeSecond(second);
        EXPECT_EQ(first == second, c.equal) << c.what;
        EXPECT_EQ(first.sameContent(second), c.sameContent) << c.what;
        // Asked from both sides, because a rule that looks at one payload alone, such as whether
        // it has a digest, could make the answer depend on the order.
        EXPECT_EQ(second.sameContent(first), c.sameContent) << c.what;
    }
}

}  // namespace
}  // namespace kelvo
