/*
 * Checks the text DateFormatStyle writes for the zh_CN locale, from date and time styles or from a
 * skeleton. Styles are built by one helper and applied to fixed UTC instants, so differences in
 * the output come from the style, skeleton or zone chosen. Empty text is the expected answer when
 * nothing is selected or the date cannot be represented.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::utcDate;
using testing::zone;

// Gives the calendar and the style the same zone, so the two cannot disagree about which day an
// instant falls on.
DateFormatStyle style(DateFormatStyle::DateStyle date, DateFormatStyle::TimeStyle time, const char* zoneName) {
    return DateFormatStyle(date, time, "zh_CN", DateEngine::gregorianCalendar(zone(zoneName)), zone(zoneName));
}

TEST(DateFormatStyleTests, WritesTheLocalesPatternsInTheStylesZone) {
    // 23:30 UTC is 07:30 the next morning in Shanghai, so the zone decides between the 15th and
    // the 16th.
    const Date instant = utcDate(2024, 1, 15, 23, 30);
    EXPECT_EQ(style(DateFormatStyle::DateStyle::numeric, DateFormatStyle::TimeStyle::omitted, "UTC").format(instant), "2024/1/15");
    EXPECT_EQ(style(DateFormatStyle::DateStyle::numeric, DateFormatStyle::TimeStyle::omitted, "Asia/Shanghai").format(instant),
              "2024/1/16");
    EXPECT_EQ(style(DateFormatStyle::DateStyle::omitted, DateFormatStyle::TimeStyle::standard, "UTC").format(instant), "23:30:00");
}

TEST(DateFormatStyleTests, WritesNothingWhenThereIsNothingToWrite) {
    EXPECT_EQ(style(DateFormatStyle::DateStyle::omitted, DateFormatStyle::TimeStyle::omitted, "UTC").format(utcDate(2024, 1, 15)), "");
    const auto complete = style(DateFormatStyle::DateStyle::complete, DateFormatStyle::TimeStyle::complete, "UTC");
    EXPECT_EQ(complete.format(Date(std::nan(""))), "");
    // Finite, but far outside the range of dates that can be written, so it is handled like NaN
    // even though a NaN check would let it through.
    EXPECT_EQ(complete.format(Date(1e300)), "");
}

TEST(DateFormatStyleTests, ASkeletonIsWrittenInTheLocalesOrderAndWordsInTheStylesZone) {
    // 20:00 UTC on Wednesday is 04:00 on Thursday in Shanghai, so both the day and the weekday
    // name reveal which zone was used.
    const Date instant = utcDate(2026, 3, 4, 20, 0);
    const auto omitted = style(DateFormatStyle::DateStyle::omitted, DateFormatStyle::TimeStyle::omitted, "Asia/Shanghai");
    struct Case {
        const char* skeleton;
        const char* zoneName;
        const char* expected;
    };
    for (const Case& c : {Case{"MMMdEEEE", "Asia/Shanghai", "3月5日星期四"}, Case{"MMMdEEEE", "UTC", "3月4日星期三"},
                          Case{"yMMMM", "Asia/Shanghai", "2026年3月"}}) {
        SCOPED_TRACE(c.skeleton);
        const auto base = style(DateFormatStyle::DateStyle::omitted, DateFormatStyle::TimeStyle::omitted, c.zoneName);
        EXPECT_EQ(base.skeleton(c.skeleton).format(instant), c.expected);
    }
    // The skeleton wins over styles that are set; outside the range nothing is written.
    EXPECT_EQ(style(DateFormatStyle::DateStyle::numeric, DateFormatStyle::TimeStyle::standard, "Asia/Shanghai")
                  .skeleton("MMMdEEEE")
                  .format(instant),
              "3月5日星期四");
    EXPECT_EQ(omitted.skeleton("MMMdEEEE").format(Date(1e300)), "");
    // Applying a skeleton yields a separate style; this one still has nothing selected.
    EXPECT_EQ(omitted.format(instant), "");
}

// Years 1, 12, 99 and 999 are padded with zeros to four digits, by styles and skeletons alike,
// while 2024 is already wide enough.
TEST(DateFormatStyleTests, YearsBeforeOneThousandKeepFourDigits) {
    const auto omitted = style(DateFormatStyle::DateStyle::omitted, DateFormatStyle::TimeStyle::omitted, "UTC");
    const struct {
        DateFormatStyle written;
        int year;
        const char* expected;
    } cases[] = {
        {style(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::omitted, "UTC"), 1, "0001年1月2日"},
        {style(DateFormatStyle::DateStyle::numeric, DateFormatStyle::TimeStyle::omitted, "UTC"), 99, "0099/1/2"},
        {style(DateFormatStyle::DateStyle::complete, DateFormatStyle::TimeStyle::omitted, "UTC"), 999, "0999年1月2日星期三"},
        {omitted.skeleton("yMMMM"), 12, "0012年1月"},
        {style(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::omitted, "UTC"), 2024, "2024年1月2日"},
        // No year field, nothing to widen.
        {omitted.skeleton("MMMd"), 5, "1月2日"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.expected);
        // January 2 gives month and day single digits, showing that the padding touches the year
        // alone.
        EXPECT_EQ(entry.written.format(utcDate(entry.year, 1, 2)), entry.expected);
    }
}

}  // namespace
}  // namespace kelvo
