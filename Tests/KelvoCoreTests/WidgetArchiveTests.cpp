/*
 * Exercises the path from a day to the archive the widgets read and back. A WidgetEvent is built
 * from an Event, a WidgetArchive gathers such records with zones, sort mode and themes, toJson and
 * the compact writer make text of it, and decode reads that text again. Decoding fails in two ways
 * that the tests keep apart: FileError for a text that is too large or breaks a rule of the
 * archive, and json::DecodingError for content that cannot be read as one. Small helpers build
 * valid records and archives, which single tests then alter.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "DayFixtures.hpp"
#include "StringEnumerationPrinting.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::numberedID;
using testing::utcDate;
using testing::zone;

const UUID dayID = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The reminder, note and icon file are set away from the defaults, so the day is not a bare one.
// The name is a parameter because the automatic symbol can depend on it.
Event makeDay(std::string name = "周末") {
    Event day = testing::plainDay(dayID, std::move(name), utcDate(2024, 5, 12), Recurrence::none, utcDate(2024, 1, 1));
    day.setReminderEnabled(true);
    day.setReminderHour(20);
    day.setReminderMinute(30);
    day.setReminderAdvanceDays(2);
    day.setNote("记得");
    day.setIconFile("icon.png");
    return day;
}

// Builds a record directly, without going through an Event. The number determines the id, the name
// and the date, so different numbers give different records: record(1) falls on 2 March 2024, one
// day of 86400 seconds after 1 March.
WidgetEvent record(int number) {
    WidgetEvent event;
    event.id = numberedID(number);
    event.name = "日子 " + std::to_string(number);
    event.targetDate = utcDate(2024, 3, 1).addingTimeInterval(86400.0 * number);
    event.recurrenceRaw = "none";
    event.createdAt = utcDate(2024, 1, 1);
    event.symbol = "calendar";
    return event;
}

// Date(0) is the start of 2001, the reference date of the JSON form. The configured and the system
// zone differ on purpose, so that mixing them up shows.
WidgetArchive archive(std::vector<WidgetEvent> events) {
    return WidgetArchive(std::move(events), Date(0), "Asia/Shanghai", "Europe/Berlin", SortMode::daysAsc,
                         ThemeTokens::fallback(), ThemeTokens::fallback());
}

// Numbers run from 1 to count, so the ids are distinct, as decode requires.
std::vector<WidgetEvent> records(int count) {
    std::vector<WidgetEvent> events;
    for (int number = 1; number <= count; ++number) events.push_back(record(number));
    return events;
}

// Gives the text that decode takes. A number JSON cannot hold makes toJson throw before anything
// is written.
std::string encoded(const WidgetArchive& archive) {
    return json::writeCompact(archive.toJson());
}

// Passes only if the action throws a FileError of the given kind. Returning normally adds a
// failure, and an exception of another type is not caught here but reaches GoogleTest, which fails
// the test.
void expectFileError(const std::function<void()>& action, FileError::Kind kind) {
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
    }
}

}  // namespace

TEST(WidgetEventTests, MonthlyRulesAreArchivedInTheirExplicitFormOthersAsStored) {
    // Only the short form "monthly" is rewritten. A text that names no known rule, such as
    // "fortnightly", is copied unchanged.
    const struct {
        const char* stored;
        const char* archived;
    } cases[] = {
        {"monthly", "monthly:fixedDay"},
        {"monthly:fixedDay", "monthly:fixedDay"},
        {"monthly:monthEnd", "monthly:monthEnd"},
        {"none", "none"},
        {"yearly:februaryEnd", "yearly:februaryEnd"},
        {"yearlyWeekday:5:2:1", "yearlyWeekday:5:2:1"},
        {"solarTerm:qingming", "solarTerm:qingming"},
        {"fortnightly", "fortnightly"},
    };
    for (const auto& [stored, archived] : cases) {
        SCOPED_TRACE(stored);
        Event day = makeDay();
        day.setRecurrenceRaw(stored);
        EXPECT_EQ(WidgetEvent(day, false, 0, std::nullopt).recurrenceRaw, archived);
    }
}

TEST(WidgetEventTests, SymbolIsThePresetIconElseTheTermsIconElseTheAutomaticOne) {
    // The rows go down the order of precedence. A known preset wins over the term; an unknown
    // preset counts as none; a rule with a surplus part, "solarTerm:qingming:extra", names no
    // term, so the automatic choice gives "calendar". In the last row the term is empty and the
    // icon comes from the name 冬至.
    const struct {
        std::optional<std::string> presetIconRaw;
        const char* recurrenceRaw;
        const char* name;
        const char* symbol;
    } cases[] = {
        {"gift", "solarTerm:qingming", "周末", "gift"},
        {std::nullopt, "solarTerm:qingming", "周末", "term_qingming"},
        {"no-such-icon", "solarTerm:dongzhi", "周末", "term_dongzhi"},
        {"no-such-icon", "none", "妈妈生日", "birthday"},
        {std::nullopt, "solarTerm:qingming:extra", "周末", "calendar"},
        {std::nullopt, "solarTerm:", "冬至", "term_dongzhi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recurrenceRaw);
        Event day = makeDay(c.name);
        day.setPresetIconRaw(c.presetIconRaw);
        day.setRecurrenceRaw(c.recurrenceRaw);
        EXPECT_EQ(WidgetEvent(day, false, 0, std::nullopt).symbol, c.symbol);
    }
    // There is neither a preset nor a term here, and the name suggests nothing, so the lunar
    // calendar decides the automatic symbol.
    Event lunar = makeDay();
    lunar.setCalendarKind(CalendarKind::lunar);
    EXPECT_EQ(WidgetEvent(lunar, false, 0, std::nullopt).symbol, "moon");
}

TEST(WidgetEventTests, LongNamesAreCutTo160CharactersButTheIconComesFromTheWholeName) {
    // The name has 200 characters, and the cut removes the last 40 including 生日. The birthday
    // symbol can therefore only come from the uncut name.
    const std::string name = std::string(198, 'a') + "生日";
    const WidgetEvent event(makeDay(name), false, 0, std::nullopt);
    EXPECT_EQ(event.name, std::string(160, 'a'));
    EXPECT_EQ(event.symbol, "birthday");

    // Characters, not bytes or code points: a flag is one character of eight bytes.
    std::string flags;
    for (int i = 0; i < 170; ++i) flags += "\U0001F1E8\U0001F1F3";
    // 170 flags are 340 code points. Counting those would keep just 80 flags, whereas the expected
    // text has 160 flags in 1280 bytes.
    EXPECT_EQ(WidgetEvent(makeDay(flags), false, 0, std::nullopt).name, flags.substr(0, 160 * 8));
}

TEST(WidgetEventTests, CopiesTheDayAndReadsUnknownRawTextsThroughTheAccessors) {
    Event day = makeDay();
    day.setCalendarKindRaw("lunar");
    day.setLunarMonth(8);
    day.setLunarDay(15);
    day.setIsLeapMonth(false);
    day.setStartDate(utcDate(2023, 5, 12));
    day.setDateTimeZoneID("America/New_York");
    // This names no known unit, so the record is expected to hold the fallback, day, while the
    // known style "ring" on the next line is kept.
    day.setDisplayUnitRaw("fortnight");
    day.setDisplayStyleRaw("ring");

    // The pin, the sort order and the icon bytes are arguments of the constructor and are not read
    // from the day. The length is given explicitly for the binary icon data.
    const WidgetEvent event(day, true, 2.5, std::string("\x89PNG", 4));
    EXPECT_EQ(event.id, dayID);
    EXPECT_EQ(event.targetDate, utcDate(2024, 5, 12));
    EXPECT_EQ(event.calendarKind, CalendarKind::lunar);
    EXPECT_EQ(event.lunarMonth, 8);
    EXPECT_EQ(event.lunarDay, 15);
    EXPECT_EQ(event.isLeapMonth, false);
    EXPECT_EQ(event.startDate, utcDate(2023, 5, 12));
    EXPECT_EQ(event.createdAt, utcDate(2024, 1, 1));
    EXPECT_EQ(event.dateTimeZoneID, "America/New_York");
    EXPECT_EQ(event.displayUnit, DisplayUnit::day);
    EXPECT_EQ(event.displayStyle, DisplayStyle::ring);
    EXPECT_TRUE(event.pinned);
    EXPECT_EQ(event.sortOrder, 2.5);
    EXPECT_EQ(event.iconData, std::string("\x89PNG", 4));

    // Neither text is a known value, so the record falls back to the solar calendar and the text
    // style.
    day.setCalendarKindRaw("gregorian");
    day.setDisplayStyleRaw("fancy");
    const WidgetEvent fallback(day, false, 0, std::nullopt);
    EXPECT_EQ(fallback.calendarKind, CalendarKind::solar);
    EXPECT_EQ(fallback.displayStyle, DisplayStyle::text);
}

TEST(WidgetEventTests, TurnsBackIntoADayWithTheModelsDefaultsForTheRest) {
    WidgetEvent event = record(7);
    event.calendarKind = CalendarKind::lunar;
    event.lunarMonth = 1;
    event.lunarDay = 30;
    event.isLeapMonth = true;
    event.recurrenceRaw = "lunarYearly";
    event.startDate = utcDate(2020, 1, 1);
    event.dateTimeZoneID = "Asia/Tokyo";
    event.displayUnit = DisplayUnit::week;
    event.displayStyle = DisplayStyle::percent;
    event.pinned = true;
    event.symbol = "gift";
    event.iconData = "png";

    // The record's symbol and icon bytes do not come back: the preset icon and image data of the
    // new day are absent although the record has "gift" and "png". Code that needs them must take
    // them from the record.
    const Event day = event.event();
    EXPECT_EQ(day.id(), event.id);
    EXPECT_EQ(day.name(), event.name);
    EXPECT_EQ(day.targetDate(), event.targetDate);
    EXPECT_EQ(day.calendarKindRaw(), "lunar");
    EXPECT_EQ(day.lunarMonth(), 1);
    EXPECT_EQ(day.lunarDay(), 30);
    EXPECT_EQ(day.isLeapMonth(), true);
    EXPECT_EQ(day.recurrenceRaw(), "lunarYearly");
    EXPECT_EQ(day.startDate(), utcDate(2020, 1, 1));
    EXPECT_EQ(day.createdAt(), event.createdAt);
    EXPECT_EQ(day.dateTimeZoneID(), "Asia/Tokyo");
    EXPECT_EQ(day.displayUnitRaw(), "week");
    EXPECT_EQ(day.displayStyleRaw(), "percent");
    // A record has no reminder, note or deletion time to give, so these are the values of a fresh
    // day: reminder off and set to 9:00 on the day itself.
    EXPECT_FALSE(day.reminderEnabled());
    EXPECT_EQ(day.reminderHour(), 9);
    EXPECT_EQ(day.reminderMinute(), 0);
    EXPECT_EQ(day.reminderAdvanceDays(), 0);
    EXPECT_EQ(day.note(), "");
    EXPECT_EQ(day.iconFile(), std::nullopt);
    EXPECT_EQ(day.iconImageData(), std::nullopt);
    EXPECT_EQ(day.presetIconRaw(), std::nullopt);
    EXPECT_EQ(day.deletedAt(), std::nullopt);

    // A repetition string the typed accessors would not keep still arrives unchanged.
    event.recurrenceRaw = "monthly:someday";
    EXPECT_EQ(event.event().recurrenceRaw(), "monthly:someday");
}

// The widgets compute a day's rows from its record: they must find the dates the day itself has.
TEST(WidgetEventTests, ScheduleProgressAndDateLabelAreTheDaysOwn) {
    const Date now = utcDate(2025, 2, 10, 12);
    for (const Event& day : testing::daysOfEveryKind()) {
        const WidgetEvent event(day, false, 0, std::nullopt);
        const std::string label = day.recurrenceRaw() + " " + day.calendarKindRaw();
        // Two zones are tried because the same instant can belong to different calendar days:
        // Shanghai is eight hours ahead of UTC.
        for (const TimeZone& timeZone : {TimeZone::utc(), zone("Asia/Shanghai")}) {
            EXPECT_EQ(event.schedule(timeZone), day.schedule(timeZone)) << label;
            EXPECT_EQ(event.dates().dateLabelOn(now, timeZone), day.dateLabelOn(now, timeZone)) << label;
            const std::optional<Date> next = day.nextDate(now, timeZone);
            // Progress is measured towards a next date, so a day without one is compared only by
            // its schedule and label.
            if (!next) continue;
            EXPECT_EQ(event.dates().progress(*next, now, timeZone), day.progress(*next, now, timeZone)) << label;
        }
    }
}

TEST(WidgetArchiveJsonTests, DatesCountFrom2001BytesAreBase64AndIDsUpperCase) {
    WidgetEvent event = record(1);
    event.id = *UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    // The start of 1970 lies 11323 days before the reference date, and 11323 * 86400 gives the
    // -978307200 expected below.
    event.targetDate = Date::fromSecondsSince1970(0);
    event.createdAt = Date(0.25);
    // Four bytes fill one Base64 group of three and leave one byte over, so the text ends in two
    // padding signs: "iVBORw==".
    event.iconData = std::string("\x89\x50\x4E\x47", 4);
    WidgetArchive subject = archive({event});
    subject.generatedAt = utcDate(2001, 1, 1);

    const json::Value object = json::parse(encoded(subject));
    EXPECT_EQ(object["version"], 1);
    EXPECT_EQ(object["generatedAt"], 0);
    EXPECT_EQ(object["configuredTimeZoneID"], "Asia/Shanghai");
    EXPECT_EQ(object["systemTimeZoneID"], "Europe/Berlin");
    EXPECT_EQ(object["sortMode"], "daysAsc");
    EXPECT_EQ(object["lightTheme"], ThemeTokens::fallback().toJson());
    const json::Value& written = object["events"][0];
    EXPECT_EQ(written["id"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(written["targetDate"], -978307200);
    EXPECT_EQ(written["createdAt"], 0.25);
    EXPECT_EQ(written["iconData"], "iVBORw==");
    EXPECT_EQ(written["calendarKind"], "solar");
    EXPECT_EQ(written["displayUnit"], "day");
    EXPECT_EQ(written["displayStyle"], "text");
    EXPECT_EQ(written["pinned"], false);
    EXPECT_EQ(written["sortOrder"], 0);
    EXPECT_EQ(written["symbol"], "calendar");
}

TEST(WidgetArchiveJsonTests, AbsentFieldsAreLeftOutAndNullReadsAsAbsent) {
    WidgetArchive subject = archive({record(1)});
    subject.configuredTimeZoneID = std::nullopt;
    const json::Value object = json::parse(encoded(subject));
    EXPECT_FALSE(object.contains("configuredTimeZoneID"));
    for (const char* key : {"lunarMonth", "lunarDay", "isLeapMonth", "startDate", "dateTimeZoneID", "iconData"}) {
        // An absent value must have no key at all; writing null would fail here, even though the
        // reader accepts it.
        EXPECT_FALSE(object["events"][0].contains(key)) << key;
    }
    // Leaving a field out loses nothing: decoding gives an archive equal to the one that was
    // written.
    EXPECT_EQ(WidgetArchive::decode(encoded(subject)), subject);

    // The same archive with explicit nulls and one unknown member must decode to an equal value,
    // so a writer may use either form for absent fields.
    json::Value withNulls = object;
    withNulls["configuredTimeZoneID"] = nullptr;
    withNulls["events"][0]["iconData"] = nullptr;
    withNulls["events"][0]["startDate"] = nullptr;
    withNulls["events"][0]["lunarMonth"] = nullptr;
    withNulls["events"][0]["unknown"] = "ignored";
    EXPECT_EQ(WidgetArchive::decode(json::writeCompact(withNulls)), subject);
}

TEST(WidgetArchiveJsonTests, EveryFieldSurvivesTheRoundTrip) {
    WidgetEvent full = record(1);
    full.calendarKind = CalendarKind::lunar;
    full.lunarMonth = 12;
    full.lunarDay = 30;
    full.isLeapMonth = false;
    full.recurrenceRaw = "lunarYearly";
    // 123.456789 has no exact binary form, so it comes back equal only if the writer emits enough
    // digits.
    full.startDate = Date(123.456789);
    full.dateTimeZoneID = "Asia/Taipei";
    full.displayUnit = DisplayUnit::year;
    full.displayStyle = DisplayStyle::bar;
    full.pinned = true;
    full.sortOrder = -3.75;
    full.symbol = "moon";
    // Holds a zero byte and a byte that is never valid in UTF-8, so the data survives only as
    // encoded bytes, not as plain text. The explicit length keeps the literal from ending at its
    // first byte.
    full.iconData = std::string("\0\xff\x10", 3);
    WidgetEvent empty = record(2);
    // An empty icon is present but has no bytes, and it must not turn into an absent one on the
    // way.
    empty.iconData = std::string();

    WidgetArchive subject = archive({full, empty, record(3)});
    subject.generatedAt = Date(757382400.125);
    subject.sortMode = SortMode::manual;
    subject.darkTheme.accent = "#112233";
    const WidgetArchive decoded = WidgetArchive::decode(encoded(subject));
    EXPECT_EQ(decoded, subject);
    EXPECT_EQ(decoded.events[1].iconData, std::string());
}

TEST(WidgetArchiveJsonTests, NumbersJsonCannotHoldAreAnEncodingError) {
    WidgetArchive subject = archive({record(1)});
    subject.events[0].createdAt = Date(std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(subject.toJson(), json::EncodingError);
    // The archive is built anew for each number, so that the previous bad value cannot be the one
    // that makes toJson throw.
    subject = archive({record(1)});
    subject.events[0].sortOrder = std::numeric_limits<double>::infinity();
    EXPECT_THROW(subject.toJson(), json::EncodingError);
    subject = archive({});
    subject.generatedAt = Date(std::numeric_limits<double>::infinity());
    EXPECT_THROW(subject.toJson(), json::EncodingError);
}

TEST(WidgetArchiveTests, TimeZoneIsTheConfiguredOneWhenValidElseTheReadersOwn) {
    const TimeZone reader = zone("America/Chicago");
    WidgetArchive subject = archive({});
    // Berlin never appears in the results below: without a usable configured zone the answer is
    // the zone passed in by the reader, not the one recorded by the writer.
    subject.systemTimeZoneID = "Europe/Berlin";
    subject.configuredTimeZoneID = "Asia/Tokyo";
    EXPECT_EQ(subject.timeZone(reader).identifier(), "Asia/Tokyo");
    subject.configuredTimeZoneID = std::nullopt;
    EXPECT_EQ(subject.timeZone(reader).identifier(), "America/Chicago");
    // An unknown name set directly on the object is treated as absent, while decode refuses an
    // archive that has one.
    subject.configuredTimeZoneID = "Mars/Olympus_Mons";
    EXPECT_EQ(subject.timeZone(reader).identifier(), "America/Chicago");
}

TEST(WidgetArchiveTests, SameContentIgnoresOnlyTheGenerationTime) {
    const WidgetArchive base = archive(records(2));
    // Each change touches one part of a copy, so a part left out of the comparison shows up as its
    // own row. The order of the days counts as content, even when the days themselves are equal.
    const struct {
        const char* change;
        std::function<void(WidgetArchive&)> apply;
        bool same;
    } cases[] = {
        {"nothing", [](WidgetArchive&) {}, true},
        {"generatedAt", [](WidgetArchive& a) { a.generatedAt = Date(1e9); }, true},
        {"a day's name", [](WidgetArchive& a) { a.events[0].name = "Cafe"; }, false},
        {"systemTimeZoneID", [](WidgetArchive& a) { a.systemTimeZoneID = "Asia/Shanghai"; }, false},
        {"configuredTimeZoneID", [](WidgetArchive& a) { a.configuredTimeZoneID = std::nullopt; }, false},
        {"sortMode", [](WidgetArchive& a) { a.sortMode = SortMode::daysDesc; }, false},
        {"lightTheme", [](WidgetArchive& a) { a.lightTheme.accent = "#FF0000"; }, false},
        {"darkTheme", [](WidgetArchive& a) { a.darkTheme.fontScale = 1.2; }, false},
        {"order of the days", [](WidgetArchive& a) { std::swap(a.events[0], a.events[1]); }, false},
        {"a day's pin", [](WidgetArchive& a) { a.events[1].pinned = true; }, false},
        {"a day's icon", [](WidgetArchive& a) { a.events[1].iconData = "png"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        WidgetArchive changed = base;
        c.apply(changed);
        EXPECT_EQ(changed.hasSameContent(base), c.same);
        // Asking in both directions checks that the comparison is symmetric.
        EXPECT_EQ(base.hasSameContent(changed), c.same);
    }

    // Texts compare by canonical equivalence, as everywhere else.
    WidgetArchive composed = base;
    WidgetArchive decomposed = base;
    // The first name has é as one code point, the second as e followed by U+0301.
    composed.events[0].name = "Caf\xC3\xA9";
    decomposed.events[0].name = "Cafe\xCC\x81";
    EXPECT_TRUE(composed.hasSameContent(decomposed));
}

TEST(WidgetArchiveDecodeTests, TheSizeLimitIsCheckedBeforeParsing) {
    // Valid JSON padded with trailing whitespace to exactly the limit.
    std::string text = encoded(archive(records(3)));
    // JSON allows blanks after the value, so the padded text is still valid. A text of exactly
    // sizeLimit bytes is accepted, and one byte more is refused.
    text.resize(WidgetArchive::sizeLimit, ' ');
    EXPECT_EQ(WidgetArchive::decode(text).events.size(), 3u);

    text.push_back(' ');
    expectFileError([&] { WidgetArchive::decode(text); }, FileError::Kind::tooLarge);
    // Not even parsed: garbage of that size is "too large", not a decoding error.
    expectFileError([] { WidgetArchive::decode(std::string(WidgetArchive::sizeLimit + 1, '[')); },
                    FileError::Kind::tooLarge);
}

TEST(WidgetArchiveDecodeTests, MembersNoReaderKnowsAreSkippedHoweverLarge) {
    WidgetArchive full = archive(records(3));
    full.events[1].iconData = std::string("\x89PNG", 4);
    const std::string text = encoded(full);
    std::string padding = "[{}";
    // The padding is an array of 1,200,001 empty objects and takes about 3.6 MB. Three copies of
    // it must still fit within the size limit, which the assertion below checks before decoding.
    for (std::size_t i = 0; i < 1'200'000; ++i) padding += ",{}";
    padding += "]";
    std::string padded = text;
    // The three insertions put unknown members at the end of the archive object, into the first
    // day record and into the first theme in the text. The searches rely on the keys being there:
    // without a match, insert would get npos and throw.
    padded.insert(padded.size() - 1, ",\"zzPadding\":" + padding);
    padded.insert(padded.find("\"symbol\""), "\"aaPadding\":" + padding + ",");
    padded.insert(padded.find("\"accent\""), "\"aaPadding\":" + padding + ",");
    ASSERT_LE(padded.size(), WidgetArchive::sizeLimit);
    EXPECT_EQ(WidgetArchive::decode(padded), WidgetArchive::decode(text));

    std::string hostile = encoded(archive({}));
    // Here the same array stands under a name the reader does know, so its elements are taken as
    // days and not skipped. Empty objects are no days, and the error must be a DecodingError, not
    // a FileError. The 11 replaced characters are exactly "events":[] with its quotes.
    hostile.replace(hostile.find("\"events\":[]"), 11, "\"events\":" + padding);
    ASSERT_LE(hostile.size(), WidgetArchive::sizeLimit);
    try {
        WidgetArchive::decode(hostile);
        ADD_FAILURE() << "decoded";
    } catch (const json::DecodingError& error) {
        EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted) << error.what();
    }
}

TEST(WidgetArchiveDecodeTests, AcceptsAtMost20000DaysWithDistinctIDs) {
    std::vector<WidgetEvent> events = records(20'000);
    EXPECT_EQ(WidgetArchive::decode(encoded(archive(events))).events.size(), 20'000u);
    // The added record has an id of its own, so the number of days is the only rule broken.
    events.push_back(record(20'001));
    expectFileError([&] { WidgetArchive::decode(encoded(archive(events))); }, FileError::Kind::corrupt);
}

TEST(WidgetArchiveDecodeTests, RefusesWhatNoValidArchiveHoldsAsACorruptFile) {
    // These archives are well-formed JSON with fields of the right types, and only their values
    // break a rule. That is why the error is a FileError of kind corrupt and not a DecodingError.
    const struct {
        const char* fault;
        std::function<void(WidgetArchive&)> apply;
    } cases[] = {
        {"a repeated id", [](WidgetArchive& a) { a.events[2].id = a.events[0].id; }},
        {"version 2", [](WidgetArchive& a) { a.version = 2; }},
        {"version 0", [](WidgetArchive& a) { a.version = 0; }},
        {"an empty configured zone", [](WidgetArchive& a) { a.configuredTimeZoneID = ""; }},
        {"a configured zone that names none", [](WidgetArchive& a) { a.configuredTimeZoneID = "Mars/Olympus_Mons"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        WidgetArchive subject = archive(records(3));
        c.apply(subject);
        // Encoding does not check these rules, so the faulty archive can be written and it is
        // decode that refuses it.
        expectFileError([&] { WidgetArchive::decode(encoded(subject)); }, FileError::Kind::corrupt);
    }
    // Neither the system zone nor the day fields are checked.
    WidgetArchive lenient = archive(records(1));
    lenient.systemTimeZoneID = "";
    lenient.events[0].symbol = "no-such-icon";
    lenient.events[0].dateTimeZoneID = "Nowhere";
    // An unknown day zone or symbol must not make the whole archive unreadable.
    EXPECT_NO_THROW(WidgetArchive::decode(encoded(lenient)));
}

TEST(WidgetArchiveDecodeTests, MalformedContentIsTheDecodersOwnError) {
    const json::Value valid = json::parse(encoded(archive(records(1))));
    // These faults are made in the JSON itself, since most of them, such as a missing member or a
    // value of the wrong type, cannot be expressed in a WidgetArchive. Compare the version: 1.5 is
    // no integer and fails as a DecodingError, whereas 2 is read and then refused as a corrupt
    // file.
    const struct {
        const char* fault;
        std::function<void(json::Value&)> apply;
    } cases[] = {
        {"an unknown display style", [](json::Value& o) { o["events"][0]["displayStyle"] = "sparkle"; }},
        {"an unknown sort mode", [](json::Value& o) { o["sortMode"] = "random"; }},
        {"a missing symbol", [](json::Value& o) { o["events"][0].erase("symbol"); }},
        {"a missing system zone", [](json::Value& o) { o.erase("systemTimeZoneID"); }},
        {"a date as text", [](json::Value& o) { o["generatedAt"] = "2024-01-01"; }},
        {"a malformed id", [](json::Value& o) { o["events"][0]["id"] = "E621E1F8"; }},
        {"Base64 without padding", [](json::Value& o) { o["events"][0]["iconData"] = "iVBORw"; }},
        {"a theme out of range", [](json::Value& o) { o["darkTheme"]["fontScale"] = 3; }},
        {"events not an array", [](json::Value& o) { o["events"] = json::Value::object(); }},
        {"a fractional version", [](json::Value& o) { o["version"] = 1.5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case works on its own copy, so faults do not add up.
        json::Value object = valid;
        c.apply(object);
        EXPECT_THROW(WidgetArchive::decode(json::writeCompact(object)), json::DecodingError);
    }
    EXPECT_THROW(WidgetArchive::decode("not json"), json::DecodingError);
    EXPECT_THROW(WidgetArchive::decode(""), json::DecodingError);
    // Valid JSON is not enough: the outermost value has to be an object.
    EXPECT_THROW(WidgetArchive::decode("[]"), json::DecodingError);
}

}  // namespace kelvo
