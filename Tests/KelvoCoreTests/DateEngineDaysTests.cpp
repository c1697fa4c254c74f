/*
 * Checks calendar-day arithmetic in DateEngine and the Chinese names it gives lunar months and
 * days. Expected instants are built from wall-clock fields and passed in together with a zone or a
 * calendar, because the same instant can fall on different days in different places. Much of the
 * weight lies on days that are not 24 hours long or have no midnight, and on NaN dates. The tests
 * share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "LunarTestSupport.hpp"

namespace kelvo {
namespace {

using testing::localTime;
using testing::zone;

TEST(DateEngineDaysTests, DaysBetweenCountsCalendarDays) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    const Date lateEvening = localTime(shanghai, 2024, 5, 1, 23, 59);
    const Date earlyMorning = localTime(shanghai, 2024, 5, 2, 0, 1);
    // Two minutes separate these instants, yet midnight lies between them, so the result is 1 and
    // not 0; swapping the arguments flips the sign.
    EXPECT_EQ(DateEngine::daysBetween(lateEvening, earlyMorning, shanghai), 1);
    EXPECT_EQ(DateEngine::daysBetween(earlyMorning, lateEvening, shanghai), -1);
    EXPECT_EQ(DateEngine::daysBetween(lateEvening, localTime(shanghai, 2024, 5, 1), shanghai), 0);
    // The same two instants are one day apart in Shanghai but on the same day in UTC.
    EXPECT_EQ(DateEngine::daysBetween(lateEvening, earlyMorning, TimeZone::utc()), 0);
    // A 23-hour day and a 25-hour day still count as one each.
    const TimeZone newYork = zone("America/New_York");
    // Noon to noon is 47 hours here because clocks went forward on March 10; dividing elapsed time
    // by 24 hours would give 1.
    EXPECT_EQ(DateEngine::daysBetween(localTime(newYork, 2024, 3, 9, 12), localTime(newYork, 2024, 3, 11, 12), newYork),
              2);
    EXPECT_EQ(DateEngine::daysBetween(localTime(newYork, 2024, 11, 3, 23, 30), localTime(newYork, 2024, 11, 4, 0, 30),
                                      newYork),
              1);
    // A NaN date has no calendar day, and the count falls back to 0.
    EXPECT_EQ(DateEngine::daysBetween(Date(std::nan("")), lateEvening, shanghai), 0);
    // São Paulo skipped midnight on 2018-11-04, so that day starts at 01:00; stepping whole days
    // from there would overshoot the next midnight and count nothing.
    const Date skippedStart = testing::utcDate(2018, 11, 4, 3);
    // At this date's offset, 03:00 UTC is 01:00 in São Paulo, on both days.
    EXPECT_EQ(DateEngine::daysBetween(skippedStart, testing::utcDate(2018, 11, 5, 3), zone("America/Sao_Paulo")), 1);
    EXPECT_EQ(DateEngine::daysBetween(testing::utcDate(2018, 11, 5, 3), skippedStart, zone("America/Sao_Paulo")), -1);
    // Far apart and across the 1582 reform, the proleptic calendar's day numbers.
    EXPECT_EQ(DateEngine::daysBetween(testing::utcDate(1, 1, 1), testing::utcDate(2100, 12, 31), TimeZone::utc()),
              767008);
}

TEST(DateEngineDaysTests, PreservingDayKeepsTheCalendarDay) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    const TimeZone utc = TimeZone::utc();
    EXPECT_EQ(DateEngine::preservingDay(localTime(shanghai, 2024, 5, 1), shanghai, utc), localTime(utc, 2024, 5, 1));
    // 20:00 UTC on May 1 is already 04:00 on May 2 in Shanghai; the day is read in the source
    // zone, so May 1 is kept and the time of day dropped.
    EXPECT_EQ(DateEngine::preservingDay(localTime(utc, 2024, 5, 1, 20), utc, shanghai),
              localTime(shanghai, 2024, 5, 1));
    const Date afternoon = localTime(shanghai, 2024, 5, 1, 15, 30);
    // Between equal zones the instant comes back untouched, 15:30 included, rather than moved to
    // midnight.
    EXPECT_EQ(DateEngine::preservingDay(afternoon, shanghai, zone("Asia/Shanghai")), afternoon);
    const Date notADate(std::nan(""));
    EXPECT_TRUE(std::isnan(DateEngine::preservingDay(notADate, shanghai, utc).timeIntervalSinceReferenceDate()));
}

TEST(DateEngineDaysTests, MonthStartIsTheFirstOfTheMonthAtMidnight) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    const Calendar& gregorian = DateEngine::gregorianCalendar(shanghai);
    EXPECT_EQ(DateEngine::monthStart(localTime(shanghai, 2024, 2, 29, 15), gregorian), localTime(shanghai, 2024, 2, 1));
    EXPECT_EQ(DateEngine::monthStart(localTime(shanghai, 2024, 3, 1), gregorian), localTime(shanghai, 2024, 3, 1));
    // In the Chinese calendar a leap month starts on its own first day.
    const Calendar& chinese = DateEngine::chineseCalendar(shanghai);
    // April 10 lies in the leap second month, which began on March 22; the ordinary second month
    // began on February 20.
    EXPECT_EQ(DateEngine::monthStart(localTime(shanghai, 2023, 4, 10), chinese), localTime(shanghai, 2023, 3, 22));
    const Date notADate(std::nan(""));
    EXPECT_TRUE(std::isnan(DateEngine::monthStart(notADate, gregorian).timeIntervalSinceReferenceDate()));
}

TEST(DateEngineDaysTests, LunarNames) {
    EXPECT_EQ(DateEngine::lunarMonthName(1, false), "正月");
    EXPECT_EQ(DateEngine::lunarMonthName(11, false), "冬月");
    EXPECT_EQ(DateEngine::lunarMonthName(12, true), "闰腊月");
    // An out-of-range month gets the unknown name without the leap prefix, even when the leap flag
    // is set.
    EXPECT_EQ(DateEngine::lunarMonthName(13, true), "未知月");
    EXPECT_EQ(DateEngine::lunarMonthName(0, false), "未知月");
    EXPECT_EQ(DateEngine::lunarDayName(1), "初一");
    // Day 20 has its own form; the 廿 prefix starts at 21, and 30 leaves it again.
    EXPECT_EQ(DateEngine::lunarDayName(20), "二十");
    EXPECT_EQ(DateEngine::lunarDayName(21), "廿一");
    EXPECT_EQ(DateEngine::lunarDayName(30), "三十");
    EXPECT_EQ(DateEngine::lunarDayName(0), "未知日");
    EXPECT_EQ(DateEngine::lunarDayName(31), "未知日");
    // The cyclic year, 41 here, does not appear in the text.
    EXPECT_EQ(DateEngine::lunarDescription(LunarComponents(41, 8, 15, false)), "八月十五");
    EXPECT_EQ(DateEngine::lunarDescription(LunarComponents(41, 4, 1, true)), "闰四月初一");
    EXPECT_EQ(DateEngine::lunarDescription(LunarComponents(41, 0, 0, true)), "未知月未知日");
}

}  // namespace
}  // namespace kelvo
