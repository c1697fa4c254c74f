/*
 * Checks which day DateEngine names as the next or previous occurrence of a schedule, against
 * dates written out by hand. Small builders make one Schedule per kind of recurrence, and next and
 * previous pass it to the engine, in UTC unless a zone is given. Answers are kept in a cache
 * shared by the whole process, so the tables ask every question twice, and further tests cover the
 * cache's key, its emptying and its use from several threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/OccurrenceCache.hpp"
#include "StringEnumerationPrinting.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::offsetDate;
using testing::utcDate;
using testing::zone;

// Weekdays count from Sunday as 1, the numbering YearlyWeekdayRule takes as its third value.
constexpr int sunday = 1, monday = 2, thursday = 5;

// Policies are left at their defaults here; monthly and yearly below set the one that matters to
// them.
Schedule solar(Recurrence recurrence, Date target) {
    return Schedule{.recurrence = recurrence, .solarTarget = target};
}

Schedule monthly(Date target, MonthlyPolicy policy) {
    Schedule schedule = solar(Recurrence::monthly, target);
    schedule.monthlyPolicy = policy;
    return schedule;
}

Schedule yearly(Date target, LeapDayPolicy policy) {
    Schedule schedule = solar(Recurrence::yearly, target);
    schedule.leapDayPolicy = policy;
    return schedule;
}

// The month and day are passed on unchecked, so that the tables can offer month 13 or day 0. The
// year is a filler: the expected dates follow from month, day and leap flag alone.
Schedule lunarYearly(int month, int day, bool isLeapMonth = false) {
    // The target has to be present even though its date does not matter: without one, previous
    // answers nullopt for a lunar schedule.
    return Schedule{
        .recurrence = Recurrence::lunarYearly,
        .solarTarget = utcDate(2000, 1, 1),  // read by no lunar computation
        .lunar = LunarComponents(0, month, day, isLeapMonth),
    };
}

// Both parts are optional so that a missing rule can be asked about. A target, when given, holds
// next back: the second Sunday of May with a target of 1 January 2030, asked in May 2024, gives 12
// May 2030.
Schedule weekdayRule(std::optional<YearlyWeekdayRule> rule, std::optional<Date> target = std::nullopt) {
    return Schedule{.recurrence = Recurrence::yearlyWeekday, .solarTarget = target, .weekdayRule = rule};
}

Schedule solarTerm(std::optional<SolarTerm> term) {
    return Schedule{.recurrence = Recurrence::solarTerm, .solarTarget = utcDate(2000, 1, 1), .solarTerm = term};
}

// The day asked counts in full, whatever the hour: a Monday schedule asked on Monday 8 January
// 2024 at 23:59 still gives 8 January at midnight.
std::optional<Date> next(const Schedule& schedule, Date after, const TimeZone& timeZone = TimeZone::utc()) {
    return DateEngine::nextOccurrence(schedule, after, timeZone);
}

// The day asked is left out: a Monday schedule asked on 15 January 2024 gives 8 January.
std::optional<Date> previous(const Schedule& schedule, Date before, const TimeZone& timeZone = TimeZone::utc()) {
    return DateEngine::previousOccurrence(schedule, before, timeZone);
}

// One row for both tables. The date is the day to search from, forwards in one and backwards in
// the other, and an expected nullopt means that there is no occurrence.
struct Case {
    const char* name;
    Schedule schedule;
    Date date;
    std::optional<Date> expected;
};

TEST(OccurrenceTests, NextOccurrenceOfEachKind) {
    // A Monday, used as a weekly target. Asked in June 2023, before the target, the schedule gives
    // the target itself and no earlier Monday.
    const Date monday2024 = utcDate(2024, 1, 1);
    // The 31st tells the two monthly policies apart: asked on 1 February 2024, fixedDay passes
    // over February and gives 31 March, while monthEnd gives 29 February.
    const Date january31 = utcDate(2024, 1, 31);
    // Asked on 1 March 2024, exactDate waits for 29 February 2028, while februaryEnd gives 28
    // February 2025. With exactDate nothing follows 2096, because 2100 is not a leap year and 2104
    // is past the range.
    const Date leapDay = utcDate(2024, 2, 29);
    // The Sundays of May 2024 begin on the 5th, so the second is the 12th; asked on the 13th, the
    // rule moves on to 11 May 2025.
    const YearlyWeekdayRule secondSundayOfMay{5, 2, sunday};
    // The lunar rows rest on two fallbacks. Day 30 of a month with 29 days becomes its last day,
    // so 1/30 in 2024 is 9 March; and a leap month the year lacks gives way to the ordinary one,
    // so leap 6/1 in 2026 is 14 July. The range ends with 31 December 2100: lunar 12/1 falls on
    // that very day and is found, 12/2 falls one day later and is not.
    const Case cases[] = {
        {"none in the past", solar(Recurrence::none, utcDate(2020, 5, 1, 15)), utcDate(2024, 1, 1), utcDate(2020, 5, 1)},
        {"none ahead", solar(Recurrence::none, utcDate(2030, 5, 1)), utcDate(2024, 1, 1), utcDate(2030, 5, 1)},
        {"none without a target", Schedule{}, utcDate(2024, 1, 1), std::nullopt},

        {"weekly on the day", solar(Recurrence::weekly, monday2024), utcDate(2024, 1, 8), utcDate(2024, 1, 8)},
        {"weekly late that day", solar(Recurrence::weekly, monday2024), utcDate(2024, 1, 8, 23, 59),
         utcDate(2024, 1, 8)},
        {"weekly between", solar(Recurrence::weekly, monday2024), utcDate(2024, 1, 10), utcDate(2024, 1, 15)},
        {"weekly before the target", solar(Recurrence::weekly, monday2024), utcDate(2023, 6, 15), monday2024},

        {"monthly 31st fixed", monthly(january31, MonthlyPolicy::fixedDay), utcDate(2024, 2, 1), utcDate(2024, 3, 31)},
        {"monthly 31st month end", monthly(january31, MonthlyPolicy::monthEnd), utcDate(2024, 2, 1),
         utcDate(2024, 2, 29)},
        {"monthly 30th skips February", monthly(utcDate(2024, 1, 30), MonthlyPolicy::fixedDay), utcDate(2024, 2, 1),
         utcDate(2024, 3, 30)},
        {"monthly 31st skips 30-day months", monthly(january31, MonthlyPolicy::fixedDay), utcDate(2024, 4, 1),
         utcDate(2024, 5, 31)},
        {"monthly month end after April", monthly(utcDate(2024, 4, 30), MonthlyPolicy::monthEnd), utcDate(2024, 5, 1),
         utcDate(2024, 5, 31)},
        {"monthly starts at the target", monthly(utcDate(2024, 1, 15), MonthlyPolicy::fixedDay), utcDate(2023, 12, 1),
         utcDate(2024, 1, 15)},
        {"monthly into 2101", monthly(utcDate(2100, 11, 15), MonthlyPolicy::fixedDay), utcDate(2100, 12, 16),
         std::nullopt},

        {"yearly on the day", solar(Recurrence::yearly, utcDate(2020, 7, 4)), utcDate(2024, 7, 4), utcDate(2024, 7, 4)},
        {"yearly after the day", solar(Recurrence::yearly, utcDate(2020, 7, 4)), utcDate(2024, 7, 5),
         utcDate(2025, 7, 4)},
        {"yearly before the target", solar(Recurrence::yearly, utcDate(2030, 7, 4)), utcDate(2024, 7, 5),
         utcDate(2030, 7, 4)},
        {"29 February exact date", yearly(leapDay, LeapDayPolicy::exactDate), utcDate(2024, 3, 1), utcDate(2028, 2, 29)},
        {"29 February February end", yearly(leapDay, LeapDayPolicy::februaryEnd), utcDate(2024, 3, 1),
         utcDate(2025, 2, 28)},
        {"29 February February end in a leap year", yearly(leapDay, LeapDayPolicy::februaryEnd), utcDate(2027, 3, 1),
         utcDate(2028, 2, 29)},
        {"29 February 2096 exact date", yearly(utcDate(2096, 2, 29), LeapDayPolicy::exactDate), utcDate(2096, 3, 1),
         std::nullopt},
        {"yearly past 2100", solar(Recurrence::yearly, utcDate(2100, 6, 1)), utcDate(2100, 6, 2), std::nullopt},

        {"lunar day 30 clamps to 29", lunarYearly(1, 30), utcDate(2024, 1, 1), utcDate(2024, 3, 9)},
        {"lunar mid-autumn next year", lunarYearly(8, 15), utcDate(2024, 9, 18), utcDate(2025, 10, 6)},
        {"lunar leap month that exists", lunarYearly(6, 1, true), utcDate(2025, 7, 1), utcDate(2025, 7, 25)},
        {"lunar leap month that does not", lunarYearly(6, 1, true), utcDate(2026, 1, 1), utcDate(2026, 7, 14)},
        {"lunar last day of the range", lunarYearly(12, 1), utcDate(2100, 12, 31), utcDate(2100, 12, 31)},
        {"lunar day after the range", lunarYearly(12, 2), utcDate(2100, 12, 31), std::nullopt},
        {"lunar month 13", lunarYearly(13, 1), utcDate(2024, 1, 1), std::nullopt},
        {"lunar day 0", lunarYearly(1, 0), utcDate(2024, 1, 1), std::nullopt},
        {"lunar without components", solar(Recurrence::lunarYearly, monday2024), utcDate(2024, 1, 1), std::nullopt},

        {"weekday rule on the day", weekdayRule(secondSundayOfMay), utcDate(2024, 5, 12), utcDate(2024, 5, 12)},
        {"weekday rule the day after", weekdayRule(secondSundayOfMay), utcDate(2024, 5, 13), utcDate(2025, 5, 11)},
        {"weekday rule from a later target", weekdayRule(secondSundayOfMay, utcDate(2030, 1, 1)), utcDate(2024, 5, 13),
         utcDate(2030, 5, 12)},
        {"fifth Thursday of February skips years", weekdayRule(YearlyWeekdayRule{2, 5, thursday}), utcDate(2024, 3, 1),
         utcDate(2052, 2, 29)},
        {"invalid weekday rule", weekdayRule(YearlyWeekdayRule{13, 1, monday}), utcDate(2024, 1, 1), std::nullopt},
        {"no weekday rule", weekdayRule(std::nullopt), utcDate(2024, 1, 1), std::nullopt},

        {"qingming this year", solarTerm(SolarTerm::qingming), utcDate(2024, 4, 1), utcDate(2024, 4, 4)},
        {"qingming the day after", solarTerm(SolarTerm::qingming), utcDate(2024, 4, 5), utcDate(2025, 4, 4)},
        {"dongzhi after it in 2100", solarTerm(SolarTerm::dongzhi), utcDate(2100, 12, 22), std::nullopt},
        {"xiaohan after it in 2100", solarTerm(SolarTerm::xiaohan), utcDate(2100, 2, 1), std::nullopt},
        {"no term", solarTerm(std::nullopt), utcDate(2024, 1, 1), std::nullopt},
    };
    for (const auto& [name, schedule, after, expected] : cases) {
        EXPECT_EQ(next(schedule, after), expected) << name;
        // The second call finds the key already stored, so an answer damaged on its way into or
        // out of the cache, an absent one included, shows up here.
        EXPECT_EQ(next(schedule, after), expected) << name << ", from the cache";
    }
}

TEST(OccurrenceTests, NextOccurrenceStaysInsideTheSupportedRange) {
    const Date in2101 = utcDate(2101, 1, 1);
    // All the targets or rules here reach back well before 2101, so it is the day asked that puts
    // the answer out of range.
    const Schedule repeating[] = {
        solar(Recurrence::weekly, utcDate(2024, 1, 1)),
        monthly(utcDate(2024, 1, 1), MonthlyPolicy::fixedDay),
        yearly(utcDate(2024, 1, 1), LeapDayPolicy::exactDate),
        lunarYearly(1, 1),
        weekdayRule(YearlyWeekdayRule{5, 2, sunday}),
        solarTerm(SolarTerm::lichun),
    };
    for (const Schedule& schedule : repeating) {
        EXPECT_EQ(next(schedule, in2101), std::nullopt) << schedule.recurrence.rawValue();
    }
    // A day that does not repeat keeps its date, asked on any day.
    EXPECT_EQ(next(solar(Recurrence::none, utcDate(2024, 1, 1)), in2101), utcDate(2024, 1, 1));
    // The target must lie in the range as well, even when nothing repeats and the day asked is an
    // ordinary one.
    EXPECT_EQ(next(solar(Recurrence::none, in2101), utcDate(2024, 1, 1)), std::nullopt);
    // The range is closed at both ends: a yearly target in 2101 gives nothing, and neither does
    // one before year 1, although its later repeats would fall inside.
    EXPECT_EQ(next(solar(Recurrence::yearly, utcDate(2101, 3, 1)), utcDate(2024, 1, 1)), std::nullopt);
    EXPECT_EQ(next(solar(Recurrence::yearly, utcDate(-5, 3, 1)), utcDate(2024, 1, 1)), std::nullopt);
    // Monday 27 December 2100 next repeats on 3 January 2101.
    EXPECT_EQ(next(solar(Recurrence::weekly, utcDate(2100, 12, 27)), utcDate(2100, 12, 29)), std::nullopt);

    // Neither value names a calendar day. Even a schedule that does not repeat, which otherwise
    // gives its date for any day asked, has no answer then.
    for (const double notFinite : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(next(solar(Recurrence::none, utcDate(2024, 1, 1)), Date(notFinite)), std::nullopt);
        EXPECT_EQ(next(solar(Recurrence::weekly, utcDate(2024, 1, 1)), Date(notFinite)), std::nullopt);
    }
}

TEST(OccurrenceTests, DaysAreCalendarDaysOfTheRequestedZone) {
    const TimeZone newYork = zone("America/New_York");
    const TimeZone shanghai = zone("Asia/Shanghai");
    // Weeks across the switch to daylight time: still midnight, now at UTC-4.
    const Schedule mondays = solar(Recurrence::weekly, offsetDate(-5, 2024, 3, 4));
    // From 4 to 18 March are 14 calendar days but only 335 hours, as one hour is lost at the
    // switch. Adding two weeks of 168 hours would end at 01:00.
    EXPECT_EQ(next(mondays, offsetDate(-4, 2024, 3, 12, 10), newYork), offsetDate(-4, 2024, 3, 18));
    // 22:00 on Sunday in New York is already Monday in Shanghai.
    EXPECT_EQ(next(solar(Recurrence::weekly, offsetDate(8, 2024, 1, 1)), offsetDate(-5, 2024, 1, 7, 22), shanghai),
              offsetDate(8, 2024, 1, 8));
    // Qingming 2023 fell at 01:13 UTC: 5 April in Shanghai, still 4 April in New York.
    EXPECT_EQ(next(solarTerm(SolarTerm::qingming), offsetDate(8, 2023, 4, 1), shanghai), offsetDate(8, 2023, 4, 5));
    EXPECT_EQ(next(solarTerm(SolarTerm::qingming), offsetDate(-4, 2023, 4, 1), newYork), offsetDate(-4, 2023, 4, 4));
    // Asked in Shanghai time, the 15th of the eighth lunar month comes back as midnight there, not
    // as midnight UTC.
    EXPECT_EQ(next(lunarYearly(8, 15), offsetDate(8, 2024, 9, 1), shanghai), offsetDate(8, 2024, 9, 17));
    // São Paulo skipped midnight on Sunday 2018-11-04, so that day starts at 01:00; its later weeks
    // still start at midnight.
    const TimeZone saoPaulo = zone("America/Sao_Paulo");
    const Schedule sundays = solar(Recurrence::weekly, offsetDate(-2, 2018, 11, 4, 1));
    EXPECT_EQ(next(sundays, offsetDate(-2, 2018, 11, 4, 12), saoPaulo), offsetDate(-2, 2018, 11, 4, 1));
    // From 01:00 on the 4th to midnight on the 11th are 167 hours, so the target's own hour must
    // not be carried into later weeks.
    EXPECT_EQ(next(sundays, offsetDate(-2, 2018, 11, 5), saoPaulo), offsetDate(-2, 2018, 11, 11));
}

// Weeks are seven days of the calendar, not seven times 24 hours: Samoa left out Friday
// 2011-12-30, and São Paulo began Sunday 2018-11-04 at 01:00.
TEST(OccurrenceTests, WeeksAreSevenCalendarDays) {
    const TimeZone apia = zone("Pacific/Apia");
    const TimeZone saoPaulo = zone("America/Sao_Paulo");
    // Samoa stood at UTC-10 before the left-out day and at UTC+14 after it. Midnight on Thursday
    // 29 December and midnight on Thursday 5 January are thus only 144 hours apart, though the
    // calendar dates differ by seven.
    const Schedule thursdays = solar(Recurrence::weekly, offsetDate(-10, 2011, 12, 1));
    const Schedule sundays = solar(Recurrence::weekly, offsetDate(-2, 2018, 10, 28));
    // Both directions share one table through a function pointer. Default arguments are not part
    // of a function's type, so each row has to name its zone. The schedule and the zone are
    // references to the locals above, which outlive the table.
    const struct {
        const char* name;
        std::optional<Date> (*ask)(const Schedule&, Date, const TimeZone&);
        const Schedule& schedule;
        Date date;
        const TimeZone& timeZone;
        Date expected;
    } cases[] = {
        {"next Thursday after the left-out day", next, thursdays, offsetDate(14, 2012, 1, 2, 12), apia,
         offsetDate(14, 2012, 1, 5)},
        {"previous Thursday across the left-out day", previous, thursdays, offsetDate(14, 2012, 1, 5), apia,
         offsetDate(-10, 2011, 12, 29)},
        {"previous Sunday on a day that began at 01:00", previous, sundays, offsetDate(-2, 2018, 11, 11), saoPaulo,
         offsetDate(-2, 2018, 11, 4, 1)},
    };
    // Going back 168 hours from midnight on 11 November would reach 23:00 on Saturday the 3rd in
    // São Paulo; counting calendar days reaches the 4th, which then starts at 01:00.
    for (const auto& c : cases) EXPECT_EQ(c.ask(c.schedule, c.date, c.timeZone), c.expected) << c.name;
}

// Unlike next, previous is not held back by the target: the second Sunday of May with a target of
// 12 May 2024, asked on that day, gives 14 May 2023. A schedule that does not repeat has no
// previous occurrence, even when its date lies before the day asked.
TEST(OccurrenceTests, PreviousOccurrenceOfEachKind) {
    // With exactDate the search goes back over several years if it must: asked on 28 February 2003
    // it gives 29 February 2000.
    const Date leapDay = utcDate(2024, 2, 29);
    const YearlyWeekdayRule secondSundayOfMay{5, 2, sunday};
    // The lower ends differ by kind: monthly and yearly schedules reach back to year 1, while
    // qingming asked on 5 April 1900 has nothing before it. A day asked in 2101 gives nothing at
    // all, though Mondays in 2100 come before it.
    const Case cases[] = {
        {"none", solar(Recurrence::none, utcDate(2024, 1, 1)), utcDate(2024, 1, 8), std::nullopt},
        {"weekly", solar(Recurrence::weekly, utcDate(2024, 1, 1)), utcDate(2024, 1, 15), utcDate(2024, 1, 8)},
        {"monthly 31st skips February", monthly(utcDate(2024, 1, 31), MonthlyPolicy::fixedDay), utcDate(2024, 3, 31),
         utcDate(2024, 1, 31)},
        {"monthly month end", monthly(utcDate(2024, 1, 31), MonthlyPolicy::monthEnd), utcDate(2024, 3, 31),
         utcDate(2024, 2, 29)},
        {"monthly across the year", monthly(utcDate(2024, 1, 15), MonthlyPolicy::fixedDay), utcDate(2024, 1, 15),
         utcDate(2023, 12, 15)},
        {"monthly before year 1", monthly(utcDate(1, 1, 15), MonthlyPolicy::fixedDay), utcDate(1, 1, 15),
         std::nullopt},
        {"yearly", solar(Recurrence::yearly, utcDate(2020, 7, 4)), utcDate(2024, 7, 4), utcDate(2023, 7, 4)},
        {"yearly before year 1", solar(Recurrence::yearly, utcDate(1, 3, 1)), utcDate(1, 3, 1), std::nullopt},
        {"29 February exact date", yearly(leapDay, LeapDayPolicy::exactDate), utcDate(2028, 2, 29), leapDay},
        {"29 February exact date from a common year", yearly(leapDay, LeapDayPolicy::exactDate), utcDate(2003, 2, 28),
         utcDate(2000, 2, 29)},
        {"29 February February end", yearly(leapDay, LeapDayPolicy::februaryEnd), utcDate(2025, 2, 28), leapDay},
        {"29 February February end in a common year", yearly(leapDay, LeapDayPolicy::februaryEnd),
         utcDate(2026, 2, 28), utcDate(2025, 2, 28)},
        {"lunar day 30 clamps to 29", lunarYearly(1, 30), utcDate(2024, 3, 9), utcDate(2023, 2, 19)},
        {"lunar leap month that exists", lunarYearly(6, 1, true), utcDate(2026, 7, 14), utcDate(2025, 7, 25)},
        {"lunar without components", solar(Recurrence::lunarYearly, utcDate(2024, 1, 1)), utcDate(2024, 3, 9),
         std::nullopt},
        {"lunar without a solar target",
         Schedule{.recurrence = Recurrence::lunarYearly, .lunar = LunarComponents(0, 1, 30, false)}, utcDate(2024, 3, 9),
         std::nullopt},
        {"weekday rule", weekdayRule(secondSundayOfMay, utcDate(2024, 5, 12)), utcDate(2024, 5, 12),
         utcDate(2023, 5, 14)},
        {"fifth Thursday of February", weekdayRule(YearlyWeekdayRule{2, 5, thursday}, utcDate(2052, 2, 29)),
         utcDate(2052, 2, 29), utcDate(2024, 2, 29)},
        {"qingming", solarTerm(SolarTerm::qingming), utcDate(2025, 4, 4), utcDate(2024, 4, 4)},
        {"qingming before 1900", solarTerm(SolarTerm::qingming), utcDate(1900, 4, 5), std::nullopt},
        {"before a date in 2101", solar(Recurrence::weekly, utcDate(2024, 1, 1)), utcDate(2101, 1, 3), std::nullopt},
        {"target in 2101", solar(Recurrence::weekly, utcDate(2101, 1, 3)), utcDate(2100, 12, 27), std::nullopt},
    };
    for (const auto& [name, schedule, before, expected] : cases) {
        EXPECT_EQ(previous(schedule, before), expected) << name;
        // Asked again so that this answer, too, is read back from the cache.
        EXPECT_EQ(previous(schedule, before), expected) << name << ", from the cache";
    }
}

// Each pair differs in one input only: if the key missed that input, the second answer would
// be the first one read back from the cache.
TEST(OccurrenceTests, TheCacheKeyHoldsEveryInput) {
    const Date monday2024 = utcDate(2024, 1, 1);
    const Schedule weekly = solar(Recurrence::weekly, monday2024);
    const TimeZone shanghai = zone("Asia/Shanghai");
    const TimeZone newYork = zone("America/New_York");

    // The same schedule and the same instant in both directions: a key without the direction would
    // hand 15 January to previous as well.
    EXPECT_EQ(next(weekly, utcDate(2024, 1, 15)), utcDate(2024, 1, 15));
    EXPECT_EQ(previous(weekly, utcDate(2024, 1, 15)), utcDate(2024, 1, 8));

    EXPECT_EQ(next(weekly, utcDate(2024, 1, 2)), utcDate(2024, 1, 8));
    // Only the recurrence differs from the line above: weekly gives 8 January, monthly 1 February.
    EXPECT_EQ(next(solar(Recurrence::monthly, monday2024), utcDate(2024, 1, 2)), utcDate(2024, 2, 1));
    // Here the target moves while the day asked stays 3 January: a Tuesday target gives 9 January,
    // a Wednesday target the day itself.
    EXPECT_EQ(next(solar(Recurrence::weekly, utcDate(2024, 1, 2)), utcDate(2024, 1, 3)), utcDate(2024, 1, 9));
    EXPECT_EQ(next(solar(Recurrence::weekly, utcDate(2024, 1, 3)), utcDate(2024, 1, 3)), utcDate(2024, 1, 3));

    EXPECT_EQ(next(lunarYearly(8, 15), utcDate(2024, 6, 1)), utcDate(2024, 9, 17));
    EXPECT_EQ(next(lunarYearly(8, 16), utcDate(2024, 6, 1)), utcDate(2024, 9, 18));
    // The year 2025 has an ordinary and a leap sixth month. On 1 July the ordinary one has already
    // begun, so its first day is next met in 2026, while the leap one starts on 25 July 2025.
    EXPECT_EQ(next(lunarYearly(6, 1), utcDate(2025, 7, 1)), utcDate(2026, 7, 14));
    EXPECT_EQ(next(lunarYearly(6, 1, true), utcDate(2025, 7, 1)), utcDate(2025, 7, 25));

    // Only the ordinal changes, from the second to the third Sunday of May, one week later.
    EXPECT_EQ(next(weekdayRule(YearlyWeekdayRule{5, 2, sunday}), utcDate(2024, 1, 1)), utcDate(2024, 5, 12));
    EXPECT_EQ(next(weekdayRule(YearlyWeekdayRule{5, 3, sunday}), utcDate(2024, 1, 1)), utcDate(2024, 5, 19));

    EXPECT_EQ(next(solarTerm(SolarTerm::lichun), utcDate(2024, 1, 1)), utcDate(2024, 2, 4));
    EXPECT_EQ(next(solarTerm(SolarTerm::yushui), utcDate(2024, 1, 1)), utcDate(2024, 2, 19));

    // The two leap-day policies part in a common year: one waits until 2028, the other takes 28
    // February 2025.
    EXPECT_EQ(next(yearly(utcDate(2024, 2, 29), LeapDayPolicy::exactDate), utcDate(2025, 1, 1)), utcDate(2028, 2, 29));
    EXPECT_EQ(next(yearly(utcDate(2024, 2, 29), LeapDayPolicy::februaryEnd), utcDate(2025, 1, 1)), utcDate(2025, 2, 28));

    // April has no 31st, so fixedDay moves on to May while monthEnd takes 30 April.
    EXPECT_EQ(next(monthly(utcDate(2024, 1, 31), MonthlyPolicy::fixedDay), utcDate(2024, 4, 1)), utcDate(2024, 5, 31));
    EXPECT_EQ(next(monthly(utcDate(2024, 1, 31), MonthlyPolicy::monthEnd), utcDate(2024, 4, 1)), utcDate(2024, 4, 30));

    // The same instants read in two zones: 16:00 UTC on 1 January is already 2 January in Shanghai.
    const Schedule weeklyAfternoon = solar(Recurrence::weekly, utcDate(2024, 1, 1, 16));
    EXPECT_EQ(next(weeklyAfternoon, utcDate(2024, 1, 1, 16), TimeZone::utc()), utcDate(2024, 1, 1));
    // The zone moves the target as well as the day asked: both are Tuesday 2 January in Shanghai,
    // so the answer is midnight there. In New York both are still 11:00 on Monday, and the answer
    // is that Monday's midnight.
    EXPECT_EQ(next(weeklyAfternoon, utcDate(2024, 1, 1, 16), shanghai), offsetDate(8, 2024, 1, 2));
    EXPECT_EQ(next(weeklyAfternoon, utcDate(2024, 1, 1, 16), newYork), offsetDate(-5, 2024, 1, 1));
}

TEST(OccurrenceTests, CacheKeepsAbsentResults) {
    // A lookup has two layers: the outer optional tells whether the key is known, the inner one
    // holds the answer. If they were merged, a schedule without an occurrence would look like a
    // miss each time and be computed again.
    OccurrenceCache cache;
    EXPECT_EQ(cache.lookup("N|none"), std::nullopt);
    cache.insert("N|none", std::nullopt);
    const auto known = cache.lookup("N|none");
    // This has to stop the test, since the next line reads through the optional.
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(*known, std::nullopt);
    cache.insert("N|some", utcDate(2024, 1, 1));
    EXPECT_EQ(cache.lookup("N|some"), std::optional<std::optional<Date>>(utcDate(2024, 1, 1)));
    EXPECT_EQ(cache.count(), 2u);
}

TEST(OccurrenceTests, CacheIsEmptiedWhenAnInsertionFindsItOverCapacity) {
    OccurrenceCache cache;
    // The bound is inclusive, so one entry more than the capacity goes in: 4001 for a capacity of
    // 4000.
    for (std::size_t index = 0; index <= OccurrenceCache::capacity; ++index) {
        cache.insert("key " + std::to_string(index), std::nullopt);
    }
    EXPECT_EQ(cache.count(), 4001u);
    EXPECT_TRUE(cache.lookup("key 0").has_value());
    // The size is looked at before the new entry is added. The insertion that found 4000 entries
    // still made it 4001; this one finds 4001, empties the cache and then stores its own entry,
    // leaving one.
    cache.insert("one more", utcDate(2024, 1, 1));
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_FALSE(cache.lookup("key 0").has_value());
    EXPECT_TRUE(cache.lookup("one more").has_value());
}

// The widget plug-in and the application share the engine: answers must not depend on which
// thread asks or on another thread emptying the cache meanwhile.
TEST(OccurrenceTests, ThreadsAskingAtOnceGetTheSameAnswers) {
    std::vector<Schedule> schedules = {
        solar(Recurrence::weekly, utcDate(2024, 1, 1)),
        monthly(utcDate(2024, 1, 31), MonthlyPolicy::fixedDay),
        monthly(utcDate(2024, 1, 31), MonthlyPolicy::monthEnd),
        yearly(utcDate(2024, 2, 29), LeapDayPolicy::februaryEnd),
        lunarYearly(1, 30),
        weekdayRule(YearlyWeekdayRule{5, 2, sunday}),
        solarTerm(SolarTerm::dongzhi),
    };
    // More distinct keys than the cache holds, so that it is emptied while the threads run.
    std::vector<Date> days;
    // With seven schedules, 700 days make 4900 questions, more than the 4001 entries the cache can
    // reach.
    for (int day = 0; day < 700; ++day) days.push_back(utcDate(2024, 1, 1).addingTimeInterval(day * 86400.0));
    const TimeZone shanghai = zone("Asia/Shanghai");

    // The answers are worked out on one thread first and stored day by day, seven to a day, so day
    // 3 with schedule 2 is at 3 * 7 + 2 = 23. The threads use the same formula, so the order of
    // these two loops must not change.
    std::vector<std::optional<Date>> expected;
    for (const Date day : days) {
        for (const Schedule& schedule : schedules) expected.push_back(next(schedule, day, shanghai));
    }

    constexpr int threadCount = 8;
    // Each thread counts in its own element, and the vector is not resized while they run, so the
    // counters need no lock.
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        // The thread number is copied because the loop goes on changing it. The rest is captured
        // by reference and only read, apart from the counters, and it stays alive until the joins
        // below.
        threads.emplace_back([&, thread] {
            // Each thread walks the days from its own starting point.
            for (std::size_t step = 0; step < days.size(); ++step) {
                // Starting points lie 97 days apart, from day 0 to day 679, and wrap round at the
                // end, so every thread covers all the days while the threads ask for different
                // keys at the same moment.
                const std::size_t day = (step + static_cast<std::size_t>(thread) * 97) % days.size();
                for (std::size_t index = 0; index < schedules.size(); ++index) {
                    if (next(schedules[index], days[day], shanghai) != expected[day * schedules.size() + index]) {
                        ++mismatches[static_cast<std::size_t>(thread)];
                    }
                }
            }
        });
    }
    // All threads have to finish before the counters are read.
    for (std::thread& thread : threads) thread.join();
    for (int thread = 0; thread < threadCount; ++thread) EXPECT_EQ(mismatches[static_cast<std::size_t>(thread)], 0);
    // One above the capacity is allowed, because the cache is emptied only by the insertion after
    // the one that passes it.
    EXPECT_LE(OccurrenceCache::shared().count(), OccurrenceCache::capacity + 1);
}

}  // namespace
}  // namespace kelvo
