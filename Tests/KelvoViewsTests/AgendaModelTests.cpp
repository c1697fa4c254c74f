/*
 * Checks the list of days that the calendar shows for a single date: its title, count, rows and
 * height, and what opening a row or creating a day does. Days go into the fixture's store, a
 * snapshot turns them into calendar cells, and a model is built from a cell and a callback that
 * closes the agenda. Days must therefore be added before the cell is taken. Routing is read from
 * the harness's router.
 */
#include <gtest/gtest.h>

#include "CalendarFixtures.hpp"
#include "Kelvo/Views/Calendar/AgendaModel.hpp"
#include "Kelvo/Views/Detail/InfoRows.hpp"

namespace kelvo {
namespace {

using testing::CalendarFixture;
using testing::day;
using testing::shanghaiDate;

// The snapshot's cell on a day of March 2026.
EventCalendarDay cellOn(const CalendarFixture& fixture, int dayOfMonth) {
    const auto snapshot = fixture.snapshot();
    for (const EventCalendarDay& cell : snapshot->days()) {
        // A cell outside the month can carry the same day number, so the number alone would not be
        // enough.
        if (cell.isInMonth && cell.day == dayOfMonth) return cell;
    }
    // Ends the test with an error instead of letting it go on with a made-up cell.
    throw std::out_of_range("no such day");
}

TEST(AgendaModelTests, TheListTakesAFullRowPerOccurrenceWithinTheRoomLeftToIt) {
    struct Case {
        qreal available;
        int rows;
        qreal height;
    };
    // A row takes 64, up to 280 in all: 3 rows give 192, while 5 would need 320 and get 280. The
    // room is what is available less 180, so 400 leaves 220 for 5 rows. The height never drops
    // under 50: 220 would leave 40, and 0 nothing, yet both give 50.
    const std::vector<Case> cases{
        {1000, 1, 64}, {1000, 3, 192}, {1000, 5, 280}, {1000, 9, 280}, {400, 5, 220},
        {230, 1, 50},  {220, 1, 50},   {220, 5, 50},   {0, 3, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.available << " with " << c.rows);
        EXPECT_DOUBLE_EQ(AgendaModel::listHeight(c.available, c.rows), c.height);
    }
}

TEST(AgendaModelTests, TheAgendaNamesTheDateCountsItsDaysAndReadsEachRow) {
    CalendarFixture fixture;
    // Starts in 2020, so it reaches this cell through its yearly repetition and not by its own
    // date.
    fixture.add(day("生日", shanghaiDate(2020, 3, 5), Recurrence::yearly));
    Event term = day("惊蛰", shanghaiDate(2026, 3, 5), Recurrence::solarTerm);
    term.setSolarTerm(SolarTerm::jingzhe);
    fixture.add(term);
    for (const char* name : {"a", "b", "c"}) fixture.add(day(name, shanghaiDate(2026, 3, 5)));
    AgendaModel model(fixture.harness.services, cellOn(fixture, 5), [] {});
    EXPECT_EQ(model.title(), QStringLiteral("3月5日星期四"));
    EXPECT_EQ(model.countText(), QStringLiteral("5 个日子"));
    ASSERT_EQ(model.rows().size(), 5u);
    // Five rows of 64 would be 320, so the upper limit of 280 applies.
    EXPECT_DOUBLE_EQ(model.listHeight(1000), 280);

    // Finds a row by name, so these checks don't depend on the order of the rows.
    const auto row = [&model](const QString& name) {
        for (const AgendaRow& candidate : model.rows()) {
            if (candidate.look.name == name) return candidate;
        }
        throw std::out_of_range("no such row");
    };
    EXPECT_EQ(row(QStringLiteral("生日")).accessibleName, QStringLiteral("查看生日，每年"));
    // The look carries no icon when the day has neither a preset nor a solar term to take one
    // from.
    EXPECT_EQ(row(QStringLiteral("生日")).look.icon, std::nullopt);
    EXPECT_EQ(row(QStringLiteral("a")).recurrence, QStringLiteral("不重复"));
    // Without a preset, the solar term's own glyph.
    EXPECT_EQ(row(QStringLiteral("惊蛰")).look.icon.value().rawValue(), "term_jingzhe");
    EXPECT_EQ(row(QStringLiteral("惊蛰")).date, shanghaiDate(2026, 3, 5));
}

TEST(AgendaModelTests, AnEmptyDateSaysSoAndOffersNoRows) {
    CalendarFixture fixture;
    AgendaModel model(fixture.harness.services, cellOn(fixture, 6), [] {});
    EXPECT_EQ(model.title(), QStringLiteral("3月6日星期五"));
    EXPECT_EQ(model.countText(), QStringLiteral("0 个日子"));
    EXPECT_TRUE(model.isEmpty());
}

TEST(AgendaModelTests, ARowAndTheCreateButtonCloseTheAgendaBeforeTheyRoute) {
    CalendarFixture fixture;
    const EventReference birthday = fixture.add(day("生日", shanghaiDate(2020, 3, 5), Recurrence::yearly));
    AppRouter& router = fixture.harness.router;
    std::vector<std::string> steps;
    const auto dismiss = [&] {
        // Looks at the router at the moment of closing: a selection or an editor already there
        // means that routing came first, and the recorded text then fails the comparison.
        steps.push_back(router.selectedID() || router.editor() ? "dismissed after routing" : "dismissed");
    };

    AgendaModel opening(fixture.harness.services, cellOn(fixture, 5), dismiss);
    opening.open(0);
    EXPECT_EQ(steps, std::vector<std::string>{"dismissed"});
    EXPECT_EQ(router.selectedID(), birthday->id());
    // The occurrence is the date of the cell that was opened, not the birthday's start in 2020.
    EXPECT_EQ(router.selectedOccurrence(), shanghaiDate(2026, 3, 5));

    // The first half leaves a selection behind, which the callback would take for routing that
    // came too early.
    router.setSelectedID(std::nullopt);
    steps.clear();
    AgendaModel creating(fixture.harness.services, cellOn(fixture, 6), dismiss);
    creating.create();
    EXPECT_EQ(steps, std::vector<std::string>{"dismissed"});
    ASSERT_TRUE(router.editor().has_value());
    // No event ID means that the editor starts a new day, with the cell's date filled in.
    EXPECT_EQ(router.editor()->eventID, std::nullopt);
    EXPECT_EQ(router.editor()->initialDate, shanghaiDate(2026, 3, 6));
    EXPECT_EQ(router.selectedID(), std::nullopt);
}

TEST(AgendaModelTests, ARowReadsTheRepetitionAsTheDaysPageDoes) {
    // A monthly day of no zone of its own, kept just after midnight in Shanghai, the clock's zone: the
    // computer's zone reads its day of the month, on the page and in the agenda alike.
    CalendarFixture fixture;
    // 1800 seconds past midnight on the 15th in Shanghai is 16:30 on the 14th in UTC, so reading
    // the day in the wrong zone would change the text.
    Event monthly = day("房租", shanghaiDate(2026, 3, 15).addingTimeInterval(1800), Recurrence::monthly);
    monthly.setDateTimeZoneID(std::nullopt);
    fixture.add(monthly);
    const auto snapshot = fixture.snapshot();
    // Takes the first cell that holds the day instead of naming a date, as this test is about the
    // text and not about where the day lands.
    for (const EventCalendarDay& cell : snapshot->days()) {
        if (cell.occurrences.empty()) continue;
        AgendaModel model(fixture.harness.services, cell, [] {});
        ASSERT_EQ(model.rows().size(), 1u);
        const InfoRows page = InfoRows::make(monthly, fixture.harness.clock.now(), fixture.harness.clock.timeZone(), std::nullopt);
        // The second row of the page is the repetition, so this index has to follow if the page's
        // rows are reordered.
        EXPECT_EQ(model.rows().front().recurrence, page.rows[1].value);
        return;
    }
    // Reached when no cell held the day; without it the test would pass with nothing compared.
    FAIL() << "the day shows on no date of the month";
}

}  // namespace
}  // namespace kelvo
