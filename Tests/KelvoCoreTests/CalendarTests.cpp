/*
 * Pins the calendar to worked examples whose answers are written out by hand: field reading, day
 * starts, overflow, stepping, differences, the Chinese calendar and use from threads. Small
 * helpers build a calendar for a zone and a set of date fields. Expected instants are mostly given
 * in UTC or at a stated hour offset, so a wrong zone rule in the calendar cannot also slip into
 * the expected value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Calendar.hpp"
#include "TestSupport.hpp"

namespace kelvo {
using testing::offsetDate;
using testing::utcDate;

namespace {

Calendar gregorian(const char* zone) { return Calendar(CalendarIdentifier::gregorian, testing::zone(zone)); }

// Era and time stay unset; the tests expect that to mean era 1 and the start of the day.
DateComponents ymd(int year, int month, int day) {
    DateComponents components;
    components.year = year;
    components.month = month;
    components.day = day;
    return components;
}

}  // namespace

TEST(CalendarTests, GregorianIsProlepticAcrossThe1582Switch) {
    const auto calendar = gregorian("UTC");
    // 1582-10-10 does not exist in the mixed Julian/Gregorian calendar; here it is an ordinary day.
    const auto date = calendar.date(ymd(1582, 10, 10));
    // Stops here if there is no date, since the lines below dereference it.
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, utcDate(1582, 10, 10));
    // The mixed calendar drops ten days from this month and would leave 21.
    EXPECT_EQ(calendar.rangeOfDaysInMonth(*date)->count(), 31);
    EXPECT_EQ(calendar.date(ymd(1, 1, 1)), utcDate(1, 1, 1));
    const auto components = calendar.components(utcDate(1, 1, 1));
    EXPECT_EQ(components.era, 1);
    EXPECT_EQ(components.year, 1);
    // The day before year 1 lies in the era before the common era.
    const auto previous = calendar.components(utcDate(1, 1, 1).addingTimeInterval(-1));
    // There is no year 0: one second before year 1 is 31 December of year 1 in era 0, whose years
    // count backwards.
    EXPECT_EQ(previous.era, 0);
    EXPECT_EQ(previous.year, 1);
    EXPECT_EQ(previous.month, 12);
    EXPECT_EQ(previous.day, 31);
}

TEST(CalendarTests, ComponentsAreReadInTheCalendarsZone) {
    const Date instant = utcDate(2024, 5, 12, 20, 30);  // a Sunday evening in UTC
    const auto utc = gregorian("UTC").components(instant);
    EXPECT_EQ(utc.year, 2024);
    EXPECT_EQ(utc.month, 5);
    EXPECT_EQ(utc.day, 12);
    EXPECT_EQ(utc.hour, 20);
    EXPECT_EQ(utc.minute, 30);
    EXPECT_EQ(utc.weekday, 1);
    // 20:30 UTC is 04:30 the next day at +8, so day, hour and weekday all change. Weekdays count
    // from Sunday as 1, making this Monday 2 and the Saturday below 7.
    const auto shanghai = gregorian("Asia/Shanghai").components(instant);
    EXPECT_EQ(shanghai.day, 13);
    EXPECT_EQ(shanghai.hour, 4);
    EXPECT_EQ(shanghai.weekday, 2);
    EXPECT_EQ(gregorian("UTC").component(CalendarUnit::weekday, utcDate(2024, 1, 6)), 7);
}

TEST(CalendarTests, ComponentsOfUnusableInstantsAreAbsent) {
    const auto calendar = gregorian("UTC");
    // A default DateComponents has no field set, so equality shows that nothing was filled in.
    EXPECT_EQ(calendar.components(Date(NAN)), DateComponents{});
    EXPECT_EQ(calendar.components(Date(INFINITY)), DateComponents{});
    // This value is finite, so testing for NaN and infinity alone would let it through.
    EXPECT_EQ(calendar.components(Date(1e300)), DateComponents{});
    EXPECT_FALSE(calendar.adding(CalendarUnit::day, 1, Date(NAN)).has_value());
    EXPECT_FALSE(calendar.rangeOfDaysInMonth(Date(-INFINITY)).has_value());
}

TEST(CalendarTests, StartOfDayIsMidnightInTheZone) {
    EXPECT_EQ(gregorian("Asia/Shanghai").startOfDay(offsetDate(8, 2024, 3, 1, 23, 59)), offsetDate(8, 2024, 3, 1));
    // A date already at the day's start must map to itself.
    EXPECT_EQ(gregorian("UTC").startOfDay(utcDate(2024, 3, 1)), utcDate(2024, 3, 1));
}

TEST(CalendarTests, SkippedMidnightStartsTheDayAtTheFirstInstantThatExists) {
    // São Paulo moved its clocks from 00:00 to 01:00 on 2018-11-04.
    const auto calendar = gregorian("America/Sao_Paulo");
    const Date noon = offsetDate(-2, 2018, 11, 4, 12);
    // 01:00 at -2 is 03:00 UTC, the same instant at which 00:00 at the old offset of -3 would have
    // come. Reading the fields without a time must land there too.
    EXPECT_EQ(calendar.startOfDay(noon), offsetDate(-2, 2018, 11, 4, 1));
    EXPECT_EQ(calendar.date(ymd(2018, 11, 4)), offsetDate(-2, 2018, 11, 4, 1));
}

TEST(CalendarTests, RepeatedMidnightStartsTheDayAtTheEarlierInstant) {
    // Havana turned its clocks back from 01:00 to 00:00 on 2023-11-05, so midnight came twice.
    const auto calendar = gregorian("America/Havana");
    // Midnight at -4 is 04:00 UTC; an hour later the clocks show midnight again at -5, which is
    // 05:00 UTC.
    const Date earlierMidnight = utcDate(2023, 11, 5, 4);
    const Date laterMidnight = utcDate(2023, 11, 5, 5);
    EXPECT_EQ(calendar.startOfDay(offsetDate(-5, 2023, 11, 5, 12)), earlierMidnight);
    // Ten minutes after the second midnight the day is already 70 minutes old, so going back to
    // the nearest midnight would give the wrong start.
    EXPECT_EQ(calendar.startOfDay(laterMidnight.addingTimeInterval(600)), earlierMidnight);
    EXPECT_EQ(calendar.date(ymd(2023, 11, 5)), earlierMidnight);
}

TEST(CalendarTests, DateFromComponentsRollsOverflowingFieldsForward) {
    const auto calendar = gregorian("UTC");
    EXPECT_EQ(calendar.date(ymd(2023, 2, 29)), utcDate(2023, 3, 1));
    // Month 13 of 2024 carries into the year and becomes January 2025.
    EXPECT_EQ(calendar.date(ymd(2024, 13, 1)), utcDate(2025, 1, 1));
    DateComponents withTime = ymd(2024, 2, 29);
    withTime.hour = 9;
    withTime.minute = 5;
    withTime.second = 7;
    EXPECT_EQ(calendar.date(withTime), utcDate(2024, 2, 29, 9, 5, 7));
}

// Stepping clamps where building from fields rolls: 31 January 2024 plus a month is 29 February,
// while the fields 2024-02-31 would give 2 March.
TEST(CalendarTests, AddingMonthsAndYearsClampsToTheMonthsEnd) {
    const auto calendar = gregorian("Asia/Shanghai");
    struct Case {
        CalendarUnit unit;
        int amount;
        Date from;
        Date expected;
    };
    // The leap day falls back to 28 February in 2025 but stays in 2028, a leap year. Days and
    // weeks need no clamping: 25 December plus 14 days is 8 January.
    const Case cases[] = {
        {CalendarUnit::month, 1, offsetDate(8, 2024, 1, 31), offsetDate(8, 2024, 2, 29)},
        {CalendarUnit::month, 1, offsetDate(8, 2023, 1, 31), offsetDate(8, 2023, 2, 28)},
        {CalendarUnit::month, -1, offsetDate(8, 2024, 3, 31), offsetDate(8, 2024, 2, 29)},
        {CalendarUnit::year, 1, offsetDate(8, 2024, 2, 29), offsetDate(8, 2025, 2, 28)},
        {CalendarUnit::year, 4, offsetDate(8, 2024, 2, 29), offsetDate(8, 2028, 2, 29)},
        {CalendarUnit::day, 1, offsetDate(8, 2024, 12, 31), offsetDate(8, 2025, 1, 1)},
        {CalendarUnit::weekOfYear, 2, offsetDate(8, 2024, 12, 25), offsetDate(8, 2025, 1, 8)},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(calendar.adding(testCase.unit, testCase.amount, testCase.from), testCase.expected)
            << static_cast<int>(testCase.unit) << " " << testCase.amount;
    }
}

TEST(CalendarTests, AddingDaysKeepsTheWallTimeAcrossDaylightSaving) {
    const auto calendar = gregorian("America/New_York");
    // 2024-03-10 is 23 hours long in New York.
    const Date before = offsetDate(-5, 2024, 3, 9, 12);
    // Noon at -5 is 17:00 UTC and noon at -4 is 16:00 UTC, so the step is 23 hours. Adding 86400
    // seconds would arrive at 13:00.
    EXPECT_EQ(calendar.adding(CalendarUnit::day, 1, before), offsetDate(-4, 2024, 3, 10, 12));
}

TEST(CalendarTests, MonthLengths) {
    const auto calendar = gregorian("UTC");
    // Century years are leap years just when divisible by 400, so 2000 has 29 days in February,
    // but 1900 and 2100 have 28.
    const struct {
        int year, month, days;
    } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {2024, 4, 30}, {2024, 12, 31}};
    for (const auto& testCase : cases) {
        const auto range = calendar.rangeOfDaysInMonth(*calendar.date(ymd(testCase.year, testCase.month, 10)));
        ASSERT_TRUE(range);
        EXPECT_EQ(range->lowerBound, 1);
        EXPECT_EQ(range->count(), testCase.days) << testCase.year << "-" << testCase.month;
    }
}

TEST(CalendarTests, DifferencesRunFromTheLargestUnitToTheSmallest) {
    const auto calendar = gregorian("UTC");
    // The units are passed with day first, yet months are counted first: 10 January plus one month
    // is 10 February, and 15 days remain to the 25th.
    const auto monthsAndDays =
        calendar.difference({CalendarUnit::day, CalendarUnit::month}, utcDate(2024, 1, 10), utcDate(2024, 2, 25));
    EXPECT_EQ(monthsAndDays.month, 1);
    EXPECT_EQ(monthsAndDays.day, 15);
    // A unit that was not asked for stays absent instead of being zero.
    EXPECT_FALSE(monthsAndDays.year.has_value());

    // The platform's arithmetic leaves twelve months here; callers that show years carry them.
    const auto leap = calendar.difference({CalendarUnit::year, CalendarUnit::month, CalendarUnit::day},
                                          utcDate(2024, 2, 29), utcDate(2028, 2, 28));
    // Four years would reach 29 February 2028, a day too far, so three are counted. They clamp to
    // 28 February 2027, and twelve months from there end exactly on the target, leaving no days.
    EXPECT_EQ(leap.year, 3);
    EXPECT_EQ(leap.month, 12);
    EXPECT_EQ(leap.day, 0);

    const auto backwards = calendar.difference({CalendarUnit::day}, utcDate(2024, 3, 1), utcDate(2024, 2, 1));
    // Going back in time gives negative counts; February 2024 has 29 days.
    EXPECT_EQ(backwards.day, -29);
    const auto weeks = calendar.difference({CalendarUnit::weekOfYear}, utcDate(2024, 1, 1), utcDate(2024, 1, 15));
    EXPECT_EQ(weeks.weekOfYear, 2);
}

TEST(CalendarTests, ChineseCalendarReadsCycleEraAndLeapMonths) {
    const Calendar chinese(CalendarIdentifier::chinese, testing::zone("Asia/Shanghai"));
    // 2023-03-22 is the first day of the leap second month of the year 癸卯 (cycle 78, year 40).
    const auto components = chinese.components(offsetDate(8, 2023, 3, 22, 12));
    // Era holds the sixty-year cycle and year the place within it. The leap month shares number 2
    // with the month before it, so isLeapMonth is what tells them apart.
    EXPECT_EQ(components.era, 78);
    EXPECT_EQ(components.year, 40);
    EXPECT_EQ(components.month, 2);
    EXPECT_EQ(components.day, 1);
    EXPECT_EQ(components.isLeapMonth, true);

    DateComponents leapMonth;
    leapMonth.era = 78;
    leapMonth.year = 40;
    leapMonth.month = 2;
    leapMonth.day = 1;
    // Without this flag the same fields name the ordinary second month, which began on 20 February
    // 2023.
    leapMonth.isLeapMonth = true;
    EXPECT_EQ(chinese.date(leapMonth), offsetDate(8, 2023, 3, 22));
}

TEST(CalendarTests, CopiesAreIndependentAndUsableFromSeveralThreads) {
    const auto zone = testing::zone("Asia/Shanghai");
    std::vector<std::thread> threads;
    // Each thread writes just its own element and the vector is not resized, so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop goes on changing t while the thread
        // runs.
        threads.emplace_back([&, t] {
            for (int day = 0; day < 500; ++day) {
                const Calendar& calendar = DateEngine::gregorianCalendar(zone);
                // Thread t takes days t * 500 to t * 500 + 499, so the eight cover 4000 different
                // days in a row. Each instant is an hour past midnight, which puts the expected
                // start 3600 seconds earlier.
                const Date date = offsetDate(8, 2024, 1, 1).addingTimeInterval(86400.0 * (day + t * 500) + 3600);
                if (calendar.startOfDay(date) != date.addingTimeInterval(-3600)) ++failures[t];
            }
        });
    }
    // Joining comes before the counts are read, and destroying a thread that is still joinable
    // would end the program.
    for (auto& thread : threads) thread.join();
    for (int failure : failures) EXPECT_EQ(failure, 0);
}

}  // namespace kelvo
