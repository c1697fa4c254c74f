#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string_view>

#include "KelvoCore/Model/EventDateRange.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::offsetDate;
using testing::utcDate;

constexpr double hour = 3600;

TimeZone shanghai() {
    return testing::zone("Asia/Shanghai");
}

TEST(EventDateRangeTests, ParsesOnlyTextThatSurvivesTheRoundTrip) {
    const struct {
        std::string_view text;
        std::optional<Date> expected;
    } cases[] = {
        {"2024-02-03", utcDate(2024, 2, 3)},
        {"2024-02-29", utcDate(2024, 2, 29)},
        {"2100-12-31", utcDate(2100, 12, 31)},
        {"0001-01-01", utcDate(1, 1, 1)},
        {"1582-10-10", utcDate(1582, 10, 10)},  // proleptic: no days lost to a Julian switch
        {"2101-01-01", std::nullopt},
        {"0000-12-31", std::nullopt},
        {"2024-2-3", std::nullopt},
        {"2024-02-03 ", std::nullopt},
        {" 2024-02-03", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2024-04-31", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-01-00", std::nullopt},
        {"1-01-01", std::nullopt},
        {"+2024-02-03", std::nullopt},
        {"-2024-02-03", std::nullopt},
        {"2024-+2-03", std::nullopt},
        {"2024/02/03", std::nullopt},
        {"2024-02-03T00:00", std::nullopt},
        {"20240203", std::nullopt},
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-02-03", std::nullopt},  // full-width digits
        {"99999999999-01-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(EventDateRange::parse(text, TimeZone::utc()), expected) << '"' << text << '"';
    }
}

TEST(EventDateRangeTests, ParseGivesTheStartOfTheDayInTheZone) {
    EXPECT_EQ(EventDateRange::parse("2100-12-31", shanghai()), offsetDate(8, 2100, 12, 31));
    // Sao Paulo skipped the midnight of 4 November 2018: the day starts at 01:00 local (03:00 UTC).
    const auto saoPaulo = testing::zone("America/Sao_Paulo");
    EXPECT_EQ(EventDateRange::parse("2018-11-04", saoPaulo), utcDate(2018, 11, 4, 3));
    // Samoa skipped 30 December 2011 entirely; no such day there.
    EXPECT_EQ(EventDateRange::parse("2011-12-30", testing::zone("Pacific/Apia")), std::nullopt);
    EXPECT_NE(EventDateRange::parse("2011-12-31", testing::zone("Pacific/Apia")), std::nullopt);
}

TEST(EventDateRangeTests, ContainsYearsOneTo2100OfTheCommonEra) {
    const Date firstDay = utcDate(1, 1, 1);
    const Date lastDay = utcDate(2100, 12, 31);
    EXPECT_TRUE(EventDateRange::contains(firstDay, TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(firstDay.addingTimeInterval(-1), TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(utcDate(-100, 6, 1), TimeZone::utc()));
    EXPECT_TRUE(EventDateRange::contains(lastDay.addingTimeInterval(24 * hour - 1), TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(lastDay.addingTimeInterval(24 * hour), TimeZone::utc()));
    EXPECT_TRUE(EventDateRange::contains(Date(0), TimeZone::utc()));

    // The same instant: still 2100 in UTC, already 2101 eight hours ahead.
    const Date evening = utcDate(2100, 12, 31, 20);
    EXPECT_TRUE(EventDateRange::contains(evening, TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(evening, shanghai()));

    EXPECT_FALSE(EventDateRange::contains(Date(std::numeric_limits<double>::infinity()), TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(Date(-std::numeric_limits<double>::infinity()), TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(Date(std::numeric_limits<double>::quiet_NaN()), TimeZone::utc()));
}

TEST(EventDateRangeTests, LastDayAndClampingAreMidnightOfTheLastDayInTheZone) {
    EXPECT_EQ(EventDateRange::lastDay(TimeZone::utc()), utcDate(2100, 12, 31));
    EXPECT_EQ(EventDateRange::lastDay(shanghai()), offsetDate(8, 2100, 12, 31));

    const Date lastDay = EventDateRange::lastDay(shanghai());
    EXPECT_EQ(EventDateRange::clamped(utcDate(2150, 6, 1), shanghai()), lastDay);
    EXPECT_EQ(EventDateRange::clamped(lastDay.addingTimeInterval(10 * hour), shanghai()), lastDay);
    EXPECT_EQ(EventDateRange::clamped(lastDay, shanghai()), lastDay);
    const Date before = lastDay.addingTimeInterval(-1);
    EXPECT_EQ(EventDateRange::clamped(before, shanghai()), before);
    const Date farPast = utcDate(-5000, 1, 1);
    EXPECT_EQ(EventDateRange::clamped(farPast, shanghai()), farPast);
}

TEST(EventDateRangeTests, TheMessageNamesTheLastDay) {
    EXPECT_EQ(EventDateRange::message, "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）");
    EXPECT_EQ(EventDateRange::maximumYear, 2100);
}

}  // namespace
}  // namespace kelvo
