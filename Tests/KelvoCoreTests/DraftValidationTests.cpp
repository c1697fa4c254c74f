/*
 * Checks when an event draft is refused, with which message, and what it writes into an event when
 * applied. The validation tables start from one valid draft, change a few fields and compare the
 * message, where no message means the draft passes. The later tests apply drafts to a stored day
 * and read the raw fields back, ending with a round trip from draft to event and back to a draft.
 * The current instant and the zone are passed in as arguments, so results do not depend on the
 * machine's clock or zone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "DraftTestSupport.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {
namespace {

using testing::shanghai;
using testing::shanghaiDay;
using testing::storedDay;

// Taken from the range type, so its wording can change without touching these tests. The messages
// below are spelled out, and a change of wording there fails here.
const std::string outOfRange(EventDateRange::message);
constexpr std::string_view noName = "请为这个日子起个名字";
// The length counts visible characters and includes blanks around the name: 119 characters and two
// blanks make 121 and are refused, although apply trims the name it stores.
constexpr std::string_view nameTooLong = "名称最多 120 个字";
constexpr std::string_view mismatchedRecurrence = "请选择与历法匹配的重复方式";
constexpr std::string_view invalidWeekdayRule = "请选择有效的月份、周次和星期";
constexpr std::string_view noSolarTermDate = "节气日期支持 1900–2100 年，请调整日期范围";
constexpr std::string_view noLunarDate = "这一年没有所选农历日期，请调整月份、日期或闰月";
constexpr std::string_view startNotBefore = "起始日期需要早于到期日期";
constexpr std::string_view invalidReminder = "提醒时间无效";

// Next occurrences are searched from this instant, so the dates expected below, such as 6 October
// and 21 December 2025, are the first ones after it. Moving it can change them.
const Date now = shanghaiDay(2025, 6, 1, 9);

// A valid solar day without repetition on 1 October 2025.
EventDraft validDraft() {
    EventDraft draft(shanghaiDay(2025, 10, 1), shanghai());
    draft.setName("国庆");
    return draft;
}

// `text` should be one visible character, whatever its size, so that `times` is the length the
// name rule counts. A flag is two code points and eight bytes, yet 120 flags still pass.
std::string repeated(std::string_view text, int times) {
    std::string result;
    for (int index = 0; index < times; ++index) result += text;
    return result;
}

// Each call builds a fresh draft, so no case sees the changes of another. The change may break
// several rules at once; a single message comes back, or none if the draft passes.
std::optional<std::string> messageAfter(const std::function<void(EventDraft&)>& change) {
    EventDraft draft = validDraft();
    change(draft);
    return draft.validationMessage(now, shanghai());
}

// Cases that break two or more rules at once pin down the order of the checks: a blank name comes
// first, the length comes before the match of repetition and calendar, and the weekday rule comes
// before the date range. Reordering the checks changes which message the user sees, even where the
// same drafts are refused.
TEST(DraftValidationTests, TheFirstBrokenRuleGivesTheMessage) {
    const struct {
        const char* what;
        std::function<void(EventDraft&)> change;
        // Empty where the draft has to pass.
        std::optional<std::string_view> message;
    } cases[] = {
        {"valid", [](EventDraft&) {}, std::nullopt},
        {"blank name before everything else",
         [](EventDraft& draft) {
             // The blank name, the lunar and weekly pair and hour 24 each break a rule of their
             // own, but only the name may be reported.
             draft.setName(" \n");
             draft.setCalendarKind(CalendarKind::lunar);
             draft.setRecurrence(Recurrence::weekly);
             draft.setReminderHour(24);
         },
         noName},
        {"empty name", [](EventDraft& draft) { draft.setName(""); }, noName},
        {"name of tabs, ideographic spaces and line breaks",
         [](EventDraft& draft) { draft.setName("\t\u3000\r\n\u2028"); }, noName},
        {"119 characters and two blanks", [](EventDraft& draft) { draft.setName(repeated("日", 119) + "  "); },
         nameTooLong},
        {"121 characters before the repetition check",
         [](EventDraft& draft) {
             // A solar draft that repeats by lunar year is refused as well, as a case below shows,
             // so the length message proves which check runs first.
             draft.setName(repeated("a", 121));
             draft.setRecurrence(Recurrence::lunarYearly);
         },
         nameTooLong},
        {"120 characters", [](EventDraft& draft) { draft.setName(repeated("日", 120)); }, std::nullopt},
        {"120 flags", [](EventDraft& draft) { draft.setName(repeated("🇨🇳", 120)); }, std::nullopt},
        {"121 families", [](EventDraft& draft) { draft.setName(repeated("👨‍👩‍👧", 121)); }, nameTooLong},
        {"lunar and weekly",
         [](EventDraft& draft) {
             draft.setCalendarKind(CalendarKind::lunar);
             draft.setRecurrence(Recurrence::weekly);
         },
         mismatchedRecurrence},
        {"lunar and solar term",
         [](EventDraft& draft) {
             draft.setCalendarKind(CalendarKind::lunar);
             draft.setRecurrence(Recurrence::solarTerm);
         },
         mismatchedRecurrence},
        {"solar and lunar-yearly", [](EventDraft& draft) { draft.setRecurrence(Recurrence::lunarYearly); },
         mismatchedRecurrence},
        {"lunar year 2101, before any date is computed",
         [](EventDraft& draft) {
             // No lunar year has a month 13, so a date lookup could not succeed. The range message
             // shows that the year is refused before any lookup.
             draft.setCalendarKind(CalendarKind::lunar);
             draft.setLunarSolarYear(2101);
             draft.setLunarMonth(13);
         },
         outOfRange},
        {"lunar-yearly in lunar year 2101 is dated by its next occurrence",
         [](EventDraft& draft) {
             // The case above refuses the same year for a day that does not repeat. With yearly
             // repetition the day is dated by its next occurrence after `now`, which lies in
             // range, so the chosen year does not matter.
             draft.setCalendarKind(CalendarKind::lunar);
             draft.setRecurrence(Recurrence::lunarYearly);
             draft.setLunarSolarYear(2101);
         },
         std::nullopt},
        {"rule with ordinal 0",
         [](EventDraft& draft) {
             draft.setRecurrence(Recurrence::yearlyWeekday);
             // The parts are month, ordinal and weekday, in that order.
             draft.setWeekdayRule({5, 0, 1});
         },
         invalidWeekdayRule},
        {"rule checked before the date range",
         [](EventDraft& draft) {
             draft.setRecurrence(Recurrence::yearlyWeekday);
             // Month 13 and the date in 2101 are both wrong; the rule is reported.
             draft.setWeekdayRule({13, 2, 1});
             draft.setSolarDate(shanghaiDay(2101, 1, 1));
         },
         invalidWeekdayRule},
        {"solar date in 2101", [](EventDraft& draft) { draft.setSolarDate(shanghaiDay(2101, 1, 1)); }, outOfRange},
        {"lunar kind ignores the solar date",
         [](EventDraft& draft) {
             draft.setCalendarKind(CalendarKind::lunar);
             // The same date is refused for a solar draft above. A lunar draft is dated from its
             // lunar fields instead, so a leftover solar date must not block it.
             draft.setSolarDate(shanghaiDay(2101, 1, 1));
             draft.setLunarSolarYear(2025);
         },
         std::nullopt},
        {"start date in 2101 with the text style",
         [](EventDraft& draft) { draft.setStartDate(shanghaiDay(2101, 1, 1)); }, outOfRange},
        {"lunar date that falls after the range",
         [](EventDraft& draft) {
             draft.setCalendarKind(CalendarKind::lunar);
             // The year itself is in range, but lunar year 2100 runs on into January 2101.
             // Checking the year alone would let this day through, so the resolved date has to be
             // checked too.
             draft.setLunarSolarYear(2100);
             draft.setLunarMonth(12);
             draft.setLunarDay(2);  // 1 January 2101
         },
         outOfRange},
        {"day 30 of a 29-day month",
         [](EventDraft& draft) {
             draft.setCalendarKind(CalendarKind::lunar);
             // The first lunar month of 2024 runs from 10 February to 9 March, which is 29 days.
             // Day 30 is refused, not moved back to day 29.
             draft.setLunarSolarYear(2024);
             draft.setLunarMonth(1);
             draft.setLunarDay(30);
         },
         noLunarDate},
        {"leap month the year lacks",
         [](EventDraft& draft) {
             draft.setCalendarKind(CalendarKind::lunar);
             // A leap sixth month exists in 2025 but not in 2024. The flag is not quietly ignored,
             // which would give the ordinary sixth month.
             draft.setLunarSolarYear(2024);
             draft.setLunarMonth(6);
             draft.setIsLeapMonth(true);
         },
         noLunarDate},
        {"a solar term is dated by its next day, not by the chosen date",
         [](EventDraft& draft) {
             draft.setRecurrence(Recurrence::solarTerm);
             // A search starting from this date would find no further term within the range, so
             // passing shows that the search starts from `now`.
             draft.setSolarDate(shanghaiDay(2100, 12, 31));
         },
         std::nullopt},
        {"start on the resolved day with a bar",
         [](EventDraft& draft) {
             // The hour does not help: start and target share a calendar day, so a bar would have
             // no days to span.
             draft.setStartDate(shanghaiDay(2025, 10, 1, 20));
             draft.setDisplayStyle(DisplayStyle::bar);
         },
         startNotBefore},
        {"start after the resolved day with a ring",
         [](EventDraft& draft) {
             draft.setStartDate(shanghaiDay(2025, 12, 1));
             draft.setDisplayStyle(DisplayStyle::ring);
         },
         startNotBefore},
        {"start on the resolved day with the text style",
         [](EventDraft& draft) { draft.setStartDate(shanghaiDay(2025, 10, 1)); }, std::nullopt},
        {"start the day before with a percentage",
         [](EventDraft& draft) {
             // One hour before the target's midnight is enough, because it already belongs to the
             // previous day.
             draft.setStartDate(shanghaiDay(2025, 9, 30, 23));
             draft.setDisplayStyle(DisplayStyle::percent);
         },
         std::nullopt},
        {"hour 24 with the reminder off", [](EventDraft& draft) { draft.setReminderHour(24); }, invalidReminder},
        {"minute 60", [](EventDraft& draft) { draft.setReminderMinute(60); }, invalidReminder},
        {"366 days ahead", [](EventDraft& draft) { draft.setReminderAdvanceDays(366); }, invalidReminder},
        {"negative hour", [](EventDraft& draft) { draft.setReminderHour(-1); }, invalidReminder},
        {"negative minute", [](EventDraft& draft) { draft.setReminderMinute(-1); }, invalidReminder},
        {"negative advance", [](EventDraft& draft) { draft.setReminderAdvanceDays(-1); }, invalidReminder},
        {"23:59, 365 days ahead, reminder on",
         [](EventDraft& draft) {
             // These are the largest values allowed; 24, 60 and 366 are refused in the cases
             // above.
             draft.setReminderEnabled(true);
             draft.setReminderHour(23);
             draft.setReminderMinute(59);
             draft.setReminderAdvanceDays(365);
         },
         std::nullopt},
    };
    for (const auto& [what, change, message] : cases) {
        // An absent message has to stay absent and not turn into an empty text, since absence is
        // what says that the draft passes.
        const std::optional<std::string> expected =
            message ? std::optional<std::string>(std::string(*message)) : std::nullopt;
        EXPECT_EQ(messageAfter(change), expected) << what;
    }
}

// Runs through every recurrence, so one added later is expected to be refused for lunar days until
// it is listed as allowed here.
TEST(DraftValidationTests, ALunarDayMayOnlyNotRepeatOrRepeatByLunarYear) {
    for (const Recurrence recurrence : Recurrence::allCases()) {
        EventDraft draft = validDraft();
        draft.setCalendarKind(CalendarKind::lunar);
        draft.setRecurrence(recurrence);
        const bool allowed = recurrence == Recurrence::none || recurrence == Recurrence::lunarYearly;
        EXPECT_EQ(draft.validationMessage(now, shanghai()),
                  allowed ? std::nullopt : std::optional<std::string>(mismatchedRecurrence))
            << recurrence.rawValue();
    }
}

// The valid rows hold the ends of each range: months 1 and 12, weekdays 1 and 7, ordinals 1 and 5,
// and the single negative ordinal -1. The refused rows step just outside. Ordinal 5 passes
// although many months have only four of a given weekday.
TEST(DraftValidationTests, AWeekdayRuleNeedsAMonthAnOrdinalAndAWeekdayInRange) {
    const struct {
        YearlyWeekdayRule rule;
        bool valid;
    } cases[] = {
        {{5, 0, 1}, false},  {{5, 6, 1}, false},   {{5, -2, 1}, false}, {{5, 2, 0}, false},
        {{5, 2, 8}, false},  {{13, 2, 1}, false},  {{0, 2, 1}, false},  {{5, -1, 7}, true},
        {{1, 1, 1}, true},   {{12, 5, 7}, true},
    };
    for (const auto& [rule, valid] : cases) {
        EventDraft draft = validDraft();
        draft.setRecurrence(Recurrence::yearlyWeekday);
        draft.setWeekdayRule(rule);
        EXPECT_EQ(draft.validationMessage(now, shanghai()),
                  valid ? std::nullopt : std::optional<std::string>(invalidWeekdayRule))
            << rule.rawValue();
    }
}

// A solar term is looked up from the instant passed in, so one unchanged draft passes on 1 June
// 2025 and fails on 1 January 2101. A draft that once passed has to be checked again when it is
// applied later.
TEST(DraftValidationTests, ASolarTermWithoutADateInTheRangeSaysSo) {
    EventDraft draft = validDraft();
    draft.setRecurrence(Recurrence::solarTerm);
    EXPECT_EQ(draft.validationMessage(now, shanghai()), std::nullopt);
    // Asked from 2101 on, no term can be found.
    EXPECT_EQ(draft.validationMessage(shanghaiDay(2101, 1, 1), shanghai()), std::string(noSolarTermDate));
}

// The start date is checked even for the text style, for which apply would not store it.
TEST(DraftValidationTests, AStartDateIn2101IsOutOfRangeWhateverTheStyle) {
    for (const DisplayStyle style : DisplayStyle::allCases()) {
        EventDraft draft = validDraft();
        draft.setDisplayStyle(style);
        draft.setStartDate(shanghaiDay(2101, 1, 1));
        EXPECT_EQ(draft.validationMessage(now, shanghai()), outOfRange) << style.rawValue();
    }
}

// Apply

std::string recurrenceRawAfterApplying(EventDraft draft) {
    // Apply throws for a draft that fails validation, so the drafts handed in here have to be
    // valid.
    Event event = storedDay(shanghaiDay(2020, 1, 1));
    draft.apply(event, now, shanghai());
    return event.recurrenceRaw();
}

// The parameters count only where the date gives them a meaning. The month-end policy is kept on
// 31 January and on 29 February 2024, the last days of their months, but on 30 January it is
// written as `monthly:fixedDay`. The February-end policy survives on 29 February only; on the 28th
// plain `yearly` is stored. Monthly strings carry their policy even when it is the default, while
// yearly ones do not.
TEST(DraftValidationTests, ApplyFoldsTheRecurrenceParametersIntoTheRecurrenceString) {
    const struct {
        Date solarDate;
        Recurrence recurrence;
        std::function<void(EventDraft&)> change;
        std::string_view raw;
    } cases[] = {
        {shanghaiDay(2024, 1, 31), Recurrence::monthly,
         [](EventDraft& draft) { draft.setMonthlyPolicy(MonthlyPolicy::monthEnd); }, "monthly:monthEnd"},
        {shanghaiDay(2024, 1, 30), Recurrence::monthly,
         [](EventDraft& draft) { draft.setMonthlyPolicy(MonthlyPolicy::monthEnd); }, "monthly:fixedDay"},
        {shanghaiDay(2024, 1, 31), Recurrence::monthly, [](EventDraft&) {}, "monthly:fixedDay"},
        {shanghaiDay(2024, 2, 29), Recurrence::monthly,
         [](EventDraft& draft) { draft.setMonthlyPolicy(MonthlyPolicy::monthEnd); }, "monthly:monthEnd"},
        {shanghaiDay(2024, 2, 29), Recurrence::yearly,
         [](EventDraft& draft) { draft.setLeapDayPolicy(LeapDayPolicy::februaryEnd); }, "yearly:februaryEnd"},
        {shanghaiDay(2024, 2, 28), Recurrence::yearly,
         [](EventDraft& draft) { draft.setLeapDayPolicy(LeapDayPolicy::februaryEnd); }, "yearly"},
        {shanghaiDay(2024, 2, 29), Recurrence::yearly, [](EventDraft&) {}, "yearly"},
        {shanghaiDay(2024, 5, 1), Recurrence::none, [](EventDraft&) {}, "none"},
        {shanghaiDay(2024, 5, 1), Recurrence::weekly, [](EventDraft&) {}, "weekly"},
        {shanghaiDay(2024, 5, 1), Recurrence::yearlyWeekday,
         [](EventDraft& draft) { draft.setWeekdayRule({11, 4, 5}); }, "yearlyWeekday:11:4:5"},
        {shanghaiDay(2024, 5, 1), Recurrence::yearlyWeekday,
         [](EventDraft& draft) { draft.setWeekdayRule({5, -1, 7}); }, "yearlyWeekday:5:-1:7"},
        {shanghaiDay(2024, 5, 1), Recurrence::solarTerm,
         [](EventDraft& draft) { draft.setSolarTerm(SolarTerm::qingming); }, "solarTerm:qingming"},
        {shanghaiDay(2024, 5, 1), Recurrence::lunarYearly,
         [](EventDraft& draft) { draft.setCalendarKind(CalendarKind::lunar); }, "lunarYearly"},
    };
    for (const auto& [solarDate, recurrence, change, raw] : cases) {
        EventDraft draft = validDraft();
        draft.setSolarDate(solarDate);
        draft.setRecurrence(recurrence);
        // Runs last, so that a case has the final word over the date and recurrence set just
        // before, for example when it switches the calendar to lunar.
        change(draft);
        EXPECT_EQ(recurrenceRawAfterApplying(draft), raw) << raw;
    }
}

TEST(DraftValidationTests, ApplyWritesEveryFieldOfTheDraft) {
    Event event = storedDay(shanghaiDay(2020, 1, 1));
    // The image and the trash date get values of their own, so that an apply which cleared or
    // replaced them would show in the comparison with `before`.
    event.setIconImageData(std::string("\x89PNG", 4));
    event.setDeletedAt(shanghaiDay(2024, 1, 1));
    const Event before = event;

    EventDraft draft = validDraft();
    draft.setName(" \t国庆节\n");
    // Blanks around the note are stored as typed, while those around the name are removed.
    draft.setNote("  放假七天 \n");
    draft.setStartDate(shanghaiDay(2025, 9, 1));
    // The style matters for the start date: with the text style apply would store none, and the
    // check on it below would fail.
    draft.setDisplayStyle(DisplayStyle::percent);
    draft.setDisplayUnit(DisplayUnit::week);
    draft.setReminderEnabled(true);
    draft.setReminderHour(8);
    draft.setReminderMinute(30);
    draft.setReminderAdvanceDays(2);
    draft.setIconFile("C0FFEE.png");
    // The preset does not displace the icon file set above: the two are separate fields and both
    // are stored.
    draft.setPresetIcon(EventIcon::flag);
    draft.setPinned(true);
    draft.apply(event, now, shanghai());

    EXPECT_EQ(event.name(), "国庆节");
    EXPECT_EQ(event.note(), "  放假七天 \n");
    EXPECT_EQ(event.calendarKindRaw(), "solar");
    EXPECT_EQ(event.targetDate(), shanghaiDay(2025, 10, 1));
    EXPECT_EQ(event.dateTimeZoneID(), "Asia/Shanghai");
    EXPECT_EQ(event.recurrenceRaw(), "none");
    EXPECT_EQ(event.startDate(), shanghaiDay(2025, 9, 1));
    EXPECT_TRUE(event.reminderEnabled());
    EXPECT_EQ(event.reminderHour(), 8);
    EXPECT_EQ(event.reminderMinute(), 30);
    EXPECT_EQ(event.reminderAdvanceDays(), 2);
    EXPECT_EQ(event.iconFile(), "C0FFEE.png");
    EXPECT_EQ(event.presetIconRaw(), "flag");
    EXPECT_EQ(event.displayUnitRaw(), "week");
    EXPECT_EQ(event.displayStyleRaw(), "percent");
    // Identity, creation and trash dates and the image are the store's.
    EXPECT_EQ(event.id(), before.id());
    EXPECT_EQ(event.createdAt(), before.createdAt());
    EXPECT_EQ(event.deletedAt(), before.deletedAt());
    EXPECT_EQ(event.iconImageData(), before.iconImageData());

    // An empty field in the draft has to clear what the event held from the first apply, not leave
    // it standing.
    draft.setPresetIcon(std::nullopt);
    draft.setIconFile(std::nullopt);
    draft.apply(event, now, shanghai());
    EXPECT_EQ(event.presetIconRaw(), std::nullopt);
    EXPECT_EQ(event.iconFile(), std::nullopt);
}

// Uses one event twice. It starts as a lunar day, and the solar draft has to clear the three lunar
// fields, or stale values would stay behind on a solar day. The lunar draft then has to fill them
// again.
TEST(DraftValidationTests, ApplyWritesLunarFieldsOnlyForALunarDraft) {
    Event event = storedDay(shanghaiDay(2020, 1, 1), Recurrence::lunarYearly, CalendarKind::lunar);
    event.setLunarMonth(8);
    event.setLunarDay(15);
    event.setIsLeapMonth(true);

    EventDraft solar = validDraft();
    solar.setLunarMonth(3);  // whatever the draft holds
    solar.setLunarDay(3);
    solar.apply(event, now, shanghai());
    EXPECT_EQ(event.calendarKindRaw(), "solar");
    EXPECT_EQ(event.lunarMonth(), std::nullopt);
    EXPECT_EQ(event.lunarDay(), std::nullopt);
    EXPECT_EQ(event.isLeapMonth(), std::nullopt);

    EventDraft lunar = validDraft();
    lunar.setCalendarKind(CalendarKind::lunar);
    lunar.setLunarSolarYear(2025);
    lunar.setLunarMonth(6);
    lunar.setLunarDay(1);
    // In 2025 the sixth month is followed by a leap sixth month. The flag moves the first day from
    // 25 June to 25 July, so losing it would date the event a month early.
    lunar.setIsLeapMonth(true);
    lunar.apply(event, now, shanghai());
    EXPECT_EQ(event.calendarKindRaw(), "lunar");
    EXPECT_EQ(event.targetDate(), shanghaiDay(2025, 7, 25));
    EXPECT_EQ(event.lunarMonth(), 6);
    EXPECT_EQ(event.lunarDay(), 1);
    EXPECT_EQ(event.isLeapMonth(), true);
}

// The start date equals the target day, which a bar or ring would refuse. The text style shows no
// span, so the draft passes and the date is dropped without an error.
TEST(DraftValidationTests, ApplyDropsTheStartDateOfTheTextStyle) {
    Event event = storedDay(shanghaiDay(2020, 1, 1));
    EventDraft draft = validDraft();
    draft.setStartDate(shanghaiDay(2025, 10, 1));
    ASSERT_EQ(draft.validationMessage(now, shanghai()), std::nullopt);
    draft.apply(event, now, shanghai());
    EXPECT_EQ(event.startDate(), std::nullopt);
}

TEST(DraftValidationTests, ApplyStoresTheDateEachKindIsCountedFrom) {
    // A new lunar-yearly day: its next occurrence after `now`.
    EventDraft newLunar(now, shanghai());
    newLunar.setName("中秋");
    newLunar.setCalendarKind(CalendarKind::lunar);
    newLunar.setRecurrence(Recurrence::lunarYearly);
    newLunar.setLunarMonth(8);
    newLunar.setLunarDay(15);
    Event event = storedDay(shanghaiDay(2020, 1, 1));
    newLunar.apply(event, now, shanghai());
    EXPECT_EQ(event.targetDate(), shanghaiDay(2025, 10, 6));

    // An edited one keeps the anchor it was opened with, though its next occurrence is later.
    const EventDraft edited(event, shanghai(), TimeZone::utc(), false);
    // Seen from 1 March 2026 the next occurrence would be 25 September 2026. Storing that would
    // shift the anchor whenever the day is edited and saved.
    edited.apply(event, shanghaiDay(2026, 3, 1), shanghai());
    EXPECT_EQ(event.targetDate(), shanghaiDay(2025, 10, 6));

    // A yearly-weekday day stores its reference date, not the rule's next day.
    EventDraft weekday = validDraft();
    // The date is stored as the start of its Shanghai day, so 15:00 is cut off. It lies before
    // `now`, which is allowed.
    weekday.setSolarDate(shanghaiDay(2025, 3, 8, 15));
    weekday.setRecurrence(Recurrence::yearlyWeekday);
    weekday.apply(event, now, shanghai());
    EXPECT_EQ(event.targetDate(), shanghaiDay(2025, 3, 8));

    // A solar term stores its next term day.
    EventDraft term = validDraft();
    term.setRecurrence(Recurrence::solarTerm);
    term.setSolarTerm(SolarTerm::dongzhi);
    term.apply(event, now, shanghai());
    // The solstice comes at about 23:03 by the Shanghai clock, so a result off by one hour would
    // show up here as 22 December.
    EXPECT_EQ(event.targetDate(), shanghaiDay(2025, 12, 21));
}

// Apply has to validate before its first write. Otherwise a refused save would leave the event
// half changed.
TEST(DraftValidationTests, ARefusedApplyThrowsTheMessageAndWritesNothing) {
    Event event = storedDay(shanghaiDay(2020, 1, 1));
    // Differs from the name in the draft, so a write made before the check would be noticed.
    event.setName("原来的名字");
    // Both payloads are built with the same arguments, so a difference between them can come only
    // from the event.
    const EventSyncPayload before(event, false, TimeZone::utc());

    EventDraft draft = validDraft();
    draft.setReminderHour(24);
    try {
        draft.apply(event, now, shanghai());
        // Reached only if apply returns normally, which would otherwise let the test pass without
        // checking anything.
        FAIL() << "apply did not throw";
    } catch (const EventValidationError& error) {
        EXPECT_EQ(error.message(), invalidReminder);
        // The comparison needs a terminated C string, which a string view does not promise, hence
        // the copy. The temporary lives until the end of the statement.
        EXPECT_STREQ(error.what(), std::string(invalidReminder).c_str());
    }
    EXPECT_EQ(EventSyncPayload(event, false, TimeZone::utc()), before);
}

// The values are picked to survive the trip: the February-end policy is kept only for 29 February,
// and the start date only for a style that shows progress. With 28 February or the text style the
// reopened draft would differ from the one applied.
TEST(DraftValidationTests, AnAppliedDayOpensAsTheSameDraft) {
    EventDraft draft = validDraft();
    draft.setSolarDate(shanghaiDay(2024, 2, 29));
    draft.setRecurrence(Recurrence::yearly);
    draft.setLeapDayPolicy(LeapDayPolicy::februaryEnd);
    draft.setDisplayUnit(DisplayUnit::month);
    draft.setDisplayStyle(DisplayStyle::bar);
    draft.setStartDate(shanghaiDay(2024, 1, 1));
    Event event = storedDay(shanghaiDay(2020, 1, 1));
    draft.apply(event, now, shanghai());

    const EventDraft reopened(event, shanghai(), TimeZone::utc(), false);
    EXPECT_EQ(reopened.solarDate(), shanghaiDay(2024, 2, 29));
    EXPECT_EQ(reopened.recurrence(), Recurrence::yearly);
    EXPECT_EQ(reopened.leapDayPolicy(), LeapDayPolicy::februaryEnd);
    EXPECT_EQ(reopened.displayUnit(), DisplayUnit::month);
    EXPECT_EQ(reopened.startDate(), shanghaiDay(2024, 1, 1));
    // The target day is already past at `now`, and the reopened draft must still pass, or an old
    // day could not be edited.
    EXPECT_EQ(reopened.validationMessage(now, shanghai()), std::nullopt);
}

}  // namespace
}  // namespace kelvo
