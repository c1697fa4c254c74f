/*
 * Pins down which rows a widget shows at a given moment and which moments its timeline holds. The
 * helpers place days relative to one fixed moment, so an expected count follows from the offset
 * given to dayIn. The row tests hand an archive, a moment and the reader's zone to
 * WidgetProjection::days and compare the names in order, or the fields of single rows. The
 * timeline tests compare timelineDates with local midnights written out by hand, clock changes
 * included.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DayFixtures.hpp"
#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::beyondRange;
using testing::numberedID;
using testing::offsetDate;
using testing::utcDate;
using testing::zone;
using Names = std::vector<std::string>;

// Shanghai keeps no daylight saving, so its days are 86,400 seconds long.
const Date today = offsetDate(8, 2024, 6, 1);
// 10:00 in Shanghai is 02:00 UTC on 1 June, while that day's Shanghai midnight is 16:00 UTC on 31
// May. Counted in UTC, a day made with offset 0 would already be past, so a mix-up of zones shows
// in the row tests.
const Date now = today.addingTimeInterval(10 * 3600);

// A one-time day `days` away from now's day in Shanghai.
WidgetEvent dayIn(int number, int days, std::string name) {
    WidgetEvent record;
    record.id = numberedID(number);
    record.name = std::move(name);
    // Whole multiples of 86,400 seconds land on a Shanghai midnight: 3 gives 2024-06-04 and -2
    // gives 2024-05-30.
    record.targetDate = today.addingTimeInterval(86400.0 * days);
    record.recurrenceRaw = "none";
    record.createdAt = utcDate(2020, 1, 1);
    record.symbol = "calendar";
    return record;
}

WidgetEvent withoutDate(int number, std::string name) {
    WidgetEvent record = dayIn(number, 0, std::move(name));
    // Replaces the target dayIn set. The tests rely on this date leaving the record without a next
    // date.
    record.targetDate = beyondRange;
    return record;
}

WidgetEvent pinned(WidgetEvent record) {
    record.pinned = true;
    return record;
}

// Counted in Shanghai whatever the zone of the process.
WidgetArchive archiveOf(std::vector<WidgetEvent> events, SortMode mode = SortMode::daysAsc) {
    // The configured zone comes before the writer's own zone. Both are given as plain text, so
    // swapping them would still compile but would count the days in UTC.
    return WidgetArchive(std::move(events), now, "Asia/Shanghai", "UTC", mode, ThemeTokens::fallback(),
                         ThemeTokens::fallback());
}

Names namesOf(const std::vector<WidgetDay>& rows) {
    Names names;
    for (const WidgetDay& row : rows) names.push_back(row.name);
    return names;
}

Names listed(const WidgetArchive& archive, bool includePast, int limit = 6) {
    return namesOf(WidgetProjection::days(archive, now, TimeZone::utc(), std::nullopt, includePast, limit));
}

Names chosen(const WidgetArchive& archive, const UUID& id, bool includePast) {
    return namesOf(WidgetProjection::days(archive, now, TimeZone::utc(), id, includePast, 6));
}

}  // namespace

TEST(WidgetProjectionDaysTests, AnArchiveWithoutDaysHasNoRowsAtAnyMoment) {
    const WidgetArchive empty = archiveOf({});
    // Eight midnights after the start make nine moments, each tried with no id and with a chosen
    // one.
    for (const Date moment : WidgetProjection::timelineDates(now, zone("Asia/Shanghai"), 8)) {
        EXPECT_TRUE(WidgetProjection::days(empty, moment, TimeZone::utc(), std::nullopt, true, 6).empty());
        EXPECT_TRUE(WidgetProjection::days(empty, moment, TimeZone::utc(), numberedID(1), true, 6).empty());
    }
}

TEST(WidgetProjectionDaysTests, TheLimitCutsTheRowsAfterTheFirstOnes) {
    std::vector<WidgetEvent> events;
    for (int number = 1; number <= 10; ++number) events.push_back(dayIn(number, number, std::to_string(number)));
    const WidgetArchive archive = archiveOf(events);
    EXPECT_EQ(listed(archive, false, 6), (Names{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(listed(archive, false, 100).size(), 10u);
    EXPECT_TRUE(listed(archive, false, 0).empty());
    // A negative limit means no rows, just as zero does. The next check shows that the limit also
    // binds a chosen day.
    EXPECT_TRUE(listed(archive, true, -1).empty());
    EXPECT_TRUE(WidgetProjection::days(archive, now, TimeZone::utc(), numberedID(3), false, 0).empty());
}

TEST(WidgetProjectionDaysTests, PastDaysAreLeftOutUnlessAskedForOrChosen) {
    const WidgetArchive archive = archiveOf({dayIn(1, -2, "past"), dayIn(2, 3, "later"), dayIn(3, 0, "today")});
    EXPECT_EQ(listed(archive, false), (Names{"today", "later"}));
    // The past day comes last although -2 is the smallest count, so the ascending mode is not a
    // plain sort on signed days.
    EXPECT_EQ(listed(archive, true), (Names{"today", "later", "past"}));

    const std::vector<WidgetDay> todays =
        WidgetProjection::days(archive, now, TimeZone::utc(), numberedID(3), false, 6);
    ASSERT_EQ(todays.size(), 1u);
    EXPECT_EQ(todays[0].result.signedDays, 0);
    EXPECT_EQ(todays[0].result.primaryText(), "今天");

    // A chosen day is shown past or not; an id no record has shows nothing.
    for (const bool includePast : {false, true}) {
        const std::vector<WidgetDay> rows =
            WidgetProjection::days(archive, now, TimeZone::utc(), numberedID(1), includePast, 6);
        ASSERT_EQ(namesOf(rows), (Names{"past"}));
        EXPECT_EQ(rows[0].result.signedDays, -2);
        EXPECT_TRUE(rows[0].result.isPast);
        EXPECT_TRUE(chosen(archive, numberedID(9), includePast).empty());
    }
}

TEST(WidgetProjectionDaysTests, ADayWithoutANextDateNeverYieldsARow) {
    const WidgetArchive archive = archiveOf({withoutDate(1, "none"), dayIn(2, 1, "tomorrow")});
    for (const bool includePast : {false, true}) {
        EXPECT_EQ(listed(archive, includePast), (Names{"tomorrow"}));
        // Choosing the id does not help here: a row needs a next date for its label and its count.
        EXPECT_TRUE(chosen(archive, numberedID(1), includePast).empty());
    }
}

TEST(WidgetProjectionDaysTests, RowsKeepTheApplicationsListOrderInTheArchivesSortMode) {
    const std::vector<WidgetEvent> events{dayIn(1, 3, "3"), dayIn(2, 1, "1"), dayIn(3, 7, "7"), dayIn(4, 0, "0"),
                                          dayIn(5, -1, "-1"), withoutDate(6, "none")};
    EXPECT_EQ(listed(archiveOf(events, SortMode::daysAsc), true), (Names{"0", "1", "3", "7", "-1"}));
    // Descending order turns round the upcoming days alone. The past day stays at the end in both
    // modes, and the record without a date is dropped even with past days included.
    EXPECT_EQ(listed(archiveOf(events, SortMode::daysDesc), true), (Names{"7", "3", "1", "0", "-1"}));
    EXPECT_EQ(listed(archiveOf(events, SortMode::daysDesc), false), (Names{"7", "3", "1", "0"}));
}

TEST(WidgetProjectionDaysTests, TheFirstPinnedRecordIsFeaturedFirstAndOnlyIt) {
    const WidgetArchive archive =
        archiveOf({dayIn(1, 1, "1"), pinned(dayIn(2, 5, "5 pinned")), pinned(dayIn(3, 3, "3 pinned too"))});
    // Archive order decides between pins: record 2 leads at five days although the other pinned
    // day is nearer. That second pin has no effect and keeps its sorted place after "1".
    EXPECT_EQ(listed(archive, false), (Names{"5 pinned", "1", "3 pinned too"}));

    // A pinned past day leads only where past days are shown; elsewhere the others keep their order.
    const WidgetArchive pastPin = archiveOf({dayIn(1, 3, "3"), pinned(dayIn(2, -4, "-4 pinned")), dayIn(3, 1, "1")});
    EXPECT_EQ(listed(pastPin, true), (Names{"-4 pinned", "1", "3"}));
    EXPECT_EQ(listed(pastPin, false), (Names{"1", "3"}));

    // A chosen day is shown alone: the pin moves nothing into its place.
    EXPECT_EQ(chosen(pastPin, numberedID(1), false), (Names{"3"}));
}

TEST(WidgetProjectionDaysTests, EachRowShowsWhatTheApplicationShowsForTheDay) {
    WidgetEvent record = dayIn(1, 10, "周年纪念");
    // A yearly day from 2019 has to show its next occurrence, which from 1 June 2024 is 11 June
    // 2024, ten days ahead. This replaces the target that dayIn worked out.
    record.targetDate = offsetDate(8, 2019, 6, 11);
    record.recurrenceRaw = "yearly";
    record.startDate = offsetDate(8, 2024, 1, 1);
    record.displayUnit = DisplayUnit::week;
    record.displayStyle = DisplayStyle::ring;
    // The archived icon stands, not the one the name would suggest.
    record.symbol = "gift";
    record.iconData = std::string("\x89PNG", 4);
    WidgetEvent lunar = dayIn(2, 0, "中秋");
    lunar.calendarKind = CalendarKind::lunar;
    lunar.lunarMonth = 8;
    lunar.lunarDay = 15;
    lunar.isLeapMonth = false;
    lunar.recurrenceRaw = "lunarYearly";
    lunar.targetDate = offsetDate(8, 2024, 9, 17);
    lunar.symbol = "moon";

    const TimeZone shanghai = zone("Asia/Shanghai");
    // The lunar record goes in first, so the expected order must come from sorting: 11 June before
    // 17 September.
    const std::vector<WidgetDay> rows =
        WidgetProjection::days(archiveOf({lunar, record}), now, TimeZone::utc(), std::nullopt, false, 6);
    ASSERT_EQ(namesOf(rows), (Names{"周年纪念", "中秋"}));
    EXPECT_EQ(rows[0].id, record.id);
    EXPECT_EQ(rows[0].dateLabel, "2024-06-11");
    EXPECT_EQ(rows[0].symbol, "gift");
    EXPECT_EQ(rows[0].iconData, record.iconData);
    EXPECT_EQ(rows[0].style, DisplayStyle::ring);
    EXPECT_EQ(rows[0].result, CountdownEngine::compute(now, offsetDate(8, 2024, 6, 11), DisplayUnit::week, shanghai));
    ASSERT_TRUE(rows[0].progress.has_value());
    // Measured from the start date, 152 of the 162 days from 1 January to 11 June have gone by,
    // about 0.94, which lies inside both bounds.
    EXPECT_GT(*rows[0].progress, 0.9);
    EXPECT_LT(*rows[0].progress, 1.0);

    // The lunar row is checked against the event made from the same record, so the test asks for
    // agreement between the two and leaves the wording of the label open.
    const Event day = lunar.event();
    const Date next = *day.nextDate(now, shanghai);
    EXPECT_EQ(rows[1].dateLabel, day.dateLabelOn(next, shanghai));
    EXPECT_EQ(rows[1].symbol, "moon");
    EXPECT_EQ(rows[1].iconData, std::nullopt);
    EXPECT_EQ(rows[1].style, DisplayStyle::text);
    EXPECT_EQ(rows[1].result, CountdownEngine::compute(now, next, DisplayUnit::day, shanghai));
    // The style was left at its default, text, and a text row carries no progress.
    EXPECT_EQ(rows[1].progress, std::nullopt);
}

TEST(WidgetProjectionDaysTests, DaysAreCountedInTheArchivesZone) {
    const TimeZone process = TimeZone::utc();
    // 20:00 in UTC is 04:00 of the next day in Shanghai; the day fell on the afternoon before.
    const Date evening = utcDate(2024, 5, 31, 20);
    WidgetEvent record = dayIn(1, 0, "day");
    // This is 18:00 on 31 May in Shanghai, ten hours before the evening moment. A local midnight
    // lies between the two, so the count is -1 although no full day has passed.
    record.targetDate = utcDate(2024, 5, 31, 10);

    WidgetArchive archive = archiveOf({record});
    EXPECT_TRUE(WidgetProjection::days(archive, evening, process, std::nullopt, false, 6).empty());
    const std::vector<WidgetDay> inShanghai = WidgetProjection::days(archive, evening, process, std::nullopt, true, 6);
    ASSERT_EQ(inShanghai.size(), 1u);
    EXPECT_EQ(inShanghai[0].result.signedDays, -1);

    // Without a configured zone the reader's own counts, whatever zone the writer had.
    archive.configuredTimeZoneID = std::nullopt;
    archive.systemTimeZoneID = "Asia/Shanghai";
    const std::vector<WidgetDay> inUTC = WidgetProjection::days(archive, evening, process, std::nullopt, false, 6);
    ASSERT_EQ(inUTC.size(), 1u);
    // In UTC both moments fall on 31 May, so the count is 0 and the row appears with past days
    // left out. Had the writer's zone been used, the list would be empty, as it was above.
    EXPECT_EQ(inUTC[0].result.signedDays, 0);
}

TEST(WidgetProjectionTimelineTests, StartsAtTheMomentThenTheNextLocalMidnights) {
    const Date start = offsetDate(8, 2024, 3, 7, 15, 30);
    EXPECT_EQ(WidgetProjection::timelineDates(start, zone("Asia/Shanghai"), 0), std::vector<Date>{start});
    // Zero or fewer days still leave the start itself, so a timeline is not empty.
    EXPECT_EQ(WidgetProjection::timelineDates(start, zone("Asia/Shanghai"), -5), std::vector<Date>{start});

    std::vector<Date> expected{start};
    // The start at 15:30 stays as it is; the eight entries after it are the midnights of 8 to 15
    // March.
    for (unsigned day = 8; day <= 15; ++day) expected.push_back(offsetDate(8, 2024, 3, day));
    EXPECT_EQ(WidgetProjection::timelineDates(start, zone("Asia/Shanghai"), 8), expected);
}

TEST(WidgetProjectionTimelineTests, DaysStayWholeAcrossADaylightSavingChange) {
    // New York moves to daylight saving on 2024-03-10: midnights before it are at 05:00 UTC,
    // after it at 04:00 UTC.
    const Date start = offsetDate(-5, 2024, 3, 7, 15, 30);
    std::vector<Date> expected{start};
    // 10 March still begins at offset -5, because the clocks move later that morning. The day
    // lasts 23 hours, so adding 86,400 seconds to its midnight would give 01:00 on 11 March
    // instead of 00:00.
    for (unsigned day = 8; day <= 10; ++day) expected.push_back(offsetDate(-5, 2024, 3, day));
    for (unsigned day = 11; day <= 15; ++day) expected.push_back(offsetDate(-4, 2024, 3, day));
    EXPECT_EQ(WidgetProjection::timelineDates(start, zone("America/New_York"), 8), expected);

    // Santiago skips its midnight on 2024-09-08: that day starts at 01:00, 04:00 UTC.
    const Date santiago = offsetDate(-4, 2024, 9, 6, 12);
    const std::vector<Date> dates = WidgetProjection::timelineDates(santiago, zone("America/Santiago"), 3);
    // The 8th begins 24 hours after the 7th but lasts only 23 hours, from 04:00 UTC to 03:00 UTC
    // on the 9th. The entry for a skipped midnight is the first moment of that day, and the one
    // after it is a true midnight again.
    EXPECT_EQ(dates, (std::vector<Date>{santiago, offsetDate(-4, 2024, 9, 7), utcDate(2024, 9, 8, 4),
                                        offsetDate(-3, 2024, 9, 9)}));
}

TEST(WidgetProjectionTimelineTests, NoMoreThan31DaysFollowTheStart) {
    const Date start = utcDate(2024, 12, 20, 18);
    const std::vector<Date> dates = WidgetProjection::timelineDates(start, TimeZone::utc(), 40);
    // Forty days are asked for and 31 granted, which with the start makes 32 entries, ending at
    // midnight on 20 January. Asking for exactly 31 gives the same list, so the cap cuts nothing
    // before that.
    ASSERT_EQ(dates.size(), 32u);
    EXPECT_EQ(dates.front(), start);
    EXPECT_EQ(dates[1], utcDate(2024, 12, 21));
    EXPECT_EQ(dates.back(), utcDate(2025, 1, 20));
    EXPECT_EQ(WidgetProjection::timelineDates(start, TimeZone::utc(), 31), dates);
}

}  // namespace kelvo
