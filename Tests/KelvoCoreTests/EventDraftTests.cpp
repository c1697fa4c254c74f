/*
 * Checks EventDraft, the editable copy of a day: what a new draft starts with, what a draft made
 * from a stored Event takes over, and which choices it offers as fields change. Drafts are built
 * from a date or from an event, changed through setters, and then asked for derived values such as
 * the selectable lunar days or the resolved date. Several tests keep one draft through a series of
 * changes, so the order of the setters is part of what they check. Zones and `now` are passed in,
 * which keeps the results fixed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DraftTestSupport.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {
namespace {

using testing::shanghai;
using testing::shanghaiDay;
using testing::storedDay;

// Builds the list 1 to `last`, or an empty one when `last` is below 1. The element type matches
// what `selectableLunarDays` returns, so the vectors compare directly.
std::vector<std::int64_t> daysUpTo(std::int64_t last) {
    std::vector<std::int64_t> days;
    for (std::int64_t day = 1; day <= last; ++day) days.push_back(day);
    return days;
}

TEST(EventDraftTests, ANewDraftStartsOnTheGivenDayWithEveryOtherFieldAtItsDefault) {
    // The 15:00 is there to show that a new draft keeps the time of day it is given. Of the fields
    // below, only the solar date and the lunar year derive from this argument.
    const EventDraft draft(shanghaiDay(2025, 6, 1, 15), shanghai());
    EXPECT_EQ(draft.sourceSnapshot(), std::nullopt);
    EXPECT_EQ(draft.name(), "");
    EXPECT_EQ(draft.calendarKind(), CalendarKind::solar);
    EXPECT_EQ(draft.solarDate(), shanghaiDay(2025, 6, 1, 15));
    EXPECT_EQ(draft.lunarSolarYear(), 2025);
    EXPECT_EQ(draft.lunarMonth(), 1);
    EXPECT_EQ(draft.lunarDay(), 1);
    EXPECT_FALSE(draft.isLeapMonth());
    EXPECT_EQ(draft.recurrence(), Recurrence::none);
    EXPECT_EQ(draft.leapDayPolicy(), LeapDayPolicy::exactDate);
    EXPECT_EQ(draft.monthlyPolicy(), MonthlyPolicy::fixedDay);
    // The default rule is the second Sunday of May, with 1 standing for Sunday.
    EXPECT_EQ(draft.weekdayRule(), (YearlyWeekdayRule{5, 2, 1}));
    EXPECT_EQ(draft.solarTerm(), SolarTerm::lichun);
    EXPECT_EQ(draft.startDate(), std::nullopt);
    EXPECT_FALSE(draft.reminderEnabled());
    EXPECT_EQ(draft.reminderHour(), 9);
    EXPECT_EQ(draft.reminderMinute(), 0);
    EXPECT_EQ(draft.reminderAdvanceDays(), 0);
    EXPECT_EQ(draft.note(), "");
    EXPECT_EQ(draft.iconFile(), std::nullopt);
    EXPECT_EQ(draft.presetIcon(), std::nullopt);
    EXPECT_EQ(draft.displayUnit(), DisplayUnit::day);
    EXPECT_EQ(draft.displayStyle(), DisplayStyle::text);
    EXPECT_FALSE(draft.pinned());
}

TEST(EventDraftTests, ANewDraftAfterTheRangeIsDatedOnItsLastDayButKeepsItsYear) {
    // The date is pulled back to 31 December 2100, the last supported day, while the year field
    // still reports 2101. Code that reads the two together cannot assume they agree.
    const EventDraft draft(shanghaiDay(2101, 3, 1), shanghai());
    EXPECT_EQ(draft.solarDate(), shanghaiDay(2100, 12, 31));
    EXPECT_EQ(draft.lunarSolarYear(), 2101);
}

TEST(EventDraftTests, TheDisplayUnitIsAlwaysOneTheRecurrenceAllows) {
    EventDraft draft(shanghaiDay(2025, 6, 1), shanghai());
    draft.setDisplayUnit(DisplayUnit::month);
    // The unit was valid when it was set, so the change of recurrence itself has to reset it;
    // checking only in `setDisplayUnit` would leave a weekly day counted in months.
    draft.setRecurrence(Recurrence::weekly);
    EXPECT_EQ(draft.displayUnit(), DisplayUnit::day);

    draft.setRecurrence(Recurrence::monthly);
    // A unit that is not allowed turns into day, while week is accepted right after, so a monthly
    // day limits its units without fixing them to one.
    draft.setDisplayUnit(DisplayUnit::year);
    EXPECT_EQ(draft.displayUnit(), DisplayUnit::day);
    draft.setDisplayUnit(DisplayUnit::week);
    EXPECT_EQ(draft.displayUnit(), DisplayUnit::week);

    draft.setRecurrence(Recurrence::none);
    draft.setDisplayUnit(DisplayUnit::year);
    EXPECT_EQ(draft.displayUnit(), DisplayUnit::year);
    // Year was allowed for a one-off day and is dropped once the day repeats by solar term.
    draft.setRecurrence(Recurrence::solarTerm);
    EXPECT_EQ(draft.displayUnit(), DisplayUnit::day);
}

TEST(EventDraftTests, ADraftFromADayTakesItsFieldsAndASnapshotOfItsSyncedContent) {
    Event event = storedDay(shanghaiDay(2025, 10, 1), Recurrence::yearly);
    // The surrounding spaces here and the line break in the note must reach the draft unchanged,
    // so opening a day does not trim its text.
    event.setName("  国庆 ");
    event.setStartDate(shanghaiDay(2025, 1, 1, 13));
    event.setReminderEnabled(true);
    event.setReminderHour(7);
    event.setReminderMinute(45);
    event.setReminderAdvanceDays(3);
    event.setNote("放假\n");
    event.setIconFile("A1B2.png");
    event.setPresetIcon(EventIcon::flag);
    event.setDisplayUnit(DisplayUnit::week);
    event.setDisplayStyle(DisplayStyle::ring);

    // Nearly every field was set to something other than a new draft's default, so a field that is
    // not copied shows up as a mismatch below. The last argument becomes the draft's pinned state.
    const EventDraft draft(event, shanghai(), TimeZone::utc(), true);
    EXPECT_EQ(draft.name(), "  国庆 ");
    EXPECT_EQ(draft.calendarKind(), CalendarKind::solar);
    EXPECT_EQ(draft.solarDate(), shanghaiDay(2025, 10, 1));
    EXPECT_EQ(draft.recurrence(), Recurrence::yearly);
    // The day's own zone is the draft's: the start date as stored, time of day included.
    EXPECT_EQ(draft.startDate(), shanghaiDay(2025, 1, 1, 13));
    EXPECT_TRUE(draft.reminderEnabled());
    EXPECT_EQ(draft.reminderHour(), 7);
    EXPECT_EQ(draft.reminderMinute(), 45);
    EXPECT_EQ(draft.reminderAdvanceDays(), 3);
    EXPECT_EQ(draft.note(), "放假\n");
    EXPECT_EQ(draft.iconFile(), "A1B2.png");
    EXPECT_EQ(draft.presetIcon(), EventIcon::flag);
    EXPECT_EQ(draft.displayUnit(), DisplayUnit::week);
    EXPECT_EQ(draft.displayStyle(), DisplayStyle::ring);
    EXPECT_TRUE(draft.pinned());
    // An assertion that stops the test is needed here, because the next line dereferences the
    // optional.
    ASSERT_TRUE(draft.sourceSnapshot().has_value());
    // The snapshot equals a payload built from the event directly with the same UTC zone that was
    // passed to the draft.
    EXPECT_EQ(*draft.sourceSnapshot(), EventSyncPayload(event, false, TimeZone::utc()));

    // The snapshot is of the moment the draft was made; later changes to the day do not reach it.
    event.setName("改过");
    // The rename comes after the draft was made, so a fresh payload now differs. If the snapshot
    // followed the event, an edit made elsewhere could not be told from the content the draft
    // began with.
    EXPECT_FALSE(draft.sourceSnapshot()->sameContent(EventSyncPayload(event, false, TimeZone::utc())));
}

TEST(EventDraftTests, ADraftOpenedInAnotherZoneKeepsTheDaysCalendarDates) {
    const TimeZone newYork = testing::zone("America/New_York");
    Event event = storedDay(shanghaiDay(2025, 3, 1));
    event.setStartDate(shanghaiDay(2025, 1, 10));
    const EventDraft draft(event, newYork, TimeZone::utc(), false);
    // Midnight of 1 March in Shanghai is 11:00 on 28 February in New York. The draft moves the
    // instant to New York's midnight so that the calendar day stays 1 March; the start date is
    // treated the same way.
    EXPECT_EQ(draft.solarDate(), testing::offsetDate(-5, 2025, 3, 1));
    EXPECT_EQ(draft.startDate(), testing::offsetDate(-5, 2025, 1, 10));
}

TEST(EventDraftTests, AStoredUnitTheRecurrenceDoesNotAllowOpensAsDay) {
    Event event = storedDay(shanghaiDay(2025, 10, 1), Recurrence::yearly);
    // A yearly day cannot be counted in years, so the draft opens with day. The event keeps its
    // stored unit, which is why the second draft, made after the day stops repeating, shows year
    // again.
    event.setDisplayUnit(DisplayUnit::year);
    EXPECT_EQ(EventDraft(event, shanghai(), TimeZone::utc(), false).displayUnit(), DisplayUnit::day);
    event.setRecurrence(Recurrence::none);
    EXPECT_EQ(EventDraft(event, shanghai(), TimeZone::utc(), false).displayUnit(), DisplayUnit::year);
}

TEST(EventDraftTests, TheWeekdayRuleAndSolarTermComeFromTheRecurrenceStringOrStayAtTheirDefaults) {
    Event event = storedDay(shanghaiDay(2024, 11, 28));
    // Month 11, fourth occurrence, weekday 5, which is Thursday when Sunday is 1: the fourth
    // Thursday of November 2024 is the target, 28 November.
    event.setRecurrenceRaw("yearlyWeekday:11:4:5");
    EventDraft draft(event, shanghai(), TimeZone::utc(), false);
    EXPECT_EQ(draft.recurrence(), Recurrence::yearlyWeekday);
    EXPECT_EQ(draft.weekdayRule(), (YearlyWeekdayRule{11, 4, 5}));
    EXPECT_EQ(draft.solarTerm(), SolarTerm::lichun);

    event.setRecurrenceRaw("solarTerm:qingming");
    // A new draft is assigned over the old one, so the rule is back at its default and nothing of
    // the November rule remains.
    draft = EventDraft(event, shanghai(), TimeZone::utc(), false);
    EXPECT_EQ(draft.recurrence(), Recurrence::solarTerm);
    EXPECT_EQ(draft.solarTerm(), SolarTerm::qingming);
    EXPECT_EQ(draft.weekdayRule(), (YearlyWeekdayRule{5, 2, 1}));
    // The term's day in the target's year is the anchor.
    EXPECT_EQ(draft.solarDate(), shanghaiDay(2024, 4, 4));

    // The first string carries a policy that is neither a rule nor a term, the second and fourth
    // lack parameters, and the third has month 13. None may fill in part of a rule, such as the
    // valid 4 and 5 after the bad month.
    for (const char* raw : {"yearly:februaryEnd", "yearlyWeekday", "yearlyWeekday:13:4:5", "solarTerm"}) {
        event.setRecurrenceRaw(raw);
        draft = EventDraft(event, shanghai(), TimeZone::utc(), false);
        EXPECT_EQ(draft.weekdayRule(), (YearlyWeekdayRule{5, 2, 1})) << raw;
        EXPECT_EQ(draft.solarTerm(), SolarTerm::lichun) << raw;
    }
}

TEST(EventDraftTests, ALunarDayWithoutStoredMonthAndDayTakesThemFromItsAnchor) {
    // 25 July 2025 is the first day of the leap sixth month of lunar 2025.
    const Event event = storedDay(shanghaiDay(2025, 7, 25), Recurrence::none, CalendarKind::lunar);
    // With no stored lunar fields, the target is converted to its lunar date, including the leap
    // flag. Without that flag, month 6 day 1 would mean the ordinary sixth month, an earlier day.
    const EventDraft draft(event, shanghai(), TimeZone::utc(), false);
    EXPECT_EQ(draft.calendarKind(), CalendarKind::lunar);
    EXPECT_EQ(draft.lunarSolarYear(), 2025);
    EXPECT_EQ(draft.lunarMonth(), 6);
    EXPECT_EQ(draft.lunarDay(), 1);
    EXPECT_TRUE(draft.isLeapMonth());

    // Stored fields win over the target's own lunar date. The target of 25 July then only supplies
    // lunar year 2025, and the draft's solar date moves to the day those fields name.
    Event stored = event;
    stored.setLunarMonth(8);
    stored.setLunarDay(15);
    stored.setIsLeapMonth(false);
    const EventDraft fromFields(stored, shanghai(), TimeZone::utc(), false);
    EXPECT_EQ(fromFields.lunarMonth(), 8);
    EXPECT_EQ(fromFields.lunarDay(), 15);
    EXPECT_FALSE(fromFields.isLeapMonth());
    EXPECT_EQ(fromFields.solarDate(), shanghaiDay(2025, 10, 6));  // 八月十五 of lunar 2025
}

TEST(EventDraftTests, TheLunarYearIsNamedByTheGregorianYearItBeginsIn) {
    const auto lunarSolarYearOf = [](Date target) {
        return EventDraft(storedDay(target), shanghai(), TimeZone::utc(), false).lunarSolarYear();
    };
    // Lunar 2024 begins on 10 February 2024, so the day before still belongs to 2023. The last
    // case, 28 January 2025, is the final day of lunar 2024 although its Gregorian year is 2025.
    EXPECT_EQ(lunarSolarYearOf(shanghaiDay(2024, 2, 10)), 2024);
    EXPECT_EQ(lunarSolarYearOf(shanghaiDay(2024, 2, 9)), 2023);
    EXPECT_EQ(lunarSolarYearOf(shanghaiDay(2025, 1, 28)), 2024);
}

TEST(EventDraftTests, SelectableLunarDaysFollowTheChosenMonth) {
    EventDraft draft(shanghaiDay(2025, 6, 1), shanghai());
    draft.setCalendarKind(CalendarKind::lunar);
    // Each row is a lunar year, month and leap flag with the days that may be picked. A month that
    // does not exist, or lies wholly outside the supported range, gives an empty list, and one
    // that crosses the end of the range is cut short.
    const struct {
        std::int64_t solarYear;
        std::int64_t month;
        bool isLeapMonth;
        std::vector<std::int64_t> days;
    } cases[] = {
        {2024, 1, false, daysUpTo(29)},
        {2024, 2, false, daysUpTo(30)},
        {2023, 2, true, daysUpTo(29)},
        {2024, 6, true, {}},   // lunar 2024 has no leap month
        {2024, 13, false, {}},
        {2024, 0, false, {}},
        {2100, 12, false, {1}},  // the month begins on 31 December 2100, the last supported day
        {2101, 1, false, {}},
    };
    for (const auto& [solarYear, month, isLeapMonth, days] : cases) {
        // All three fields are set for each row because the draft is shared, and a leap flag left
        // from the row before would select a different month.
        draft.setLunarSolarYear(solarYear);
        draft.setLunarMonth(month);
        draft.setIsLeapMonth(isLeapMonth);
        EXPECT_EQ(draft.selectableLunarDays(shanghai()), days) << solarYear << " month " << month;
    }
    // A repeating day may name any of the thirty days.
    draft.setRecurrence(Recurrence::lunarYearly);
    // The draft still holds month 1 of 2101 from the last row, which offered no days. The full
    // list therefore shows that the chosen year no longer matters once the day repeats.
    EXPECT_EQ(draft.selectableLunarDays(shanghai()), daysUpTo(30));
}

TEST(EventDraftTests, TheLeapDayChoiceIsOfferedOnlyForASolarYearlyDayOn29February) {
    EventDraft draft(shanghaiDay(2024, 2, 29, 10), shanghai());
    draft.setRecurrence(Recurrence::yearly);
    // Three conditions must hold together: solar calendar, yearly recurrence and a date of 29
    // February in the zone asked about. The steps below break one at a time and restore it before
    // the next.
    EXPECT_TRUE(draft.showsLeapDayPolicy(shanghai()));
    // 10:00 in Shanghai is still 28 February in New York.
    EXPECT_FALSE(draft.showsLeapDayPolicy(testing::zone("America/New_York")));
    draft.setRecurrence(Recurrence::monthly);
    EXPECT_FALSE(draft.showsLeapDayPolicy(shanghai()));
    draft.setRecurrence(Recurrence::yearly);
    draft.setCalendarKind(CalendarKind::lunar);
    EXPECT_FALSE(draft.showsLeapDayPolicy(shanghai()));
    draft.setCalendarKind(CalendarKind::solar);
    // The calendar and recurrence fit again here, so the date alone hides the choice.
    draft.setSolarDate(shanghaiDay(2024, 2, 28));
    EXPECT_FALSE(draft.showsLeapDayPolicy(shanghai()));
}

TEST(EventDraftTests, TheMonthEndChoiceAppliesOnlyOnAMonthsLastDay) {
    EventDraft draft(shanghaiDay(2025, 1, 31), shanghai());
    draft.setRecurrence(Recurrence::monthly);
    // The chosen policy stays stored in the draft, while `effectiveMonthlyPolicy` reports it only
    // where it applies. Code that needs the policy in force has to ask for the effective one.
    draft.setMonthlyPolicy(MonthlyPolicy::monthEnd);
    EXPECT_TRUE(draft.showsMonthlyPolicy(shanghai()));
    EXPECT_EQ(draft.effectiveMonthlyPolicy(shanghai()), MonthlyPolicy::monthEnd);

    draft.setSolarDate(shanghaiDay(2025, 1, 30));
    EXPECT_FALSE(draft.showsMonthlyPolicy(shanghai()));
    // January has 31 days, so the 30th is not its last day and the stored month-end choice counts
    // as a fixed day.
    EXPECT_EQ(draft.effectiveMonthlyPolicy(shanghai()), MonthlyPolicy::fixedDay);

    // The same day number is the last one in April, so the test is against the month's length and
    // not against 31. A change to yearly then turns the choice off, although the date still fits.
    draft.setSolarDate(shanghaiDay(2025, 4, 30));
    EXPECT_TRUE(draft.showsMonthlyPolicy(shanghai()));
    draft.setRecurrence(Recurrence::yearly);
    EXPECT_FALSE(draft.showsMonthlyPolicy(shanghai()));
    EXPECT_EQ(draft.effectiveMonthlyPolicy(shanghai()), MonthlyPolicy::fixedDay);
}

TEST(EventDraftTests, ResolvedDateOfEachKind) {
    const Date now = shanghaiDay(2025, 6, 1, 9);
    // The 17:00 must not survive: resolved dates are midnight of the day in the given zone.
    EventDraft draft(shanghaiDay(2025, 3, 8, 17), shanghai());

    // A plain solar day is its own day, whatever `now` is, also in the past.
    for (const Recurrence recurrence : {Recurrence::none, Recurrence::weekly, Recurrence::monthly, Recurrence::yearly}) {
        draft.setRecurrence(recurrence);
        EXPECT_EQ(draft.resolvedDate(now, shanghai()), shanghaiDay(2025, 3, 8)) << recurrence.rawValue();
        EXPECT_EQ(draft.resolvedDate(shanghaiDay(1990, 1, 1), shanghai()), shanghaiDay(2025, 3, 8));
    }
    draft.setRecurrence(Recurrence::none);
    // A date past the supported range is not pulled back as it is when a new draft is made; it
    // resolves to nothing.
    draft.setSolarDate(shanghaiDay(2101, 1, 1));
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), std::nullopt);

    // Days found by rule: the next occurrence from `now`'s day.
    draft.setSolarDate(shanghaiDay(2025, 3, 8));
    draft.setRecurrence(Recurrence::yearlyWeekday);
    // The second Sunday of May 2025 was the 11th, before `now` on 1 June, so the search moves to
    // 2026. The June rule below is still ahead: the Sundays are the 1st, 8th and 15th.
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), shanghaiDay(2026, 5, 10));  // second Sunday of May
    draft.setWeekdayRule({6, 3, 1});
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), shanghaiDay(2025, 6, 15));
    draft.setRecurrence(Recurrence::solarTerm);
    draft.setSolarTerm(SolarTerm::xiazhi);
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), shanghaiDay(2025, 6, 21));

    // The weekday rule and solar term set above remain in the draft, so this also shows that they
    // have no effect on a lunar day.
    draft.setCalendarKind(CalendarKind::lunar);
    draft.setRecurrence(Recurrence::lunarYearly);
    draft.setLunarMonth(8);
    draft.setLunarDay(15);
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), shanghaiDay(2025, 10, 6));
    draft.setLunarMonth(12);
    draft.setLunarDay(30);  // lunar 2024's twelfth month has 29 days: 除夕 falls on its 29th
    // On 1 January 2025 lunar 2024 is still running, so its shortened twelfth month is the next
    // occurrence, and day 30 falls back to day 29.
    EXPECT_EQ(draft.resolvedDate(shanghaiDay(2025, 1, 1), shanghai()), shanghaiDay(2025, 1, 28));

    // A lunar day that does not repeat is resolved in the chosen lunar year.
    draft.setRecurrence(Recurrence::none);
    draft.setLunarSolarYear(2024);
    // The month and day are the same as just before, but a one-off day gets no fallback, so day 30
    // of a 29-day month gives nothing.
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), std::nullopt);
    draft.setLunarDay(29);
    // The result lies before `now`, in June 2025, so the date is taken from the chosen year and
    // not searched for forwards.
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), shanghaiDay(2025, 1, 28));
    draft.setLunarSolarYear(2100);
    draft.setLunarDay(1);
    // The twelfth month of lunar 2100 begins on the last supported day. Its second day would be 1
    // January 2101, so the range can end inside a month that is otherwise valid.
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), shanghaiDay(2100, 12, 31));
    draft.setLunarDay(2);
    EXPECT_EQ(draft.resolvedDate(now, shanghai()), std::nullopt);
}

}  // namespace
}  // namespace kelvo
