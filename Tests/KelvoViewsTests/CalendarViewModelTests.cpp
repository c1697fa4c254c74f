/*
 * Checks the model behind the calendar page without creating widgets: its grid of cells, header
 * texts, navigation and open agenda. The month lives in the fixture's state and is shared with the
 * model through a binding, so navigation writes to it and outside changes reach the model. The
 * cells come from a snapshot passed to apply together with the search it was made with, so a test
 * applies one before it reads cells or selects a day. Cell heights are checked separately, from
 * plain numbers.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CalendarFixtures.hpp"
#include "Kelvo/Views/Calendar/CalendarCellMetrics.hpp"
#include "Kelvo/Views/Calendar/CalendarViewModel.hpp"

namespace kelvo {
namespace {

using testing::CalendarFixture;
using testing::day;
using testing::monthOf;
using testing::shanghaiDate;

// The cells of the month, with the number of leading cells of the month before.
int leadingCells(const std::vector<CalendarCellModel>& cells) {
    // The size is tested before the cell is read, so an empty grid gives 0, and a grid with no day
    // of the month gives its full size.
    int count = 0;
    while (count < static_cast<int>(cells.size()) && !cells[count].isInMonth) ++count;
    return count;
}

// Together with leadingCells this fixes the trailing cells too: March 2026 has 42 cells, 6 leading
// and 31 of its own, which leaves 5 from April.
int daysInMonth(const std::vector<CalendarCellModel>& cells) {
    int count = 0;
    for (const CalendarCellModel& cell : cells) count += cell.isInMonth ? 1 : 0;
    return count;
}

// The day number alone is ambiguous, since the grid of March 2026 also holds 1 to 5 April, so
// cells outside the month are skipped. The reference points into the model's cells; look the day
// up again after another apply. A missing day throws, which fails the test instead of returning
// some other cell.
const CalendarCellModel& cellOn(const CalendarViewModel& model, int dayOfMonth) {
    for (const CalendarCellModel& cell : model.cells()) {
        if (cell.isInMonth && cell.day == dayOfMonth) return cell;
    }
    throw std::out_of_range("no such day");
}

TEST(CalendarViewModelTests, TheGridCoversWholeWeeksFromMondayAndTheEdgesOfTheRangeStopTheNavigation) {
    struct Case {
        const char* name;
        int year;
        int month;
        std::size_t cells;
        int leading;
        int days;
        bool previous;
        bool next;
    };
    // The number of cells is leading plus days, rounded up to whole weeks. March 2026 starts on a
    // Sunday: 6 + 31 = 37, so 42 cells in 6 rows. October 1582 fills its grid exactly with 4 + 31
    // = 35. January of year 1 and December 2100 are the ends of the range, where one direction is
    // closed.
    const std::vector<Case> cases{
        {"March 2026", 2026, 3, 42, 6, 31, true, true},
        {"February 2021 starts on a Monday", 2021, 2, 28, 0, 28, true, true},
        {"February 2026", 2026, 2, 35, 6, 28, true, true},
        {"December 2100", 2100, 12, 35, 2, 31, true, false},
        {"January of year 1", 1, 1, 35, 0, 31, false, true},
        {"October 1582 keeps all its days", 1582, 10, 35, 4, 31, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarFixture fixture;
        fixture.month.set(monthOf(c.year, c.month));
        CalendarViewModel model(fixture.harness.services, fixture.month.binding());
        model.apply(fixture.snapshot(), {});
        EXPECT_EQ(model.cells().size(), c.cells);
        EXPECT_EQ(model.rowCount(), static_cast<int>(c.cells) / 7);
        EXPECT_EQ(leadingCells(model.cells()), c.leading);
        EXPECT_EQ(daysInMonth(model.cells()), c.days);
        EXPECT_EQ(model.canGoBack(), c.previous);
        EXPECT_EQ(model.canGoForward(), c.next);
    }
}

TEST(CalendarViewModelTests, MarchTwentyTwentySixStartsOnTheLastMondayOfFebruary) {
    CalendarFixture fixture;
    CalendarViewModel model(fixture.harness.services, fixture.month.binding());
    model.apply(fixture.snapshot(), {});
    // Asserted, not expected, because the lines below index into the cells.
    ASSERT_EQ(model.cells().size(), 42u);
    EXPECT_EQ(model.cells()[0].date, shanghaiDate(2026, 2, 23));
    EXPECT_FALSE(model.cells()[0].isInMonth);
    EXPECT_FALSE(model.cells()[0].isEnabled());
    EXPECT_EQ(model.cells()[6].date, shanghaiDate(2026, 3, 1));
    EXPECT_EQ(model.cells()[6].day, 1);
    EXPECT_TRUE(model.cells()[6].isEnabled());
}

TEST(CalendarViewModelTests, OctoberFifteenEightyTwoIsProlepticGregorian) {
    CalendarFixture fixture;
    fixture.month.set(monthOf(1582, 10));
    CalendarViewModel model(fixture.harness.services, fixture.month.binding());
    model.apply(fixture.snapshot(), {});
    ASSERT_EQ(model.cells().size(), 35u);
    // The days a Julian switch would drop are there, on the weekdays of the proleptic calendar.
    EXPECT_EQ(model.cells()[4].day, 1);
    // The 1st is at index 4, so a day of this month is at its number plus 3: the 5th at 8 and the
    // 14th at 17. Counting from Monday, 8 falls on the second column and 17 on the fourth, which
    // agrees with Tuesday and Thursday.
    EXPECT_TRUE(model.cells()[8].dayLabel.startsWith(QStringLiteral("1582年10月5日星期二")));
    EXPECT_TRUE(model.cells()[17].dayLabel.startsWith(QStringLiteral("1582年10月14日星期四")));
}

TEST(CalendarViewModelTests, CellHeightsShareTheRoomAboveTheLegendBetweenTheRows) {
    struct Case {
        qreal available;
        int rows;
        qreal height;
        bool compact;
        bool tight;
    };
    // These cases fit (available - 138) / rows, held between 50 and 112. For 600 over 6 rows that
    // is 462 / 6 = 77; 1000 over 5 would be 172.4 and is cut to 112, and 300 over 6 would be 27
    // and is raised to 50. The pair 408 and 407 pins the limit of tight: a height of 54 is not yet
    // tight, 53.8 is.
    const std::vector<Case> cases{
        {600, 6, 77, false, false},  {448, 5, 62, false, false}, {408, 5, 54, true, false},
        {407, 5, 53.8, true, true},  {1000, 5, 112, false, false}, {300, 6, 50, true, true},
        {698, 4, 112, false, false}, {0, 6, 50, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.available << " over " << c.rows);
        const CalendarCellMetrics metrics = CalendarCellMetrics::make(c.available, c.rows);
        EXPECT_DOUBLE_EQ(metrics.height, c.height);
        EXPECT_EQ(metrics.compact, c.compact);
        EXPECT_EQ(metrics.tight, c.tight);
    }
    struct Look {
        qreal height;
        qreal padding;
        qreal spacing;
        qreal frame;
    };
    // The look shrinks in steps: at 58 the padding and spacing are already smaller than at 77,
    // while the frame of the number gives way only by 50.
    for (const Look& look : std::vector<Look>{{77, 5, 3, 19}, {58, 4, 1, 19}, {50, 3, 1, 17}}) {
        SCOPED_TRACE(look.height);
        // One row with 138 added back yields exactly the height wanted, for example 215 - 138 =
        // 77.
        const CalendarCellMetrics metrics = CalendarCellMetrics::make(138 + look.height, 1);
        EXPECT_EQ(metrics.padding(), look.padding);
        EXPECT_EQ(metrics.spacing(), look.spacing);
        EXPECT_EQ(metrics.numberFrame(), look.frame);
    }
}

TEST(CalendarViewModelTests, TheHeaderReadsTheMonthAndSummarisesTheSnapshot) {
    CalendarFixture fixture;
    CalendarViewModel model(fixture.harness.services, fixture.month.binding());
    EXPECT_EQ(model.title(), QStringLiteral("2026 年 3 月"));
    EXPECT_EQ(model.titleLabel(), QStringLiteral("选择年月，当前 2026 年 3 月"));

    struct Case {
        const char* name;
        bool withDays;
        QString search;
        QString summary;
    };
    // A blank search still counts as a search here, so an empty month reads as having no match and
    // not as having no days. In the last case the weekly day occurs three times and the other two
    // once each, 5 in all; the 19th is shared, which leaves 4 dates. The day from 2025 falls
    // outside the month and is not counted.
    const std::vector<Case> cases{
        {"no days, no search", false, QString(), QStringLiteral("本月还没有日子")},
        {"no days, a search of a blank", false, QStringLiteral(" "), QStringLiteral("本月没有匹配的日子")},
        {"no match", true, QStringLiteral("没有这个"), QStringLiteral("本月没有匹配的日子")},
        {"three days", true, QString(), QStringLiteral("3 个日子 · 5 次发生 · 分布在 4 天")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarFixture days;
        if (c.withDays) {
            // The 12th, 19th and 26th, the 5th, and the 19th again.
            days.add(day("周会", shanghaiDate(2026, 3, 12), Recurrence::weekly));
            days.add(day("生日", shanghaiDate(2020, 3, 5), Recurrence::yearly));
            days.add(day("旅行", shanghaiDate(2026, 3, 19)));
            days.add(day("去年的事", shanghaiDate(2025, 1, 1)));
        }
        CalendarViewModel calendar(days.harness.services, days.month.binding());
        // The snapshot and the search handed to apply have to agree, since the summary's wording
        // depends on whether something was searched.
        calendar.apply(days.snapshot(c.search), c.search);
        EXPECT_EQ(calendar.summary(), c.summary);
    }

    // The title follows the bound month without a new apply, and an early year is written without
    // padding.
    fixture.month.set(monthOf(12, 1));
    EXPECT_EQ(model.title(), QStringLiteral("12 年 1 月"));
}

TEST(CalendarViewModelTests, ACellShowsTwoOccurrencesAndCountsFromThree) {
    struct Case {
        int occurrences;
        std::vector<QString> shown;
        QString count;
    };
    // At most two names are shown, and the count is the total for the date, not the number left
    // out: three occurrences give 3, not 1.
    const std::vector<Case> cases{
        {0, {}, QString()},
        {1, {QStringLiteral("a")}, QString()},
        {2, {QStringLiteral("a"), QStringLiteral("b")}, QString()},
        {3, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("3项")},
        {5, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("5项")},
    };
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occurrences);
        CalendarFixture fixture;
        for (int index = 0; index < c.occurrences; ++index) fixture.add(day(names[index], shanghaiDate(2026, 3, 10)));
        CalendarViewModel model(fixture.harness.services, fixture.month.binding());
        model.apply(fixture.snapshot(), {});
        const CalendarCellModel& cell = cellOn(model, 10);
        std::vector<QString> shown;
        for (const CalendarOccurrenceLook& look : cell.shown) shown.push_back(look.name);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(cell.count, c.count);
    }
}

TEST(CalendarViewModelTests, ACellsLabelReadsItsDateTodayAndEveryName) {
    CalendarFixture fixture;
    fixture.add(day("生日", shanghaiDate(2020, 3, 5), Recurrence::yearly));
    fixture.add(day("旅行", shanghaiDate(2026, 3, 5)));
    CalendarViewModel model(fixture.harness.services, fixture.month.binding());
    model.apply(fixture.snapshot(), {});
    // The harness clock stands at 5 March 2026, so this cell is today. The yearly day that began
    // in 2020 occurs on it as well, giving two names.
    const CalendarCellModel& today = cellOn(model, 5);
    EXPECT_TRUE(today.isToday);
    // The names in the snapshot's order, which is pinyin: 旅 (lü) before 生 (sheng).
    EXPECT_EQ(today.dayLabel, QStringLiteral("2026年3月5日星期四，今天，2 项：旅行、生日"));
    const CalendarCellModel& empty = cellOn(model, 6);
    EXPECT_FALSE(empty.isToday);
    EXPECT_EQ(empty.dayLabel, QStringLiteral("2026年3月6日星期五，没有日子"));

    // Days without a name, from an import or another computer, still count in the label.
    fixture.add(day("", shanghaiDate(2026, 3, 9)));
    fixture.add(day("", shanghaiDate(2026, 3, 9)));
    // The cells are rebuilt here, so the 9th is looked up afresh. Two empty names joined by the
    // separator leave just the separator at the end of the label, while the count still says 2.
    model.apply(fixture.snapshot(), {});
    EXPECT_EQ(cellOn(model, 9).dayLabel, QStringLiteral("2026年3月9日星期一，2 项：、"));
}

TEST(CalendarViewModelTests, ADayShowsItsPresetElseItsSolarTermElseLetsTheTileGuess) {
    Event term = day("春分", shanghaiDate(2026, 3, 20), Recurrence::solarTerm);
    term.setSolarTerm(SolarTerm::chunfen);
    // A copy that keeps its solar term, so it has both sources of an icon and shows that the
    // preset wins.
    Event presetTerm = term;
    presetTerm.setPresetIcon(EventIcon::gift);
    const Event plain = day("旅行", shanghaiDate(2026, 3, 20));
    EXPECT_EQ(occurrenceIcon(term).value().rawValue(), "term_chunfen");
    EXPECT_EQ(occurrenceIcon(presetTerm), EventIcon::gift);
    // No icon is a valid answer: it leaves the choice to the tile.
    EXPECT_EQ(occurrenceIcon(plain), std::nullopt);

    CalendarFixture fixture;
    fixture.add(term);
    CalendarViewModel model(fixture.harness.services, fixture.month.binding());
    model.apply(fixture.snapshot(), {});
    const CalendarCellModel& cell = cellOn(model, 20);
    ASSERT_EQ(cell.shown.size(), 1u);
    EXPECT_EQ(cell.shown[0].icon.value().rawValue(), "term_chunfen");
}

TEST(CalendarViewModelTests, TheNavigationWritesTheBoundMonth) {
    CalendarFixture fixture;
    CalendarViewModel model(fixture.harness.services, fixture.month.binding());
    // No snapshot is applied in this test, as navigation works on the bound month alone. From
    // March, one step forward and two back end in February.
    model.goForward();
    EXPECT_EQ(fixture.month.get(), monthOf(2026, 4));
    model.goBack();
    model.goBack();
    EXPECT_EQ(fixture.month.get(), monthOf(2026, 2));
    fixture.month.set(monthOf(1990, 7));
    model.goToCurrentMonth();
    EXPECT_EQ(fixture.month.get(), monthOf(2026, 3));

    // The current month is the clock's, in the clock's zone: 2026-03-31 20:00 UTC is April in Shanghai.
    fixture.harness.clock.advance(Date::fromSecondsSince1970(1775001600 - 4 * 3600), testing::shanghaiZone(), true);
    // 1775001600 is midnight UTC on 1 April 2026; four hours earlier is 04:00 on 1 April in
    // Shanghai. A model that took the month from UTC would stay in March.
    model.goToCurrentMonth();
    EXPECT_EQ(fixture.month.get(), monthOf(2026, 4));

    // At either end of the range a further step leaves the month as it is, without wrapping or
    // failing.
    fixture.month.set(monthOf(1, 1));
    model.goBack();
    EXPECT_EQ(fixture.month.get(), monthOf(1, 1));
    fixture.month.set(monthOf(2100, 12));
    model.goForward();
    EXPECT_EQ(fixture.month.get(), monthOf(2100, 12));
}

TEST(CalendarViewModelTests, AnOpenAgendaClosesWhenTheMonthTheSearchOrTheZoneChanges) {
    struct Case {
        const char* name;
        std::function<void(CalendarFixture&, CalendarViewModel&)> change;
        bool closes;
    };
    const std::vector<Case> cases{
        {"another month", [](CalendarFixture& f, CalendarViewModel&) { f.month.set(monthOf(2026, 4)); }, true},
        {"a search typed",
         [](CalendarFixture& f, CalendarViewModel& m) { m.apply(f.snapshot(QStringLiteral(" ")), QStringLiteral(" ")); },
         true},
        {"another zone",
         [](CalendarFixture& f, CalendarViewModel&) {
             // The instant stays the same, so the zone is the only thing that changes.
             f.harness.clock.advance(f.harness.clock.now(), TimeZone::named("Asia/Tokyo").value(), true);
         },
         true},
        {"the same month again", [](CalendarFixture& f, CalendarViewModel&) { f.month.set(monthOf(2026, 3)); }, false},
        {"a new snapshot of the same inputs",
         [](CalendarFixture& f, CalendarViewModel& m) {
             // The data changes but the month, search and zone do not, so an agenda that is open
             // must survive the refresh.
             f.add(day("新的", shanghaiDate(2026, 3, 9)));
             m.apply(f.snapshot(), {});
         },
         false},
        {"a new instant in the same zone",
         [](CalendarFixture& f, CalendarViewModel&) {
             // This moves the clock past midnight to 6 March, which changes today but still leaves
             // the agenda open.
             f.harness.clock.advance(shanghaiDate(2026, 3, 6, 9), testing::shanghaiZone(), true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarFixture fixture;
        CalendarViewModel model(fixture.harness.services, fixture.month.binding());
        model.apply(fixture.snapshot(), {});
        // The binding belongs to a cell by its index and is made before anything is selected, so
        // it must read the model's current state. Index 10 counts from Monday 23 February and is
        // therefore 5 March.
        const KBinding<bool> agenda = model.agendaPresented(10);
        model.selectDay(*model.cells()[10].date);
        ASSERT_TRUE(agenda.get());
        // Attached after the selection, so it counts only signals caused by the change: one if the
        // agenda closes, none if it stays.
        QSignalSpy closed(&model, &CalendarViewModel::selectedDayChanged);
        c.change(fixture, model);
        EXPECT_EQ(!model.selectedDay().has_value(), c.closes);
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
    }
}

TEST(CalendarViewModelTests, OnlyADateOfTheMonthOpensAnAgendaAndOnlyItsOwnBindingClosesIt) {
    CalendarFixture fixture;
    CalendarViewModel model(fixture.harness.services, fixture.month.binding());
    // The first apply is no change of search.
    model.selectDay(shanghaiDate(2026, 3, 10));
    // The 10th is a date of the bound month, yet it cannot be selected before a snapshot has been
    // applied.
    EXPECT_EQ(model.selectedDay(), std::nullopt);
    model.apply(fixture.snapshot(QStringLiteral("生日")), QStringLiteral("生日"));
    // 23 February is the first cell of the grid but not a date of March, so selecting it has no
    // effect.
    model.selectDay(shanghaiDate(2026, 2, 23));
    EXPECT_EQ(model.selectedDay(), std::nullopt);

    model.selectDay(shanghaiDate(2026, 3, 10));
    EXPECT_EQ(model.selectedDay(), shanghaiDate(2026, 3, 10));
    // With the grid starting on 23 February, index 15 is 10 March and index 16 is 11 March.
    const KBinding<bool> tenth = model.agendaPresented(15);
    const KBinding<bool> eleventh = model.agendaPresented(16);
    EXPECT_TRUE(tenth.get());
    EXPECT_FALSE(eleventh.get());
    // Writing through the binding of another cell must neither close the open agenda nor move it,
    // so a neighbour that reports itself closed cannot dismiss the 10th.
    eleventh.set(false);
    eleventh.set(true);
    EXPECT_EQ(model.selectedDay(), shanghaiDate(2026, 3, 10));
    tenth.set(false);
    EXPECT_EQ(model.selectedDay(), std::nullopt);
}

}  // namespace
}  // namespace kelvo
