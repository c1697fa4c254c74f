/*
 * Exercises conversion between lunar dates and instants in both directions, along with the helpers
 * that work on whole lunar years. From 1901-01-01 through 2100-12-31 results are checked against
 * fixed days and by a round trip over the whole span; outside it, the platform's Chinese calendar
 * supplies the expected components. A lunar date is named by cycle, year within the cycle, month,
 * day and leap flag, and one that does not exist must give no value instead of a neighbouring day.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/HKOLunarCalendar.hpp"
#include "LunarTestSupport.hpp"

namespace kelvo {
namespace {

using testing::localTime;
using testing::utcDate;
using testing::zone;

struct LunarDate {
    // Position in the sixty-year cycle, 1 to 60; the cases below expect 0 and 61 to give no date.
    int year;
    // Number of the sixty-year cycle. Year 1 of era 78 began in 1984, so year 41 of that era began
    // in 2024. Left empty, the year is ambiguous and no date results.
    std::optional<int> era;
    int month;
    int day;
    bool leap;
};

// Strict conversion: a day the month does not have gives no value.
std::optional<Date> gregorian(LunarDate lunar, const TimeZone& timeZone = TimeZone::utc()) {
    return DateEngine::gregorianDate(lunar.year, lunar.era, lunar.month, lunar.day, lunar.leap, timeZone);
}

// Lenient conversion: day 30 of a 29-day month becomes day 29. A missing leap month, or a day
// outside 1 to 30, still gives no value.
std::optional<Date> clamped(LunarDate lunar, const TimeZone& timeZone = TimeZone::utc()) {
    return DateEngine::gregorianDateClamped(lunar.year, lunar.era, lunar.month, lunar.day, lunar.leap, timeZone);
}

// Each row runs through both conversions, which differ in just one: day 30 of a 29-day first
// month. The 2033 rows pin the boundary between the ordinary eleventh month, ending on December
// 21, and its leap twin, starting on December 22. The 1901 and 2100 rows are the two ends of the
// table.
TEST(DateEngineLunarTests, LunarDatesBecomeGregorianDays) {
    const struct {
        LunarDate lunar;
        std::optional<Date> exact;
        std::optional<Date> clamped;
    } cases[] = {
        {{40, 78, 2, 1, false}, utcDate(2023, 2, 20), utcDate(2023, 2, 20)},
        {{40, 78, 2, 1, true}, utcDate(2023, 3, 22), utcDate(2023, 3, 22)},
        {{41, 78, 2, 1, true}, std::nullopt, std::nullopt},  // 2024 has no leap second month
        {{50, 78, 11, 1, true}, utcDate(2033, 12, 22), utcDate(2033, 12, 22)},
        {{50, 78, 11, 30, false}, utcDate(2033, 12, 21), utcDate(2033, 12, 21)},
        {{41, 78, 1, 30, false}, std::nullopt, utcDate(2024, 3, 9)},  // a 29-day month
        {{41, 78, 1, 29, false}, utcDate(2024, 3, 9), utcDate(2024, 3, 9)},
        {{37, 76, 11, 11, false}, utcDate(1901, 1, 1), utcDate(1901, 1, 1)},
        {{57, 79, 12, 1, false}, utcDate(2100, 12, 31), utcDate(2100, 12, 31)},
        {{0, 78, 1, 1, false}, std::nullopt, std::nullopt},
        {{61, 78, 1, 1, false}, std::nullopt, std::nullopt},
        {{40, 78, 0, 1, false}, std::nullopt, std::nullopt},
        {{40, 78, 13, 1, false}, std::nullopt, std::nullopt},
        {{40, 78, 1, 0, false}, std::nullopt, std::nullopt},
        {{40, 78, 1, 31, false}, std::nullopt, std::nullopt},  // no clamping down from 31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cyclic year " << c.lunar.year << " month " << c.lunar.month
                                          << (c.lunar.leap ? " leap" : "") << " day " << c.lunar.day);
        EXPECT_EQ(gregorian(c.lunar), c.exact);
        EXPECT_EQ(clamped(c.lunar), c.clamped);
    }
}

TEST(DateEngineLunarTests, TheResultIsTheStartOfTheDayInTheRequestedZone) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    // Midnight in Shanghai is 16:00 UTC on February 19, so this instant differs from the one the
    // UTC default gives for the same lunar date.
    EXPECT_EQ(gregorian({40, 78, 2, 1, false}, shanghai), localTime(shanghai, 2023, 2, 20));
    // A zone whose midnight was skipped: the day starts at 01:00 (Santiago, 2023-09-03).
    const TimeZone santiago = zone("America/Santiago");
    const std::optional<Date> skipped = gregorian({40, 78, 7, 19, false}, santiago);
    ASSERT_TRUE(skipped);
    // The expected start is derived from noon, a time that exists on that day, since midnight does
    // not.
    EXPECT_EQ(*skipped, DateEngine::gregorianCalendar(santiago).startOfDay(localTime(santiago, 2023, 9, 3, 12)));
    // Converting back from 01:00 must still give the same lunar day.
    EXPECT_EQ(DateEngine::lunarComponents(*skipped, santiago), LunarComponents(40, 7, 19, false, 78));
    // Samoa skipped 2011-12-30 whole: that day's lunar date has no day there, not the day after.
    EXPECT_EQ(gregorian({28, 78, 12, 6, false}), utcDate(2011, 12, 30));
    EXPECT_EQ(gregorian({28, 78, 12, 6, false}, zone("Pacific/Apia")), std::nullopt);
}

TEST(DateEngineLunarTests, TheCurrentCycleIsTheEraOfNow) {
    const auto currentEra = [](Date now) {
        return DateEngine::chineseCalendar(TimeZone::utc()).component(CalendarUnit::era, now);
    };
    // 2030 still belongs to the cycle that began in 1984, while mid-2045 lies past the new year of
    // 2044-01-30, so the same year 1 resolves sixty years later.
    EXPECT_EQ(gregorian({1, currentEra(utcDate(2030, 6, 1)), 1, 1, false}), utcDate(1984, 2, 2));
    EXPECT_EQ(gregorian({1, currentEra(utcDate(2045, 6, 1)), 1, 1, false}), utcDate(2044, 1, 30));
    // Without an era no cycle is meant, so there is no such day.
    EXPECT_EQ(gregorian({1, std::nullopt, 1, 1, false}), std::nullopt);
    EXPECT_EQ(clamped({1, std::nullopt, 1, 1, false}), std::nullopt);
}

TEST(DateEngineLunarTests, EveryDayOfTheTableRoundTrips) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    const Calendar& calendar = DateEngine::gregorianCalendar(shanghai);
    // Noon of every day, so that days whose midnight was skipped (Shanghai, 1919-04-13) count too.
    Date noon = localTime(shanghai, 1901, 1, 1, 12);
    // Exclusive bound: the last noon visited is on 2100-12-31.
    const Date end = localTime(shanghai, 2101, 1, 1);
    int days = 0;
    // Adding a calendar day instead of 24 hours keeps the time at local noon when the zone's
    // offset changes.
    for (; noon < end; noon = *calendar.adding(CalendarUnit::day, 1, noon), ++days) {
        const LunarComponents lunar = DateEngine::lunarComponents(noon, shanghai);
        const std::optional<Date> back =
            DateEngine::gregorianDate(lunar.year, lunar.era, lunar.month, lunar.day, lunar.isLeapMonth, shanghai);
        // A failed assertion ends the test at the first bad day, which the message locates,
        // instead of reporting tens of thousands of them.
        ASSERT_EQ(back, calendar.startOfDay(noon)) << days << " days after 1901-01-01";
    }
    // Both table bounds are inclusive, hence the + 1. The span is 200 years of 365 days plus 49
    // leap days, 73049 in all.
    EXPECT_EQ(days, HKOLunarCalendar::lastDay - HKOLunarCalendar::firstDay + 1);
}

TEST(DateEngineLunarTests, OutsideTheTableThePlatformCalendarAnswers) {
    const TimeZone utc = TimeZone::utc();
    const Calendar& chinese = DateEngine::chineseCalendar(utc);
    // The first and third dates sit one day outside the table at either end; the others lie well
    // beyond it.
    for (Date day : {utcDate(1900, 12, 31), utcDate(1850, 5, 5), utcDate(2101, 1, 1), utcDate(2150, 7, 1)}) {
        const DateComponents platform = chinese.components(day);
        const LunarComponents lunar = DateEngine::lunarComponents(day, utc);
        EXPECT_EQ(lunar, LunarComponents(*platform.year, *platform.month, *platform.day, *platform.isLeapMonth,
                                         platform.era));
        // And back again, through the platform calendar with its read-back check.
        EXPECT_EQ(gregorian({lunar.year, lunar.era, lunar.month, lunar.day, lunar.isLeapMonth}), day);
    }
    // Days of the table's two 1900 months before 1901 are the platform's to convert.
    EXPECT_EQ(gregorian({37, 76, 11, 1, false}), utcDate(1900, 12, 22));
    // Lunar 2100's last month is not length-checked by the table; its days after 2100-12-31
    // come from the platform, which knows how long the month is.
    const std::optional<Date> lastDay = clamped({57, 79, 12, 30, false});
    // Whether the month has 29 or 30 days is left to the platform: asking for day 30 with clamping
    // finds the last day, and the strict conversion of the day read back must land on the same
    // instant.
    ASSERT_TRUE(lastDay);
    const LunarComponents last = DateEngine::lunarComponents(*lastDay, utc);
    EXPECT_EQ(last, LunarComponents(57, 12, last.day, false, 79));
    EXPECT_GE(last.day, 29);
    EXPECT_EQ(gregorian({57, 79, 12, last.day, false}), lastDay);
    // A date the platform rolls over into another (a leap month the year lacks) does not exist.
    ASSERT_TRUE(DateEngine::chineseCalendar(utc).date([] {
        // The platform accepts these fields and returns some date, so a non-empty answer does not
        // prove that the lunar date exists; comparing the components read back does.
        DateComponents leapThird;  // lunar 2150, which has no leap third month
        leapThird.era = 80;
        leapThird.year = 47;
        leapThird.month = 3;
        leapThird.day = 1;
        leapThird.isLeapMonth = true;
        return leapThird;
    }()));
    EXPECT_EQ(gregorian({47, 80, 3, 1, true}), std::nullopt);
    EXPECT_EQ(gregorian({47, 80, 3, 1, false}), utcDate(2150, 3, 29));
}

TEST(DateEngineLunarTests, LunarYearOfAGregorianYear) {
    const TimeZone utc = TimeZone::utc();
    // The lunar year is the one in force on July 1, well after the new year in January or
    // February, and the full components of that day are returned.
    EXPECT_EQ(DateEngine::lunarYear(2024, utc), DateEngine::lunarComponents(utcDate(2024, 7, 1), utc));
    EXPECT_EQ(DateEngine::lunarYear(2024, utc)->year, 41);
    EXPECT_EQ(DateEngine::lunarYear(2024, utc)->era, 78);
    EXPECT_EQ(DateEngine::lunarYear(1, utc)->era, DateEngine::chineseCalendar(utc).component(CalendarUnit::era,
                                                                                              utcDate(1, 7, 1)));
    // Gregorian years 1 and 9999 are accepted, and their neighbours 0 and 10000 give no value.
    EXPECT_TRUE(DateEngine::lunarYear(9999, utc));
    EXPECT_EQ(DateEngine::lunarYear(0, utc), std::nullopt);
    EXPECT_EQ(DateEngine::lunarYear(10000, utc), std::nullopt);
}

TEST(DateEngineLunarTests, LunarYearStartAndShiftedYears) {
    const TimeZone utc = TimeZone::utc();
    // Lunar new year fell on 2024-02-10. The day before still belongs to the year that began on
    // 2023-01-22, and new year's day is its own start.
    EXPECT_EQ(DateEngine::lunarYearStart(utcDate(2024, 3, 1), utc), utcDate(2024, 2, 10));
    EXPECT_EQ(DateEngine::lunarYearStart(utcDate(2024, 2, 9), utc), utcDate(2023, 1, 22));
    EXPECT_EQ(DateEngine::lunarYearStart(utcDate(2024, 2, 10), utc), utcDate(2024, 2, 10));

    // Shifting past year 60 carries into the next era, and below year 1 borrows from the previous
    // one. Month, day and leap flag are reset to the first day of the year, because the leap fifth
    // month of one year need not exist in another.
    EXPECT_EQ(DateEngine::shiftedLunarYear(LunarComponents(60, 5, 9, true, 78), 1), LunarComponents(1, 1, 1, false, 79));
    EXPECT_EQ(DateEngine::shiftedLunarYear(LunarComponents(1, 5, 9, false, 79), -1),
              LunarComponents(60, 1, 1, false, 78));
    EXPECT_EQ(DateEngine::shiftedLunarYear(LunarComponents(1, 1, 1, false, 1), 0), LunarComponents(1, 1, 1, false, 1));
    // Borrowing from era 1 would need an era 0, so there is no result.
    EXPECT_EQ(DateEngine::shiftedLunarYear(LunarComponents(1, 1, 1, false, 1), -1), std::nullopt);
    // Without an era the carry from one cycle to the next has nowhere to go, so even a shift
    // inside the cycle gives no value.
    EXPECT_EQ(DateEngine::shiftedLunarYear(LunarComponents(1, 1, 1, false), 1), std::nullopt);
    EXPECT_EQ(DateEngine::shiftedLunarYear(std::nullopt, 1), std::nullopt);
}

}  // namespace
}  // namespace kelvo
