/*
 * Checks the range of dates a day may have, the years 1 to 2100 as read in a given zone: parsing
 * text, testing an instant and clamping to the last day. Both ends are local midnights, so the
 * same instant can be inside in one zone and outside in another. The ends are compared with the
 * calendar's own fields in the zones ICU lists, and then worked out by hand for 1440 fixed
 * offsets, so that a range kept for one zone cannot pass for another's.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/strenum.h>
#include <unicode/timezone.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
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
    // The form counts as much as the value. "2024-2-3" names a real date but would be written back
    // as "2024-02-03", and "2023-02-29" names no date at all; both are refused.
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
    // The day after the gap parses again, so the refusal above concerns the missing day and not
    // the zone.
    EXPECT_NE(EventDateRange::parse("2011-12-31", testing::zone("Pacific/Apia")), std::nullopt);
}

TEST(EventDateRangeTests, ContainsYearsOneTo2100OfTheCommonEra) {
    const Date firstDay = utcDate(1, 1, 1);
    const Date lastDay = utcDate(2100, 12, 31);
    EXPECT_TRUE(EventDateRange::contains(firstDay, TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(firstDay.addingTimeInterval(-1), TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(utcDate(-100, 6, 1), TimeZone::utc()));
    // The last day counts to its final second; the midnight that ends it is already outside.
    EXPECT_TRUE(EventDateRange::contains(lastDay.addingTimeInterval(24 * hour - 1), TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(lastDay.addingTimeInterval(24 * hour), TimeZone::utc()));
    EXPECT_TRUE(EventDateRange::contains(Date(0), TimeZone::utc()));

    // The same instant: still 2100 in UTC, already 2101 eight hours ahead.
    const Date evening = utcDate(2100, 12, 31, 20);
    EXPECT_TRUE(EventDateRange::contains(evening, TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(evening, shanghai()));

    // Comparisons with NaN are false, so a check that only asks whether a date lies beyond an end
    // would let NaN through. It has to come out as outside, like the infinities.
    EXPECT_FALSE(EventDateRange::contains(Date(std::numeric_limits<double>::infinity()), TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(Date(-std::numeric_limits<double>::infinity()), TimeZone::utc()));
    EXPECT_FALSE(EventDateRange::contains(Date(std::numeric_limits<double>::quiet_NaN()), TimeZone::utc()));
}

// What the range means, read from the calendar fields of the date itself.
bool fieldsInRange(Date date, const TimeZone& timeZone) {
    // The era is needed because years before the common era are counted from 1 as well: the year 1
    // BC would pass on its year number alone.
    const DateComponents fields = DateEngine::gregorianCalendar(timeZone).components(date);
    return fields.era == 1 && fields.year && *fields.year >= 1 && *fields.year <= EventDateRange::maximumYear;
}

// Instants on both sides of local midnight at each end of the range, and a day either way.
void expectEndsAsTheFieldsSay(const TimeZone& zone) {
    SCOPED_TRACE(zone.identifier());
    // These are the two instants where the answer changes in UTC: the first midnight inside the
    // range and the first one after it.
    for (const Date utcMidnight : {utcDate(1, 1, 1), utcDate(2101, 1, 1)}) {
        // A zone ahead of UTC reaches midnight earlier, so its offset is subtracted: 28,800
        // seconds at eight hours ahead. The expected answer comes from the calendar fields, so the
        // test does not rely on this instant being the exact end.
        const Date localMidnight = utcMidnight.addingTimeInterval(-zone.secondsFromGMT(utcMidnight));
        // The steps of a thousandth of a second would reveal an end rounded to whole seconds.
        for (const double step : {-86400.0, -1.0, -0.001, 0.0, 0.001, 1.0, 86400.0}) {
            const Date date = localMidnight.addingTimeInterval(step);
            EXPECT_EQ(EventDateRange::contains(date, zone), fieldsInRange(date, zone))
                << date.timeIntervalSince1970();
        }
    }
}

TEST(EventDateRangeTests, BothEndsAgreeWithTheCalendarFieldsInEveryZone) {
    // Local mean times with odd seconds at year 1, daylight saving in force on 1 January 2101 in
    // the southern zones: the ends are where the fields change, wherever that is.
    UErrorCode status = U_ZERO_ERROR;
    // The caller owns the enumeration that ICU returns, hence the unique_ptr.
    const std::unique_ptr<icu::StringEnumeration> identifiers(icu::TimeZone::createEnumeration(status));
    ASSERT_TRUE(U_SUCCESS(status));
    int zones = 0;
    // ICU returns null at the end of the list, and a returned name is valid only until the
    // following call, so it is used at once.
    while (const char* identifier = identifiers->next(nullptr, status)) {
        const auto zone = TimeZone::named(identifier);
        if (!zone) continue;
        ++zones;
        expectEndsAsTheFieldsSay(*zone);
    }
    // Names that TimeZone::named does not accept are skipped above. The count makes sure that the
    // loop did not skip nearly all of them.
    EXPECT_GT(zones, 400);

    // Beyond what the calendar can place at all, on both sides.
    for (const double seconds : {-1e20, -1e15, 1e15, 1e20}) {
        // A quadrillion seconds are more than thirty million years, and the answer must still be a
        // plain no.
        EXPECT_FALSE(EventDateRange::contains(Date::fromSecondsSince1970(seconds), shanghai())) << seconds;
    }
}

TEST(EventDateRangeTests, ZonesBeyondWhatIsRememberedStillGetTheirOwnRange) {
    // More distinct zones than the zone and range caches keep: every one keeps its own offset.
    for (int minutes = 0; minutes < 1440; ++minutes) {
        char identifier[16];
        // Ninety minutes give "GMT+01:30". The longest name has nine characters and fits the
        // buffer with its closing zero.
        std::snprintf(identifier, sizeof identifier, "GMT+%02d:%02d", minutes / 60, minutes % 60);
        const auto zone = TimeZone::named(identifier);
        ASSERT_TRUE(zone.has_value()) << identifier;
        // The zone keeps the name it was asked for, even "GMT+00:00", which is not shortened.
        EXPECT_EQ(zone->identifier(), identifier);
        EXPECT_EQ(zone->secondsFromGMT(utcDate(2024, 1, 1)), minutes * 60) << identifier;
        // Both ends move by the offset: at GMT+01:30 the range begins and ends 5400 seconds before
        // it does in UTC.
        const Date first = utcDate(1, 1, 1).addingTimeInterval(-minutes * 60.0);
        const Date end = utcDate(2101, 1, 1).addingTimeInterval(-minutes * 60.0);
        EXPECT_TRUE(EventDateRange::contains(first, *zone)) << identifier;
        EXPECT_FALSE(EventDateRange::contains(first.addingTimeInterval(-1), *zone)) << identifier;
        EXPECT_TRUE(EventDateRange::contains(end.addingTimeInterval(-1), *zone)) << identifier;
        EXPECT_FALSE(EventDateRange::contains(end, *zone)) << identifier;
    }
}

TEST(EventDateRangeTests, LastDayAndClampingAreMidnightOfTheLastDayInTheZone) {
    EXPECT_EQ(EventDateRange::lastDay(TimeZone::utc()), utcDate(2100, 12, 31));
    EXPECT_EQ(EventDateRange::lastDay(shanghai()), offsetDate(8, 2100, 12, 31));

    const Date lastDay = EventDateRange::lastDay(shanghai());
    EXPECT_EQ(EventDateRange::clamped(utcDate(2150, 6, 1), shanghai()), lastDay);
    // Clamping also drops the time of day on the last day itself: ten in the morning becomes
    // midnight.
    EXPECT_EQ(EventDateRange::clamped(lastDay.addingTimeInterval(10 * hour), shanghai()), lastDay);
    EXPECT_EQ(EventDateRange::clamped(lastDay, shanghai()), lastDay);
    // One second earlier is still 30 December, and the instant comes back unchanged.
    const Date before = lastDay.addingTimeInterval(-1);
    EXPECT_EQ(EventDateRange::clamped(before, shanghai()), before);
    // Clamping works at the upper end only. A date long before year 1 comes back as it was,
    // although it lies outside the range.
    const Date farPast = utcDate(-5000, 1, 1);
    EXPECT_EQ(EventDateRange::clamped(farPast, shanghai()), farPast);
}

TEST(EventDateRangeTests, TheMessageNamesTheLastDay) {
    // The message has the year written into its text, so a change of maximumYear needs a new text
    // too; checking both here keeps them together.
    EXPECT_EQ(EventDateRange::message, "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）");
    EXPECT_EQ(EventDateRange::maximumYear, 2100);
}

}  // namespace
}  // namespace kelvo
