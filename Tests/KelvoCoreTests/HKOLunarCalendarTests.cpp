/*
 * Follows a date through HKOLunarCalendar: the instant becomes a local calendar day, the day
 * becomes a count from 1970, and the table month holding it gives the lunar parts. Days outside
 * 1901 to 2100 give no result. The numbering of lunar years by era and sixty-year cycle is checked
 * in both directions.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Dates/HKOLunarCalendar.hpp"
#include "LunarTestSupport.hpp"

namespace kelvo {
namespace {

using testing::localTime;
using testing::utcDate;
using testing::zone;

TEST(HKOLunarCalendarTests, OrdinalCountsDaysFrom1970InTheProlepticCalendar) {
    EXPECT_EQ(HKOLunarCalendar::ordinal(1970, 1, 1), 0);
    EXPECT_EQ(HKOLunarCalendar::ordinal(1969, 12, 31), -1);
    EXPECT_EQ(HKOLunarCalendar::ordinal(1901, 1, 1), -25202);
    EXPECT_EQ(HKOLunarCalendar::ordinal(2100, 12, 31), 47846);
    // A day past the end of its month runs on into the next one.
    EXPECT_EQ(HKOLunarCalendar::ordinal(2023, 2, 29), HKOLunarCalendar::ordinal(2023, 3, 1));
    // The same count as the UTC Gregorian calendar gives, including before the Julian switch of 1582.
    const Calendar calendar = HKOLunarCalendar::calendar();
    for (auto [year, month, day] : {std::array{1, 1, 1}, std::array{1582, 10, 10}, std::array{1900, 2, 28},
                                    std::array{2000, 2, 29}, std::array{2100, 3, 1}, std::array{9999, 12, 31}}) {
        DateComponents components;
        components.year = year;
        components.month = month;
        components.day = day;
        // Midnight UTC divided by 86400 seconds gives the day count; rounding removes any
        // floating-point residue before the cast.
        const double seconds = calendar.date(components)->timeIntervalSince1970();
        EXPECT_EQ(HKOLunarCalendar::ordinal(year, month, day), static_cast<int>(std::round(seconds / 86400.0)))
            << year;
    }
}

TEST(HKOLunarCalendarTests, ConvertsGregorianDaysWithinTheTable) {
    // The lunar parts are cyclic year, month, day, leap flag and era. 1 January 1901 still belongs
    // to year 37, as year 38 begins on 19 February. On 22 December 2033 the month number stays 11
    // while the day restarts at 1, so the leap flag alone tells the two months apart.
    const struct {
        int year, month, day;
        LunarComponents lunar;
    } cases[] = {
        {1901, 1, 1, LunarComponents(37, 11, 11, false, 76)},
        {1901, 2, 19, LunarComponents(38, 1, 1, false, 76)},
        {1984, 2, 2, LunarComponents(1, 1, 1, false, 78)},
        {2033, 12, 21, LunarComponents(50, 11, 30, false, 78)},
        {2033, 12, 22, LunarComponents(50, 11, 1, true, 78)},
        {2044, 1, 30, LunarComponents(1, 1, 1, false, 79)},
        {2100, 12, 31, LunarComponents(57, 12, 1, false, 79)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HKOLunarCalendar::components(utcDate(c.year, c.month, c.day), TimeZone::utc()), c.lunar)
            << c.year << "-" << c.month << "-" << c.day;
    }
    // One day past either end is already refused.
    EXPECT_EQ(HKOLunarCalendar::components(utcDate(2101, 1, 1), TimeZone::utc()), std::nullopt);
    EXPECT_EQ(HKOLunarCalendar::components(utcDate(1900, 12, 31), TimeZone::utc()), std::nullopt);
    // 2000 BCE is year 2000 of the era before the common era: not a year of the table.
    EXPECT_EQ(HKOLunarCalendar::components(utcDate(-1999, 6, 1), TimeZone::utc()), std::nullopt);
    // A date that is not a number must give no result.
    EXPECT_EQ(HKOLunarCalendar::components(Date(std::nan("")), TimeZone::utc()), std::nullopt);
}

TEST(HKOLunarCalendarTests, TheLocalCalendarDayCounts) {
    // 2033-12-21 20:00 UTC is already the 22nd in Shanghai: the first day of the leap month.
    const Date instant = localTime(TimeZone::utc(), 2033, 12, 21, 20);
    EXPECT_EQ(HKOLunarCalendar::components(instant, TimeZone::utc()), LunarComponents(50, 11, 30, false, 78));
    EXPECT_EQ(HKOLunarCalendar::components(instant, zone("Asia/Shanghai")), LunarComponents(50, 11, 1, true, 78));
    // The last table day begins earlier east of UTC; 2101 begins there while UTC is still in 2100.
    EXPECT_EQ(HKOLunarCalendar::components(localTime(TimeZone::utc(), 2100, 12, 31, 18), zone("Asia/Shanghai")),
              std::nullopt);
}

// Year 1 of era 78 is 1984 and an era lasts 60 years, so era 79, year 57 is 1984 + 60 + 56 = 2100.
TEST(HKOLunarCalendarTests, TableYearsAndCycleYearsConvertBothWays) {
    const struct {
        int solarYear, era, cyclicYear;
    } cases[] = {{1900, 76, 37}, {1984, 78, 1}, {2043, 78, 60}, {2044, 79, 1}, {2100, 79, 57}};
    for (const auto& c : cases) {
        // The first field is the month's starting day. It can stay 0 because era and year depend
        // on the solar year.
        const LunarComponents lunar = HKOLunarCalendar::lunarComponents({0, c.solarYear, 1, false}, 1);
        EXPECT_EQ(lunar.era, c.era) << c.solarYear;
        EXPECT_EQ(lunar.year, c.cyclicYear) << c.solarYear;
        EXPECT_EQ(HKOLunarCalendar::solarYear(c.era, c.cyclicYear), c.solarYear);
    }
}

}  // namespace
}  // namespace kelvo
