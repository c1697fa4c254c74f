/*
 * Checks the month view built from a list of days: which months exist, which cells the grid has,
 * which occurrences fall into them, in what order and under what ids. A snapshot gets the days,
 * month, search text, current time, zone and pinned id when it is made; the tests then read its
 * cells and its flat list of occurrences, which must agree with each other. Several tests use
 * zones that skipped a midnight or a whole day, because there a cell's calendar date cannot be
 * worked out from 24-hour steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DayFixtures.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Engine/EventCalendarSnapshot.hpp"

namespace kelvo {
namespace {

using testing::makeDay;
using testing::numberedID;
using testing::offsetDate;
using testing::shared;
using testing::utcDate;
using Names = std::vector<std::string>;

// value() throws for a month that make() refuses, so a mistyped month fails the test at once.
CalendarMonth month(int year, int number) { return CalendarMonth::make(year, number).value(); }

// The day number must be read in the zone of the snapshot: midnight of 10 March in Shanghai is
// still 9 March in UTC.
std::vector<int> daysOfMonthOf(const std::vector<EventOccurrence>& occurrences, const TimeZone& timeZone) {
    std::vector<int> days;
    for (const EventOccurrence& occurrence : occurrences) {
        days.push_back(*DateEngine::gregorianCalendar(timeZone).component(CalendarUnit::day, occurrence.date));
    }
    return days;
}

Names namesOf(const std::vector<EventOccurrence>& occurrences) {
    Names names;
    for (const EventOccurrence& occurrence : occurrences) names.push_back(occurrence.event->name());
    return names;
}

TEST(CalendarMonthTests, OnlyYearsOneTo2100) {
    // Years 0 and 2101 and months 0 and 13 lie just outside the bounds.
    for (const auto& [year, number] : {std::pair{0, 1}, {2101, 1}, {2024, 0}, {2024, 13}, {-5, 6}}) {
        EXPECT_FALSE(CalendarMonth::make(year, number).has_value()) << year << "-" << number;
    }
    const TimeZone shanghai = testing::zone("Asia/Shanghai");
    // Stepping past either end gives no month, whereas containing() below falls back to the last
    // one: June 2150 becomes December 2100.
    EXPECT_EQ(month(2100, 12).adding(1, shanghai), std::nullopt);
    EXPECT_EQ(month(1, 1).adding(-1, shanghai), std::nullopt);
    // Thirteen months are a year and a month, from January 2024 to February 2025. Going three back
    // from March 2024 crosses into December 2023.
    EXPECT_EQ(month(2024, 1).adding(13, shanghai), month(2025, 2));
    EXPECT_EQ(month(2024, 3).adding(-3, shanghai), month(2023, 12));
    EXPECT_EQ(month(2100, 11).adding(1, shanghai), month(2100, 12));

    EXPECT_EQ(CalendarMonth::containing(utcDate(2150, 6, 1), shanghai), month(2100, 12));
    // 2024-02-29 20:00 UTC is already 1 March in Shanghai.
    EXPECT_EQ(CalendarMonth::containing(utcDate(2024, 2, 29, 20), shanghai), month(2024, 3));
    EXPECT_EQ(CalendarMonth::containing(utcDate(2024, 2, 29, 20), TimeZone::utc()), month(2024, 2));
    // A month starts at midnight of the zone, here 16:00 UTC on 29 February.
    EXPECT_EQ(month(2024, 3).start(shanghai), offsetDate(8, 2024, 3, 1));
}

TEST(EventCalendarSnapshotTests, GridOfWholeMondayFirstWeeks) {
    const TimeZone newYork = testing::zone("America/New_York");
    // The field leading counts the cells before the first of the month. October 2023 starts on a
    // Sunday, so six cells lead; 6 + 31 = 37 days need six weeks, or 42 cells, and the first cell
    // is 25 September.
    const struct {
        int year, month;
        std::size_t cells;
        int leading;
        int firstCellDay;
    } cases[] = {
        {2021, 2, 28, 0, 1},    // 28 days from a Monday
        {2023, 10, 42, 6, 25},  // 31 days from a Sunday
        {2024, 3, 35, 4, 26},   // 31 days from a Friday; its second Sunday changes the clocks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        // Noon is far enough from midnight to stay on the second when daylight saving is in force:
        // in October this instant is 13:00 in New York.
        const Date now = offsetDate(-5, c.year, c.month, 2, 12);
        const EventCalendarSnapshot snapshot({}, month(c.year, c.month), "", now, newYork, std::nullopt);
        const auto& days = snapshot.days();
        ASSERT_EQ(days.size(), c.cells);
        EXPECT_EQ(days.front().day, c.firstCellDay);
        // The first cell belongs to the month only if no days of the month before lead the grid.
        EXPECT_EQ(days.front().isInMonth, c.leading == 0);
        EXPECT_EQ(days[static_cast<std::size_t>(c.leading)].day, 1);
        EXPECT_TRUE(days[static_cast<std::size_t>(c.leading)].isInMonth);
        EXPECT_EQ(days[static_cast<std::size_t>(c.leading)].date, month(c.year, c.month).start(newYork));
        const auto today = std::count_if(days.begin(), days.end(), [](const auto& cell) { return cell.isToday; });
        EXPECT_EQ(today, 1);
        // The first of the month sits at index leading, so the second, which is today, follows it.
        EXPECT_TRUE(days[static_cast<std::size_t>(c.leading) + 1].isToday);
        const Calendar& calendar = DateEngine::gregorianCalendar(newYork);
        for (std::size_t index = 0; index < days.size(); ++index) {
            EXPECT_EQ(days[index].date, calendar.startOfDay(days[index].date.value()));
            EXPECT_EQ(days[index].id(), days[index].date);
            if (index > 0) {
                // Counts calendar days, not hours. In New York 10 March 2024 lasts 23 hours, so a
                // grid built in 24-hour steps would miss the midnights after it.
                EXPECT_EQ(DateEngine::daysBetween(days[index - 1].date.value(), days[index].date.value(), newYork), 1);
            }
        }
    }
}

TEST(EventCalendarSnapshotTests, RepeatingDaysFromTheirAnchorAndOneTimeDaysOnce) {
    const TimeZone shanghai = testing::zone("Asia/Shanghai");
    const Date now = offsetDate(8, 2024, 3, 5);
    // The weekly day starts on 10 March, so the Sunday before, 3 March, must stay empty. The
    // monthly day began a year earlier and falls on the 31st. The last day's date is beyond the
    // range, and it must add nothing although it repeats.
    const std::vector<EventReference> days{
        shared(makeDay(1, "weekly", offsetDate(8, 2024, 3, 10), Recurrence::weekly)),
        shared(makeDay(2, "once in March", offsetDate(8, 2024, 3, 20))),
        shared(makeDay(3, "once in April", offsetDate(8, 2024, 4, 20))),
        shared(makeDay(4, "monthly", offsetDate(8, 2023, 1, 31), Recurrence::monthly)),
        shared(makeDay(5, "none", testing::beyondRange, Recurrence::weekly)),
    };
    const EventCalendarSnapshot snapshot(days, month(2024, 3), "", now, shanghai, std::nullopt);

    std::vector<EventOccurrence> weekly;
    for (const EventOccurrence& occurrence : snapshot.occurrences()) {
        if (occurrence.event == days[0]) weekly.push_back(occurrence);
    }
    EXPECT_EQ(daysOfMonthOf(weekly, shanghai), (std::vector<int>{10, 17, 24, 31}));
    // On the 31st two days meet, and the name decides: monthly stands before weekly.
    EXPECT_EQ(namesOf(snapshot.occurrences()),
              (Names{"weekly", "weekly", "once in March", "weekly", "monthly", "weekly"}));
    EXPECT_EQ(daysOfMonthOf(snapshot.occurrences(), shanghai), (std::vector<int>{10, 17, 20, 24, 31, 31}));
    // Counts days, not occurrences: weekly, once in March and monthly make three, however often
    // each shows.
    EXPECT_EQ(snapshot.eventCount(), 3);
    // The six occurrences take up the 10th, 17th, 20th, 24th and 31st; the 31st holds two of them
    // but counts once.
    EXPECT_EQ(snapshot.occupiedDayCount(), 5);

    // Every occurrence sits in the cell of its date; cells outside the month stay empty.
    std::size_t placed = 0;
    for (const EventCalendarDay& cell : snapshot.days()) {
        if (!cell.isInMonth) {
            EXPECT_TRUE(cell.occurrences.empty());
        }
        for (const EventOccurrence& occurrence : cell.occurrences) EXPECT_EQ(occurrence.date, cell.date);
        placed += cell.occurrences.size();
    }
    // Equal totals mean that no occurrence is missing from the grid or placed twice.
    EXPECT_EQ(placed, snapshot.occurrences().size());
}

// Months whose first day began at 01:00, the zone having skipped its midnight: every other day
// still starts at midnight, and the next month begins at midnight of its first day.
TEST(EventCalendarSnapshotTests, MonthsWhoseFirstDayBeganAt1Am) {
    // The dates in the table are midnights at the offset in force after the jump. Adding 24-hour
    // steps to a first day that began at 01:00 would give 01:00 for the later days and miss them.
    const struct {
        const char* zoneID;
        int year, month;
        Date weeklyFrom;
        std::vector<int> weeklyDays;
        Date nextMonthsFirst;
    } cases[] = {
        {"Asia/Taipei", 1979, 7, offsetDate(9, 1979, 7, 3), {3, 10, 17, 24, 31}, offsetDate(9, 1979, 8, 1)},
        {"Asia/Shanghai", 1948, 5, offsetDate(9, 1948, 5, 4), {4, 11, 18, 25}, offsetDate(9, 1948, 6, 1)},
        {"America/Asuncion", 2023, 10, offsetDate(-3, 2023, 10, 3), {3, 10, 17, 24, 31}, offsetDate(-3, 2023, 11, 1)},
    };
    // No case lies in December, since the next month is taken as month + 1 and a month 13 would
    // make value() throw.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoneID);
        const TimeZone timeZone = testing::zone(c.zoneID);
        const std::vector<EventReference> days{
            shared(makeDay(1, "weekly", c.weeklyFrom, Recurrence::weekly)),
            shared(makeDay(2, "yearly", c.nextMonthsFirst, Recurrence::yearly)),
        };
        const EventCalendarSnapshot snapshot(days, month(c.year, c.month), "", c.weeklyFrom, timeZone, std::nullopt);
        EXPECT_EQ(namesOf(snapshot.occurrences()), Names(c.weeklyDays.size(), "weekly"));
        EXPECT_EQ(daysOfMonthOf(snapshot.occurrences(), timeZone), c.weeklyDays);
        // The yearly day falls on the first of the next month and so does not count here.
        EXPECT_EQ(snapshot.eventCount(), 1);

        std::vector<int> placed;
        for (const EventCalendarDay& cell : snapshot.days()) {
            for (const EventOccurrence& occurrence : cell.occurrences) {
                EXPECT_EQ(occurrence.date, cell.date);
                placed.push_back(cell.day);
            }
        }
        // The cells, read in grid order, must show the same day numbers as the dates of the
        // occurrences do.
        EXPECT_EQ(placed, c.weeklyDays);

        // The yearly day shows on the first of the next month instead.
        const EventCalendarSnapshot next(days, month(c.year, c.month + 1), "", c.weeklyFrom, timeZone, std::nullopt);
        // Cells of the month before may lead the grid, so the first of the month is found by its
        // flag and not by its index.
        const auto first = std::find_if(next.days().begin(), next.days().end(),
                                        [](const EventCalendarDay& cell) { return cell.isInMonth; });
        ASSERT_NE(first, next.days().end());
        EXPECT_EQ(std::ranges::count(namesOf(first->occurrences), "yearly"), 1);
    }
}

// Days a zone left out altogether, its clocks jumping over them: the day's cell has no instant and
// no occurrences and is never today, and the days around it keep their own cells.
TEST(EventCalendarSnapshotTests, ADayTheZoneLeftOutIsACellWithoutAnInstant) {
    const struct {
        const char* zoneID;
        CivilDate skipped;
    } cases[] = {
        {"Pacific/Apia", {2011, 12, 30}},      {"Pacific/Fakaofo", {2011, 12, 30}},
        {"Pacific/Kiritimati", {1994, 12, 31}}, {"Pacific/Enderbury", {1994, 12, 31}},
        {"Pacific/Kwajalein", {1993, 8, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoneID);
        const TimeZone timeZone = testing::zone(c.zoneID);
        const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
        // Makes sure that the zone data in use really leaves this day out; without that the checks
        // below would mean nothing.
        ASSERT_EQ(calendar.startOfExistingDay(c.skipped), std::nullopt);
        const CivilDate dayBefore = addingDays(c.skipped, -1);
        const CivilDate dayAfter = addingDays(c.skipped, 1);
        // Counted in calendar days, the weekly day falls on the 1st, 8th, 15th, 22nd and 29th. For
        // Kwajalein the 22nd is the day right after the gap, so one repetition has to cross the
        // missing day.
        const std::vector<EventReference> days{
            shared(makeDay(1, "before", calendar.startOfDay(dayBefore).value())),
            shared(makeDay(2, "after", calendar.startOfDay(dayAfter).value())),
            shared(makeDay(3, "weekly", calendar.startOfDay(CivilDate{c.skipped.year, c.skipped.month, 1}).value(),
                           Recurrence::weekly)),
        };
        const Date now = calendar.startOfDay(dayAfter).value().addingTimeInterval(12 * 3600);
        const EventCalendarSnapshot snapshot(days, month(static_cast<int>(c.skipped.year), c.skipped.month), "", now,
                                             timeZone, std::nullopt);

        // Searches by calendar date, because the cell of the left-out day has no instant to search
        // by.
        const auto cellOf = [&](const CivilDate& day) {
            return std::find_if(snapshot.days().begin(), snapshot.days().end(),
                                [&](const EventCalendarDay& cell) { return cell.localDate == day; });
        };
        const auto skipped = cellOf(c.skipped);
        ASSERT_NE(skipped, snapshot.days().end());
        EXPECT_EQ(skipped->date, std::nullopt);
        // The cell still carries its day number, which cannot come from an instant here.
        EXPECT_EQ(skipped->day, c.skipped.day);
        EXPECT_TRUE(skipped->isInMonth);
        EXPECT_FALSE(skipped->isToday);
        EXPECT_TRUE(skipped->occurrences.empty());
        // The day after is in the grid even when it belongs to the next month: 31 December 1994 is
        // a Saturday, so its week, ending on Sunday, holds 1 January 1995.
        EXPECT_TRUE(cellOf(dayAfter)->isToday);
        EXPECT_EQ(std::ranges::count(namesOf(cellOf(dayBefore)->occurrences), "before"), 1);
        // The day after 31 December lies in the next month, whose occurrences the grid leaves out.
        EXPECT_EQ(std::ranges::count(namesOf(cellOf(dayAfter)->occurrences), "after"),
                  dayAfter.month == c.skipped.month ? 1 : 0);

        // One cell per day, each at its own instant, each occurrence in the cell of its day.
        std::vector<Date> starts;
        std::size_t placed = 0;
        for (std::size_t index = 0; index < snapshot.days().size(); ++index) {
            const EventCalendarDay& cell = snapshot.days()[index];
            // The calendar dates run on without a gap, the left-out day included.
            EXPECT_EQ(cell.localDate, addingDays(snapshot.days().front().localDate, static_cast<std::int64_t>(index)));
            if (cell.date) starts.push_back(*cell.date);
            for (const EventOccurrence& occurrence : cell.occurrences) {
                // Turns the occurrence back into a calendar day of the zone. No instant maps to
                // the left-out day, so nothing can belong in its cell.
                EXPECT_EQ(calendar.civilDate(occurrence.date), cell.localDate);
            }
            placed += cell.occurrences.size();
        }
        EXPECT_EQ(placed, snapshot.occurrences().size());
        // Exactly one cell has no instant.
        EXPECT_EQ(starts.size() + 1, snapshot.days().size());
        // With greater_equal the search stops at the first pair that does not rise. Reaching the
        // end proves that no two cells share an instant or run backwards.
        EXPECT_TRUE(std::ranges::adjacent_find(starts, std::greater_equal<>()) == starts.end());
        EXPECT_EQ(std::ranges::count_if(snapshot.days(), [](const EventCalendarDay& cell) { return cell.isToday; }), 1);
    }
}

TEST(EventCalendarSnapshotTests, OneDateOrdersPinnedThenNaturalNameThenId) {
    const TimeZone utc = TimeZone::utc();
    const Date date = utcDate(2024, 5, 15);
    // The ids fall from 6 to 1 and the names are mixed, so leaving the list in its given order
    // would not pass.
    const std::vector<EventReference> days{
        shared(makeDay(6, "Day 10", date)), shared(makeDay(5, "day 2", date)), shared(makeDay(4, "Day 2", date)),
        shared(makeDay(3, "Zulu", date)),   shared(makeDay(2, "Alpha", date)), shared(makeDay(1, "Alpha", date)),
    };
    const auto order = [&](std::optional<UUID> pinned) {
        Names result;
        const EventCalendarSnapshot snapshot(days, month(2024, 5), "", date, utc, pinned);
        for (const EventOccurrence& occurrence : snapshot.occurrences()) {
            // A UUID is written with 36 characters, so substr(35) is its last digit, enough to
            // tell the ids 1 to 6 apart.
            result.push_back(occurrence.event->name() + "#" + occurrence.event->id().uuidString().substr(35));
        }
        return result;
    };
    // Digits compare as numbers, which puts Day 10 after Day 2. The entry "day 2" precedes "Day 2"
    // in spite of its higher id, so letter case decides before the id does; the id settles only
    // the two equal names.
    EXPECT_EQ(order(std::nullopt), (Names{"Alpha#1", "Alpha#2", "day 2#5", "Day 2#4", "Day 10#6", "Zulu#3"}));
    // Pinning moves one day to the front and leaves the order of the others alone.
    EXPECT_EQ(order(numberedID(3)), (Names{"Zulu#3", "Alpha#1", "Alpha#2", "day 2#5", "Day 2#4", "Day 10#6"}));
}

TEST(EventCalendarSnapshotTests, SearchIsTrimmedAndTrashedDaysNeverShow) {
    const TimeZone utc = TimeZone::utc();
    const Date date = utcDate(2024, 5, 15);
    Event trashed = makeDay(1, "Garden party", date);
    trashed.setDeletedAt(date);
    Event noted = makeDay(2, "Picnic", date);
    noted.setNote("in the GARDEN");
    const std::vector<EventReference> days{shared(trashed), shared(noted), shared(makeDay(3, "Dentist", date))};
    const auto found = [&](const std::string& search) {
        return namesOf(EventCalendarSnapshot(days, month(2024, 5), search, date, utc, std::nullopt).occurrences());
    };
    // Blanks alone count as no search, so both days outside the trash show.
    EXPECT_EQ(found("  "), (Names{"Dentist", "Picnic"}));
    // The word stands only in the note of this day, in capitals: the search reads notes and
    // ignores case.
    EXPECT_EQ(found(" garden\n"), (Names{"Picnic"}));
    // The one name with this word belongs to the trashed day, which a match does not bring back.
    EXPECT_EQ(found("party"), Names{});
}

TEST(EventCalendarSnapshotTests, OccurrenceIdsWriteTheShortestSecondsWithAPoint) {
    const EventReference day = shared(makeDay(1, "id", utcDate(2024, 1, 1)));
    const struct {
        Date date;
        const char* expected;
    } cases[] = {
        {utcDate(2024, 1, 1), "00000000-0000-0000-0000-000000000001:1704067200.0"},
        {utcDate(2024, 1, 1).addingTimeInterval(0.5), "00000000-0000-0000-0000-000000000001:1704067200.5"},
        {utcDate(1969, 12, 31), "00000000-0000-0000-0000-000000000001:-86400.0"},
        {Date::fromSecondsSince1970(0), "00000000-0000-0000-0000-000000000001:0.0"},
        // Midnight of 2001-12-11 in Shanghai: few significant digits, still written out in full.
        {offsetDate(8, 2001, 12, 11), "00000000-0000-0000-0000-000000000001:1008000000.0"},
        {Date::fromSecondsSince1970(-62135596800), "00000000-0000-0000-0000-000000000001:-62135596800.0"},
    };
    // The shortest form of 1008000000 would be 1.008e+09, which is what std::to_chars picks when
    // no format is given. The ids need plain digits, and a whole number of seconds keeps its ".0".
    for (const auto& c : cases) EXPECT_EQ((EventOccurrence{day, c.date}.id()), c.expected);
}

}  // namespace
}  // namespace kelvo
