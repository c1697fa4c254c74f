/*
 * Checks an event record that stores choices such as calendar kind, recurrence and icon as raw
 * strings and reads them back through typed accessors. Tests usually build a day with makeDay,
 * change it through a typed or raw setter, then compare both the stored string and the typed
 * reading. The recurrence string is the shared state behind the monthly policy, leap-day policy,
 * weekday rule and solar term, so writing one of these can replace or discard another. The schema
 * test instead walks the field metadata and uses storedValue to match each fixed default against a
 * newly constructed event.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "KelvoCore/Model/Event.hpp"
#include "StringEnumerationPrinting.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::utcDate;

// The parse result is dereferenced without a check while statics are initialised, before any test
// runs, so this literal has to stay a well-formed UUID.
const UUID dayID = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// Gives tests a complete baseline day in which only the recurrence and calendar kind vary. Passing
// a lunar kind does not fill in the lunar month, day or leap flag; a test that needs them has to
// set them itself.
Event makeDay(Recurrence recurrence, CalendarKind calendarKind = CalendarKind::solar) {
    return Event({
        .id = dayID,
        .name = "妈妈生日",
        .calendarKind = calendarKind,
        .targetDate = utcDate(2024, 5, 12),
        .lunarMonth = std::nullopt,
        .lunarDay = std::nullopt,
        .isLeapMonth = std::nullopt,
        .recurrence = recurrence,
        .startDate = std::nullopt,
        .reminderEnabled = false,
        .reminderHour = 9,
        .reminderMinute = 0,
        .reminderAdvanceDays = 0,
        .note = "",
        .iconFile = std::nullopt,
        .presetIcon = std::nullopt,
        .dateTimeZoneID = std::nullopt,
        .displayUnit = DisplayUnit::day,
        .displayStyle = DisplayStyle::text,
        .createdAt = utcDate(2024, 1, 1),
        .deletedAt = std::nullopt,
    });
}

// The value a day holds in the named stored field, in the schema's terms.
SchemaAttribute::Default storedValue(const Event& event, std::string_view field) {
    // Turns an empty optional into monostate, the same value the schema records for an optional
    // field's default, so the two can be compared directly. The explicit return type is needed
    // because the two branches return different types.
    const auto optional = [](const auto& value) -> SchemaAttribute::Default {
        if (!value) return std::monostate();
        return *value;
    };
    // The id comes back as text. The schema test never compares it through this function, since a
    // random UUID has no predictable value to match.
    if (field == "id") return event.id().uuidString();
    if (field == "name") return event.name();
    if (field == "calendarKindRaw") return event.calendarKindRaw();
    if (field == "targetDate") return event.targetDate();
    if (field == "lunarMonth") return optional(event.lunarMonth());
    if (field == "lunarDay") return optional(event.lunarDay());
    if (field == "isLeapMonth") return optional(event.isLeapMonth());
    if (field == "recurrenceRaw") return event.recurrenceRaw();
    if (field == "startDate") return optional(event.startDate());
    if (field == "reminderEnabled") return event.reminderEnabled();
    if (field == "reminderHour") return event.reminderHour();
    if (field == "reminderMinute") return event.reminderMinute();
    if (field == "reminderAdvanceDays") return event.reminderAdvanceDays();
    if (field == "note") return event.note();
    if (field == "iconFile") return optional(event.iconFile());
    if (field == "iconImageData") return optional(event.iconImageData());
    if (field == "dateTimeZoneID") return optional(event.dateTimeZoneID());
    if (field == "presetIconRaw") return optional(event.presetIconRaw());
    if (field == "displayUnitRaw") return event.displayUnitRaw();
    if (field == "displayStyleRaw") return event.displayStyleRaw();
    if (field == "createdAt") return event.createdAt();
    if (field == "deletedAt") return optional(event.deletedAt());
    // A field added to the schema without a branch above ends up here. The recorded failure
    // matters because monostate alone would equal the default of an optional field, and the
    // omission would pass unnoticed.
    ADD_FAILURE() << "no such field: " << field;
    return std::monostate();
}

// Ties three things together for each field: its position and type in the schema, its recorded
// default, and the value a new event really holds. Adding a stored field means adding a row to the
// table here and a branch to storedValue.
TEST(EventTests, SchemaListsTheStoredFieldsInOrderWithTheirDefaults) {
    using Type = SchemaAttribute::Type;
    // Rows are matched to the schema by position, so their order is part of what is tested. Moving
    // a field fails here even if its name and type are unchanged.
    const struct {
        std::string_view name;
        Type type;
        bool isOptional;
    } expected[] = {
        {"id", Type::uuid, false},
        {"name", Type::string, false},
        {"calendarKindRaw", Type::string, false},
        {"targetDate", Type::date, false},
        {"lunarMonth", Type::integer, true},
        {"lunarDay", Type::integer, true},
        {"isLeapMonth", Type::boolean, true},
        {"recurrenceRaw", Type::string, false},
        {"startDate", Type::date, true},
        {"reminderEnabled", Type::boolean, false},
        {"reminderHour", Type::integer, false},
        {"reminderMinute", Type::integer, false},
        {"reminderAdvanceDays", Type::integer, false},
        {"note", Type::string, false},
        {"iconFile", Type::string, true},
        {"iconImageData", Type::data, true},
        {"dateTimeZoneID", Type::string, true},
        {"presetIconRaw", Type::string, true},
        {"displayUnitRaw", Type::string, false},
        {"displayStyleRaw", Type::string, false},
        {"createdAt", Type::date, false},
        {"deletedAt", Type::date, true},
    };
    const auto& schema = Event::schemaMetadata();
    // This has to stop the test rather than just record a failure: the loop indexes the table by
    // schema position, and a longer schema would read past the end of the array.
    ASSERT_EQ(schema.size(), std::size(expected));

    // Passing a fixed time to the constructor makes the current-time default predictable, so it
    // can be compared exactly instead of within a tolerance.
    const Date now = utcDate(2025, 3, 4, 5, 6, 7);
    const Event fresh(now);
    for (std::size_t index = 0; index < schema.size(); ++index) {
        const SchemaAttribute& attribute = schema[index];
        EXPECT_EQ(attribute.name, expected[index].name);
        EXPECT_EQ(attribute.type, expected[index].type) << attribute.name;
        EXPECT_EQ(attribute.isOptional, expected[index].isOptional) << attribute.name;
        // Only the image is kept outside the row.
        EXPECT_EQ(attribute.externalStorage, attribute.name == "iconImageData") << attribute.name;
        if (attribute.isOptional) {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(attribute.defaultValue)) << attribute.name;
        }
        // A new day holds exactly the recorded defaults.
        if (const auto* generated = std::get_if<SchemaAttribute::GeneratedDefault>(&attribute.defaultValue)) {
            // A generated default names a way to produce a value, not the value itself. Only the
            // current time can be checked against the new event; the random UUID is passed over
            // here and checked by kind after the loop.
            if (*generated == SchemaAttribute::GeneratedDefault::currentTime) {
                EXPECT_EQ(storedValue(fresh, attribute.name), SchemaAttribute::Default(now)) << attribute.name;
            }
        } else {
            // Variant equality needs the same alternative as well as the same value, so a default
            // recorded with the wrong type fails even if it would print the same.
            EXPECT_EQ(storedValue(fresh, attribute.name), attribute.defaultValue) << attribute.name;
        }
    }
    // The loop only shows that the schema and a new event agree with each other, so both could
    // drift together. These lines pin actual values by table position: 0 is id, 2 is
    // calendarKindRaw, 3 is targetDate and 10 is reminderHour. A reordered schema would break
    // these indexes too.
    EXPECT_EQ(std::get<SchemaAttribute::GeneratedDefault>(schema[0].defaultValue),
              SchemaAttribute::GeneratedDefault::randomUUID);
    EXPECT_EQ(std::get<std::string>(schema[2].defaultValue), "solar");
    EXPECT_EQ(std::get<Date>(schema[3].defaultValue), Date::fromSecondsSince1970(0));
    EXPECT_EQ(std::get<std::int64_t>(schema[10].defaultValue), 9);
}

TEST(EventTests, NewDaysGetTheirOwnRandomIdentity) {
    // Both events get the same creation time, so differing ids cannot come from the clock.
    const Event first(utcDate(2025, 3, 4));
    const Event second(utcDate(2025, 3, 4));
    EXPECT_NE(first.id(), second.id());
    // The high four bits of byte 6 carry the UUID version. A byte of 0x4A, for example, shifts
    // down to 4.
    EXPECT_EQ(first.id().bytes()[6] >> 4, 4);  // version 4
}

// The numbers and dates differ from one another, so two swapped fields would show up: the hour is
// 20, the minute 30 and the advance 3, and the four dates are all distinct.
TEST(EventTests, InitialiserStoresEveryArgumentAsItsRawForm) {
    const UUID id = *UUID::parse("00000000-0000-4000-8000-000000000001");
    const Event event({
        .id = id,
        .name = "中秋",
        .calendarKind = CalendarKind::lunar,
        .targetDate = utcDate(2024, 9, 17),
        .lunarMonth = 8,
        .lunarDay = 15,
        .isLeapMonth = false,
        .recurrence = Recurrence::lunarYearly,
        .startDate = utcDate(2024, 1, 1),
        .reminderEnabled = true,
        .reminderHour = 20,
        .reminderMinute = 30,
        .reminderAdvanceDays = 3,
        .note = "赏月",
        .iconFile = "ABC.png",
        .presetIcon = EventIcon::termQiufen,
        .dateTimeZoneID = "Asia/Shanghai",
        .displayUnit = DisplayUnit::week,
        .displayStyle = DisplayStyle::ring,
        .createdAt = utcDate(2023, 12, 31, 23, 59, 59),
        .deletedAt = utcDate(2024, 10, 1),
    });
    EXPECT_EQ(event.id(), id);
    EXPECT_EQ(event.name(), "中秋");
    EXPECT_EQ(event.calendarKindRaw(), "lunar");
    EXPECT_EQ(event.targetDate(), utcDate(2024, 9, 17));
    EXPECT_EQ(event.lunarMonth(), 8);
    EXPECT_EQ(event.lunarDay(), 15);
    // The getter returns an optional, so this passes only if false was really stored; an absent
    // flag does not equal false.
    EXPECT_EQ(event.isLeapMonth(), false);
    EXPECT_EQ(event.recurrenceRaw(), "lunarYearly");
    EXPECT_EQ(event.startDate(), utcDate(2024, 1, 1));
    EXPECT_TRUE(event.reminderEnabled());
    EXPECT_EQ(event.reminderHour(), 20);
    EXPECT_EQ(event.reminderMinute(), 30);
    EXPECT_EQ(event.reminderAdvanceDays(), 3);
    EXPECT_EQ(event.note(), "赏月");
    EXPECT_EQ(event.iconFile(), "ABC.png");
    // The stored form is the icon's raw value, which is spelled differently from the enumerator
    // termQiufen.
    EXPECT_EQ(event.presetIconRaw(), "term_qiufen");
    EXPECT_EQ(event.dateTimeZoneID(), "Asia/Shanghai");
    EXPECT_EQ(event.displayUnitRaw(), "week");
    EXPECT_EQ(event.displayStyleRaw(), "ring");
    EXPECT_EQ(event.createdAt(), utcDate(2023, 12, 31, 23, 59, 59));
    EXPECT_EQ(event.deletedAt(), utcDate(2024, 10, 1));
    EXPECT_TRUE(event.isDeleted());
    // The image is never an argument; callers set it afterwards.
    EXPECT_EQ(event.iconImageData(), std::nullopt);
}

// Covers the kinds that can carry a parameter as well: set through the recurrence alone,
// yearlyWeekday and solarTerm are stored as the bare word with no suffix.
TEST(EventTests, EveryRecurrenceIsStoredAsItsPlainRawValue) {
    for (const Recurrence recurrence : Recurrence::allCases()) {
        const Event event = makeDay(recurrence);
        EXPECT_EQ(event.recurrenceRaw(), recurrence.rawValue());
        EXPECT_EQ(event.recurrence(), recurrence);
    }
    EXPECT_EQ(makeDay(Recurrence::none).presetIconRaw(), std::nullopt);
}

// Each row is checked in two independent halves. One event is written through the typed setters
// and must hold the expected string; a second event receives only that string and must yield the
// expected typed values. A mistake shared by writer and reader therefore still shows against the
// literal string.
TEST(EventTests, TypedSettersFoldTheirParameterIntoTheRecurrenceString) {
    const struct {
        std::string_view label;
        std::function<void(Event&)> write;
        std::string_view stored;
        Recurrence recurrence;
        MonthlyPolicy monthlyPolicy;
        LeapDayPolicy leapDayPolicy;
        std::optional<YearlyWeekdayRule> weekdayRule;
        std::optional<SolarTerm> solarTerm;
    } cases[] = {
        {"month end",
         [](Event& e) {
             // The order matters. The day starts out weekly, and a monthly policy is ignored on a
             // day that is not monthly, so setting the policy first would leave plain "monthly".
             e.setRecurrence(Recurrence::monthly);
             e.setMonthlyPolicy(MonthlyPolicy::monthEnd);
         },
         "monthly:monthEnd", Recurrence::monthly, MonthlyPolicy::monthEnd, LeapDayPolicy::exactDate, std::nullopt,
         std::nullopt},
        {"fixed day",
         [](Event& e) {
             // An explicit fixedDay is written out as a suffix, although plain "monthly" reads
             // back as the same policy.
             e.setRecurrence(Recurrence::monthly);
             e.setMonthlyPolicy(MonthlyPolicy::fixedDay);
         },
         "monthly:fixedDay", Recurrence::monthly, MonthlyPolicy::fixedDay, LeapDayPolicy::exactDate, std::nullopt,
         std::nullopt},
        {"february end",
         [](Event& e) {
             // As with the monthly rows, the recurrence has to be yearly before the leap-day
             // policy can take effect.
             e.setRecurrence(Recurrence::yearly);
             e.setLeapDayPolicy(LeapDayPolicy::februaryEnd);
         },
         "yearly:februaryEnd", Recurrence::yearly, MonthlyPolicy::fixedDay, LeapDayPolicy::februaryEnd, std::nullopt,
         std::nullopt},
        {"weekday rule", [](Event& e) { e.setWeekdayRule(YearlyWeekdayRule{5, 2, 1}); }, "yearlyWeekday:5:2:1",
         Recurrence::yearlyWeekday, MonthlyPolicy::fixedDay, LeapDayPolicy::exactDate, YearlyWeekdayRule{5, 2, 1},
         std::nullopt},
        {"last weekday rule", [](Event& e) { e.setWeekdayRule(YearlyWeekdayRule{5, -1, 2}); },
         "yearlyWeekday:5:-1:2", Recurrence::yearlyWeekday, MonthlyPolicy::fixedDay, LeapDayPolicy::exactDate,
         YearlyWeekdayRule{5, -1, 2}, std::nullopt},
        {"solar term", [](Event& e) { e.setSolarTerm(SolarTerm::qingming); }, "solarTerm:qingming",
         Recurrence::solarTerm, MonthlyPolicy::fixedDay, LeapDayPolicy::exactDate, std::nullopt,
         SolarTerm::qingming},
    };
    for (const auto& c : cases) {
        // Starting from weekly shows that the weekday rule and solar term setters switch the
        // recurrence themselves, without a prior setRecurrence call.
        Event written = makeDay(Recurrence::weekly);
        c.write(written);
        EXPECT_EQ(written.recurrenceRaw(), c.stored) << c.label;

        // A day that holds the string, as read back from a store, reads the same parameters.
        Event read = makeDay(Recurrence::none);
        read.setRecurrenceRaw(std::string(c.stored));
        EXPECT_EQ(read.recurrence(), c.recurrence) << c.label;
        // Parameters that do not belong to the parsed recurrence read as their defaults. For
        // "yearly:februaryEnd" the monthly policy is fixedDay and both the weekday rule and the
        // solar term are empty.
        EXPECT_EQ(read.monthlyPolicy(), c.monthlyPolicy) << c.label;
        EXPECT_EQ(read.leapDayPolicy(), c.leapDayPolicy) << c.label;
        EXPECT_EQ(read.weekdayRule(), c.weekdayRule) << c.label;
        EXPECT_EQ(read.solarTerm(), c.solarTerm) << c.label;
    }
}

TEST(EventTests, WritingTheRecurrenceDropsItsParameter) {
    Event event = makeDay(Recurrence::monthly);
    EXPECT_EQ(event.recurrenceRaw(), "monthly");
    EXPECT_EQ(event.monthlyPolicy(), MonthlyPolicy::fixedDay);
    event.setMonthlyPolicy(MonthlyPolicy::monthEnd);
    EXPECT_EQ(event.recurrenceRaw(), "monthly:monthEnd");
    // Setting the recurrence is not a no-op even when the kind is unchanged: the bare word
    // overwrites "monthly:monthEnd" and the policy falls back to fixedDay. Code that wants to keep
    // a policy has to set it again afterwards.
    event.setRecurrence(Recurrence::monthly);
    EXPECT_EQ(event.recurrenceRaw(), "monthly");
    EXPECT_EQ(event.monthlyPolicy(), MonthlyPolicy::fixedDay);

    event.setSolarTerm(SolarTerm::dongzhi);
    // The same reset leaves a day whose recurrence is solarTerm but whose term is empty, so
    // readers cannot assume that this kind always comes with a term.
    event.setRecurrence(Recurrence::solarTerm);
    EXPECT_EQ(event.recurrenceRaw(), "solarTerm");
    EXPECT_EQ(event.recurrence(), Recurrence::solarTerm);
    EXPECT_EQ(event.solarTerm(), std::nullopt);
}

TEST(EventTests, PolicySettersOnlyChangeADayOfTheirOwnRecurrence) {
    Event weekly = makeDay(Recurrence::weekly);
    // Neither policy belongs to a weekly day, so both calls leave the string untouched instead of
    // turning the day into a monthly or yearly one.
    weekly.setMonthlyPolicy(MonthlyPolicy::monthEnd);
    weekly.setLeapDayPolicy(LeapDayPolicy::februaryEnd);
    EXPECT_EQ(weekly.recurrenceRaw(), "weekly");

    Event yearly = makeDay(Recurrence::yearly);
    yearly.setMonthlyPolicy(MonthlyPolicy::monthEnd);
    EXPECT_EQ(yearly.recurrenceRaw(), "yearly");
    yearly.setLeapDayPolicy(LeapDayPolicy::februaryEnd);
    EXPECT_EQ(yearly.recurrenceRaw(), "yearly:februaryEnd");
    // Going back to exactDate removes the suffix, unlike the monthly fixedDay, which is spelled
    // out.
    yearly.setLeapDayPolicy(LeapDayPolicy::exactDate);
    EXPECT_EQ(yearly.recurrenceRaw(), "yearly");

    // A monthly day in its qualified form still counts as monthly.
    Event monthEnd = makeDay(Recurrence::none);
    monthEnd.setRecurrenceRaw("monthly:monthEnd");
    // The setter must judge the day by its parsed recurrence, because comparing the raw string
    // with "monthly" would miss this qualified form and ignore the call.
    monthEnd.setMonthlyPolicy(MonthlyPolicy::fixedDay);
    EXPECT_EQ(monthEnd.recurrenceRaw(), "monthly:fixedDay");
    monthEnd.setLeapDayPolicy(LeapDayPolicy::februaryEnd);
    EXPECT_EQ(monthEnd.recurrenceRaw(), "monthly:fixedDay");
}

TEST(EventTests, ClearingTheRuleOrTermWritesNone) {
    Event event = makeDay(Recurrence::weekly);
    // Clearing a term the day never had still overwrites its recurrence: a weekly day becomes
    // "none". Callers should not clear a rule or term unless they mean to drop the repetition.
    event.setSolarTerm(std::nullopt);
    EXPECT_EQ(event.recurrenceRaw(), "none");

    event.setRecurrence(Recurrence::weekly);
    event.setWeekdayRule(std::nullopt);
    EXPECT_EQ(event.recurrenceRaw(), "none");

    event.setSolarTerm(SolarTerm::lichun);
    // The rule and the term share one string, so setting the rule displaces lichun. The three
    // numbers are written in the order of the rule's fields, giving 11:4:5.
    event.setWeekdayRule(YearlyWeekdayRule{11, 4, 5});
    EXPECT_EQ(event.recurrenceRaw(), "yearlyWeekday:11:4:5");
    EXPECT_EQ(event.solarTerm(), std::nullopt);
}

// Walks down the order of precedence: a chosen icon first, then the icon matching the solar term,
// then nothing.
TEST(EventTests, ATileShowsThePresetIconElseTheSolarTermsElseNone) {
    Event term = makeDay(Recurrence::none);
    term.setSolarTerm(SolarTerm::chunfen);
    EXPECT_EQ(term.shownPresetIcon(), std::optional<EventIcon>(EventIcon::termChunfen));
    term.setPresetIcon(EventIcon::gift);
    EXPECT_EQ(term.shownPresetIcon(), std::optional<EventIcon>(EventIcon::gift)) << "a chosen icon wins over the term";
    EXPECT_EQ(makeDay(Recurrence::yearly).shownPresetIcon(), std::nullopt);
}

TEST(EventTests, UnrecognisedRawStringsReadAsTheFirstCaseAndStayStored) {
    // Matching is exact: different case, a leading space, a dangling colon or a first number of 13
    // all read as none. "yearly:exactDate" is refused as well, because that policy is stored only
    // as plain "yearly", while "monthly:fixedDay" is accepted. The last three rows are recognised
    // kinds whose parameters still read as defaults or empty.
    const struct {
        std::string_view raw;
        Recurrence recurrence;
    } repetitions[] = {
        {"Monthly", Recurrence::none},
        {"Weekly", Recurrence::none},
        {" weekly", Recurrence::none},
        {"", Recurrence::none},
        {"monthly:", Recurrence::none},
        {"monthly:MonthEnd", Recurrence::none},
        {"yearly:exactDate", Recurrence::none},
        {"yearlyWeekday:13:1:1", Recurrence::none},
        {"solarTerm:spring", Recurrence::none},
        {"monthly:fixedDay", Recurrence::monthly},
        {"yearlyWeekday", Recurrence::yearlyWeekday},
        {"solarTerm", Recurrence::solarTerm},
    };
    for (const auto& repetition : repetitions) {
        Event event = makeDay(Recurrence::weekly);
        event.setRecurrenceRaw(std::string(repetition.raw));
        EXPECT_EQ(event.recurrence(), repetition.recurrence) << '"' << repetition.raw << '"';
        EXPECT_EQ(event.monthlyPolicy(), MonthlyPolicy::fixedDay) << repetition.raw;
        EXPECT_EQ(event.leapDayPolicy(), LeapDayPolicy::exactDate) << repetition.raw;
        EXPECT_EQ(event.weekdayRule(), std::nullopt) << repetition.raw;
        EXPECT_EQ(event.solarTerm(), std::nullopt) << repetition.raw;
        // Checked after all the typed reads, to show that reading does not normalise the string. A
        // value this code does not recognise survives until something writes the field.
        EXPECT_EQ(event.recurrenceRaw(), repetition.raw);
    }

    Event event = makeDay(Recurrence::none);
    event.setCalendarKindRaw("Lunar");
    event.setDisplayUnitRaw("hour");
    event.setDisplayStyleRaw("");
    event.setPresetIconRaw("Birthday");
    EXPECT_EQ(event.calendarKind(), CalendarKind::solar);
    EXPECT_EQ(event.displayUnit(), DisplayUnit::day);
    EXPECT_EQ(event.displayStyle(), DisplayStyle::text);
    // The icon has no fallback case. An unknown name reads as no icon, whereas the calendar kind,
    // unit and style above fall back to solar, day and text.
    EXPECT_EQ(event.presetIcon(), std::nullopt);
    EXPECT_EQ(event.calendarKindRaw(), "Lunar");
    EXPECT_EQ(event.displayUnitRaw(), "hour");
    EXPECT_EQ(event.displayStyleRaw(), "");
    EXPECT_EQ(event.presetIconRaw(), "Birthday");
}

TEST(EventTests, EnumerationAccessorsRoundTripEveryCase) {
    // One event serves all the loops, so each setter also has to replace the value left by the
    // previous case.
    Event event = makeDay(Recurrence::none);
    for (const CalendarKind kind : CalendarKind::allCases()) {
        event.setCalendarKind(kind);
        EXPECT_EQ(event.calendarKindRaw(), kind.rawValue());
        EXPECT_EQ(event.calendarKind(), kind);
    }
    for (const DisplayUnit unit : DisplayUnit::allCases()) {
        event.setDisplayUnit(unit);
        EXPECT_EQ(event.displayUnitRaw(), unit.rawValue());
        EXPECT_EQ(event.displayUnit(), unit);
    }
    for (const DisplayStyle style : DisplayStyle::allCases()) {
        event.setDisplayStyle(style);
        EXPECT_EQ(event.displayStyleRaw(), style.rawValue());
        EXPECT_EQ(event.displayStyle(), style);
    }
    for (const EventIcon icon : EventIcon::allCases()) {
        event.setPresetIcon(icon);
        EXPECT_EQ(event.presetIconRaw(), icon.rawValue());
        EXPECT_EQ(event.presetIcon(), icon);
    }
    // Clearing the icon removes the stored string altogether rather than leaving an empty one.
    event.setPresetIcon(std::nullopt);
    EXPECT_EQ(event.presetIconRaw(), std::nullopt);
    EXPECT_EQ(event.presetIcon(), std::nullopt);
}

TEST(EventTests, LunarComponentsNeedALunarDayWithMonthAndDay) {
    // Month and day are both required, while a missing leap flag counts as false. In the last row
    // the month is 4294967304; cutting it to 32 bits would give 8, a believable month, so the
    // expected result is the largest int, 2147483647, instead.
    const struct {
        std::string_view label;
        CalendarKind kind;
        std::optional<std::int64_t> month;
        std::optional<std::int64_t> day;
        std::optional<bool> leap;
        std::optional<LunarComponents> expected;
    } cases[] = {
        {"complete", CalendarKind::lunar, 8, 15, false, LunarComponents(0, 8, 15, false)},
        {"leap month", CalendarKind::lunar, 4, 1, true, LunarComponents(0, 4, 1, true)},
        {"no leap flag", CalendarKind::lunar, 12, 30, std::nullopt, LunarComponents(0, 12, 30, false)},
        {"no day", CalendarKind::lunar, 8, std::nullopt, false, std::nullopt},
        {"no month", CalendarKind::lunar, std::nullopt, 15, false, std::nullopt},
        {"solar day", CalendarKind::solar, 8, 15, false, std::nullopt},
        // Out of range values are kept for the resolver to refuse, never wrapped onto a real month.
        {"huge month", CalendarKind::lunar, (std::int64_t{1} << 32) + 8, 15, false,
         LunarComponents(0, std::numeric_limits<int>::max(), 15, false)},
    };
    for (const auto& c : cases) {
        // The recurrence is lunarYearly in every row, including the solar one, which shows that
        // the calendar kind decides whether components exist and the recurrence does not.
        Event event = makeDay(Recurrence::lunarYearly, c.kind);
        event.setLunarMonth(c.month);
        event.setLunarDay(c.day);
        event.setIsLeapMonth(c.leap);
        // Equality covers the absent era too.
        EXPECT_EQ(event.lunarComponents(), c.expected) << c.label;
    }

    Event misspelled = makeDay(Recurrence::lunarYearly, CalendarKind::lunar);
    misspelled.setLunarMonth(8);
    misspelled.setLunarDay(15);
    // The unrecognised kind reads as solar, so the components disappear even though a month and
    // day were set and the recurrence is a lunar one.
    misspelled.setCalendarKindRaw("Lunar");
    EXPECT_EQ(misspelled.lunarComponents(), std::nullopt);
}

TEST(EventTests, TrashStateFollowsDeletedAt) {
    Event event = makeDay(Recurrence::none);
    EXPECT_FALSE(event.isDeleted());
    event.setDeletedAt(utcDate(2024, 6, 1));
    EXPECT_TRUE(event.isDeleted());
    // Removing the date is enough to bring a day back from the trash; no separate flag has to be
    // reset.
    event.setDeletedAt(std::nullopt);
    EXPECT_FALSE(event.isDeleted());
}

}  // namespace
}  // namespace kelvo
