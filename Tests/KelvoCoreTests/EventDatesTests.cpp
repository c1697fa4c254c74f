/*
 * Checks how an Event turns its stored target date, recurrence and lunar fields into an anchor, a
 * schedule, a next date, a countdown, labels and a progress fraction. The helpers build days with
 * a fixed identity, and each test then changes the one setting it is about through setters or a
 * raw recurrence string. Every query receives its zone, and those that count from today receive
 * `now` as well, so no result depends on the machine's clock or local zone. The expected values
 * are real calendar dates, chosen near zone, month, lunar and range borders where a one-day slip
 * would show.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "KelvoCore/Model/Event.hpp"
#include "StringEnumerationPrinting.hpp"
#include "DayFixtures.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::offsetDate;
using testing::utcDate;
using testing::zone;

// Both `sentence` and `dateLabel` must give exactly this text when the day has no next date, so
// the tests share one constant.
constexpr std::string_view noNextDate = "支持范围内无下一次";

// The creation time is fixed at 1 January 2020 UTC, which matters for progress, where it can
// become the start of the span. The day gets no zone of its own here; tests that need one call
// `setDateTimeZoneID` afterwards.
Event makeDay(Date targetDate, Recurrence recurrence, CalendarKind calendarKind = CalendarKind::solar) {
    Event day = testing::plainDay(*UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "纪念日", targetDate,
                                  recurrence, utcDate(2020, 1, 1));
    day.setCalendarKind(calendarKind);
    return day;
}

// The month and day are set independently of the target, which then only picks the lunar year. An
// empty `isLeapMonth` is passed on as empty, so tests can cover a day that never recorded the
// flag.
Event lunarDay(Date targetDate, Recurrence recurrence, int month, int day, std::optional<bool> isLeapMonth) {
    Event event = makeDay(targetDate, recurrence, CalendarKind::lunar);
    event.setLunarMonth(month);
    event.setLunarDay(day);
    event.setIsLeapMonth(isLeapMonth);
    return event;
}

// The bar style is needed because `progress` returns nothing for a day shown as text.
Event progressDay(Date targetDate, Recurrence recurrence, Date createdAt) {
    Event event = makeDay(targetDate, recurrence);
    event.setDisplayStyle(DisplayStyle::bar);
    event.setCreatedAt(createdAt);
    return event;
}

TEST(EventDatesTests, CalendarDateKeepsTheDayOfTheDaysOwnZone) {
    const TimeZone newYork = zone("America/New_York");
    // Entered in Shanghai on 1 March 2025: 11:00 on 28 February in New York.
    Event event = makeDay(offsetDate(8, 2025, 3, 1), Recurrence::none);
    // With its own zone set, the day is read there first, as 1 March, and then rebuilt as midnight
    // of 1 March in New York. Converting the instant directly would give 28 February.
    event.setDateTimeZoneID("Asia/Shanghai");
    EXPECT_EQ(event.calendarDate(event.targetDate(), newYork), offsetDate(-5, 2025, 3, 1));

    const Date afternoon = utcDate(2025, 3, 1, 15, 30);
    // When the requested zone is the day's own, the instant comes back untouched, time of day
    // included; it is not cut to midnight.
    EXPECT_EQ(event.calendarDate(afternoon, zone("Asia/Shanghai")), afternoon);
    // A null entry stands for a day without a zone, and the second names a zone that does not
    // exist. Both leave the date unchanged. The cast gives the two list elements one type, without
    // which the loop would not compile.
    for (const auto* identifier : {static_cast<const char*>(nullptr), "Mars/Olympus"}) {
        event.setDateTimeZoneID(identifier ? std::optional<std::string>(identifier) : std::nullopt);
        EXPECT_EQ(event.calendarDate(afternoon, newYork), afternoon);
    }
}

TEST(EventDatesTests, AnchorOfSolarAndSolarTermDays) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    Event solar = makeDay(offsetDate(8, 2024, 5, 12), Recurrence::yearly);
    solar.setDateTimeZoneID("Asia/Shanghai");
    // Midnight of 12 May in Shanghai is 16:00 on 11 May in UTC, so the expected 12 May holds only
    // if the day's own zone decides the calendar day.
    EXPECT_EQ(solar.dateAnchor(TimeZone::utc()), utcDate(2024, 5, 12));

    Event qingming = makeDay(offsetDate(8, 2024, 6, 1), Recurrence::none);
    // Setting a term is enough to make the day follow it: the target was created as a one-off on 1
    // June, yet the anchor moves to Qingming, 4 April. The target then contributes only its year.
    qingming.setSolarTerm(SolarTerm::qingming);
    EXPECT_EQ(qingming.dateAnchor(shanghai), offsetDate(8, 2024, 4, 4));
    // The year comes from the target in the requested zone when the day names no zone.
    qingming.setTargetDate(offsetDate(8, 2025, 1, 1));
    EXPECT_EQ(qingming.dateAnchor(shanghai), offsetDate(8, 2025, 4, 4));
    // The same instant, midnight of 1 January 2025 in Shanghai, is 16:00 on 31 December 2024 in
    // UTC, so the term is looked up in 2024.
    EXPECT_EQ(qingming.dateAnchor(TimeZone::utc()), utcDate(2024, 4, 4));

    // The target's year 2101 lies outside the supported range. Without an anchor there is no next
    // date either, even when asked from 2024, where the term does exist.
    qingming.setTargetDate(utcDate(2101, 3, 1));
    EXPECT_EQ(qingming.dateAnchor(TimeZone::utc()), std::nullopt);
    EXPECT_EQ(qingming.nextDate(utcDate(2024, 1, 1), TimeZone::utc()), std::nullopt);
    EXPECT_EQ(qingming.sentence(utcDate(2024, 1, 1), TimeZone::utc()), noNextDate);
}

TEST(EventDatesTests, AnchorOfLunarDaysInTheTargetsLunarYear) {
    const TimeZone utc = TimeZone::utc();
    // Lunar 2024's first month has 29 days.
    const Date inLunar2024 = utcDate(2024, 2, 20);
    // A one-off day must exist exactly as named, so day 30 of a 29-day month has no anchor. A
    // yearly one falls back to the month's last day: the month begins on 10 February, and its 29th
    // day is 9 March.
    EXPECT_EQ(lunarDay(inLunar2024, Recurrence::none, 1, 30, std::nullopt).dateAnchor(utc), std::nullopt);
    EXPECT_EQ(lunarDay(inLunar2024, Recurrence::lunarYearly, 1, 30, std::nullopt).dateAnchor(utc),
              utcDate(2024, 3, 9));
    EXPECT_EQ(lunarDay(inLunar2024, Recurrence::none, 1, 1, false).dateAnchor(utc), utcDate(2024, 2, 10));
    // Lunar 2025 has a leap sixth month, lunar 2026 has none.
    EXPECT_EQ(lunarDay(utcDate(2025, 3, 1), Recurrence::lunarYearly, 6, 1, true).dateAnchor(utc), utcDate(2025, 7, 25));
    // A yearly day in a leap month uses the ordinary month of the same number when the year lacks
    // the leap one, here the sixth month beginning on 14 July 2026. The one-off day below gets no
    // such fallback.
    EXPECT_EQ(lunarDay(utcDate(2026, 3, 1), Recurrence::lunarYearly, 6, 1, true).dateAnchor(utc), utcDate(2026, 7, 14));
    EXPECT_EQ(lunarDay(utcDate(2026, 3, 1), Recurrence::none, 6, 1, true).dateAnchor(utc), std::nullopt);
    // Without both lunar fields the target's own day is the anchor.
    Event monthOnly = lunarDay(inLunar2024, Recurrence::none, 8, 1, false);
    // Clearing only the day leaves a month that cannot be placed alone, so month 8 is ignored.
    monthOnly.setLunarDay(std::nullopt);
    EXPECT_EQ(monthOnly.dateAnchor(utc), inLunar2024);
}

TEST(EventDatesTests, ScheduleCarriesTheAnchorsOfItsKind) {
    const TimeZone utc = TimeZone::utc();
    const Date leapDay = utcDate(2024, 2, 29);
    // Each row pairs a raw recurrence string with the full schedule it must produce. Whole
    // schedules are compared, so fields a row leaves out must hold their defaults, and a policy or
    // rule leaking in from another kind fails the test. In the solar term row the target itself
    // moves, from 29 February to 4 April.
    const struct {
        const char* raw;
        Schedule expected;
    } cases[] = {
        {"none", {.recurrence = Recurrence::none, .solarTarget = leapDay}},
        {"weekly", {.recurrence = Recurrence::weekly, .solarTarget = leapDay}},
        {"monthly", {.recurrence = Recurrence::monthly, .solarTarget = leapDay}},
        {"monthly:monthEnd",
         {.recurrence = Recurrence::monthly, .solarTarget = leapDay, .monthlyPolicy = MonthlyPolicy::monthEnd}},
        {"yearly:februaryEnd",
         {.recurrence = Recurrence::yearly, .solarTarget = leapDay, .leapDayPolicy = LeapDayPolicy::februaryEnd}},
        {"yearlyWeekday:5:2:1",
         {.recurrence = Recurrence::yearlyWeekday, .solarTarget = leapDay, .weekdayRule = YearlyWeekdayRule{5, 2, 1}}},
        {"solarTerm:qingming",
         {.recurrence = Recurrence::solarTerm, .solarTarget = utcDate(2024, 4, 4), .solarTerm = SolarTerm::qingming}},
    };
    for (const auto& [raw, expected] : cases) {
        Event day = makeDay(leapDay, Recurrence::none);
        day.setRecurrenceRaw(raw);
        EXPECT_EQ(day.schedule(utc), expected) << raw;
    }

    // A lunar day carries its month and day and is anchored in the target's lunar year.
    const Date inLunar2024 = utcDate(2024, 2, 20);
    // The eighth month's 15th day in lunar 2024 is 17 September, which replaces the stored target
    // of 20 February. A missing leap flag becomes false in the schedule.
    EXPECT_EQ(lunarDay(inLunar2024, Recurrence::lunarYearly, 8, 15, std::nullopt).schedule(utc),
              (Schedule{.recurrence = Recurrence::lunarYearly,
                        .solarTarget = utcDate(2024, 9, 17),
                        .lunar = LunarComponents(0, 8, 15, false)}));
    // Without an anchor, or with a repetition string that names no date, there is none.
    EXPECT_EQ(lunarDay(inLunar2024, Recurrence::none, 1, 30, std::nullopt).schedule(utc), std::nullopt);
    // The first two lack the parameters their kind needs, the third fails because matching is
    // case-sensitive, and the last names an unknown term.
    for (const char* raw : {"solarTerm", "yearlyWeekday", "Weekly", "solarTerm:spring"}) {
        Event day = makeDay(leapDay, Recurrence::none);
        day.setRecurrenceRaw(raw);
        EXPECT_EQ(day.schedule(utc), std::nullopt) << raw;
    }
}

TEST(EventDatesTests, NextDateAndCountdown) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    // An evening hour is used so that the counts below show that whole calendar days are compared,
    // not elapsed hours.
    const Date now = offsetDate(8, 2024, 6, 1, 20);

    Event birthday = makeDay(offsetDate(8, 1990, 5, 12), Recurrence::yearly);
    birthday.setDateTimeZoneID("Asia/Shanghai");
    birthday.setDisplayUnit(DisplayUnit::month);
    EXPECT_EQ(birthday.nextDate(now, shanghai), offsetDate(8, 2025, 5, 12));
    // Eleven months from 1 June 2024 lead to 1 May 2025, and 11 more days to 12 May. In plain days
    // the same distance is 365 - 20 = 345.
    EXPECT_EQ(birthday.sentence(now, shanghai), "还有 11 个月 11 天");
    EXPECT_EQ(birthday.countdown(now, shanghai)->signedDays, 345);
    EXPECT_EQ(birthday.dateLabel(now, shanghai), "2025-05-12");

    // A one-off day keeps its date after it has passed and counts up.
    const Event yesterday = makeDay(offsetDate(8, 2024, 5, 31), Recurrence::none);
    EXPECT_EQ(yesterday.nextDate(now, shanghai), offsetDate(8, 2024, 5, 31));
    EXPECT_EQ(yesterday.sentence(now, shanghai), "已经过去了 1 天");

    Event mothersDay = makeDay(offsetDate(8, 2024, 1, 1), Recurrence::none);
    // Setting the rule also replaces the one-off recurrence; otherwise the next date would stay on
    // 1 January. The rule 5, 2, 1 means month 5, second occurrence, Sunday: 12 May in 2024 and,
    // once that has passed, 11 May in 2025.
    mothersDay.setWeekdayRule(YearlyWeekdayRule{5, 2, 1});
    EXPECT_EQ(mothersDay.nextDate(offsetDate(8, 2024, 5, 1), shanghai), offsetDate(8, 2024, 5, 12));
    EXPECT_EQ(mothersDay.nextDate(now, shanghai), offsetDate(8, 2025, 5, 11));

    const Event midAutumn = lunarDay(utcDate(2024, 2, 20), Recurrence::lunarYearly, 8, 15, false);
    // The 2024 festival was on 17 September, one day before the query, so the search must go on
    // into lunar 2025.
    EXPECT_EQ(midAutumn.nextDate(utcDate(2024, 9, 18), TimeZone::utc()), utcDate(2025, 10, 6));
}

TEST(EventDatesTests, UnusableRecurrencesHaveNoNextDate) {
    const Date now = utcDate(2024, 6, 1);
    // The last string has the right shape but a month of 13, so parameters must be in range as
    // well as present. Every reader has to agree on the failure: optionals are empty and texts
    // show the fixed phrase.
    for (const char* raw : {"solarTerm", "yearlyWeekday", "Weekly", "solarTerm:spring", "yearlyWeekday:13:1:1"}) {
        Event event = makeDay(utcDate(2024, 1, 1), Recurrence::none);
        event.setRecurrenceRaw(raw);
        EXPECT_EQ(event.nextDate(now, TimeZone::utc()), std::nullopt) << raw;
        EXPECT_EQ(event.countdown(now, TimeZone::utc()), std::nullopt) << raw;
        EXPECT_EQ(event.sentence(now, TimeZone::utc()), noNextDate) << raw;
        EXPECT_EQ(event.dateLabel(now, TimeZone::utc()), noNextDate) << raw;
        EXPECT_EQ(event.progress(now, TimeZone::utc()), std::nullopt) << raw;
    }
    // The bare forms still read as their kind.
    Event bare = makeDay(utcDate(2024, 1, 1), Recurrence::solarTerm);
    // Knowing the kind is separate from being able to compute a date, so `recurrence` still
    // answers where `nextDate` cannot.
    EXPECT_EQ(bare.recurrence(), Recurrence::solarTerm);
    EXPECT_EQ(bare.nextDate(now, TimeZone::utc()), std::nullopt);
}

TEST(EventDatesTests, DateLabels) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    const Date march7 = offsetDate(8, 2025, 3, 7);
    // `dateLabelOn` formats the date it is handed, whereas `dateLabel` first finds the next date
    // from `now`.
    EXPECT_EQ(makeDay(march7, Recurrence::none).dateLabelOn(march7, shanghai), "2025-03-07");
    // The lunar date of the given day, not the stored lunar fields.
    EXPECT_EQ(lunarDay(march7, Recurrence::none, 8, 15, false).dateLabelOn(march7, shanghai), "农历 二月初八 · 2025-03-07");
}

TEST(EventDatesTests, DateLabelsWriteEveryYearWithFourDigits) {
    const Event day = makeDay(utcDate(2025, 3, 7), Recurrence::none);
    const struct {
        int year;
        // The years sit on both sides of a change in digit count, plus the smallest and largest
        // four-digit forms, to catch missing zero padding.
        const char* expected;
    } cases[] = {{1, "0001-01-02"}, {9, "0009-01-02"}, {999, "0999-01-02"}, {1000, "1000-01-02"}, {9999, "9999-01-02"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.year);
        EXPECT_EQ(day.dateLabelOn(utcDate(entry.year, 1, 2), TimeZone::utc()), entry.expected);
    }
}

TEST(EventDatesTests, ProgressOfARepeatingDay) {
    const TimeZone utc = TimeZone::utc();
    // Anchored years back: the span is the year from the previous occurrence.
    const Event old = progressDay(utcDate(2000, 5, 12), Recurrence::yearly, utcDate(2020, 1, 1));
    // From 12 May to 12 November 2024 is 184 days, and the span to 12 May 2025 is 365. The 18:00
    // in `now` adds nothing because only whole days count.
    EXPECT_DOUBLE_EQ(*old.progress(utcDate(2024, 11, 12, 18), utc), 184.0 / 365.0);
    // Created two months before its first occurrence: the span starts on the creation day.
    const Event fresh = progressDay(utcDate(2024, 5, 12), Recurrence::yearly, utcDate(2024, 3, 12, 9));
    // From 12 March to 12 May is 61 days, of which 31 have passed by 12 April. The 09:00 creation
    // time is ignored.
    EXPECT_DOUBLE_EQ(*fresh.progress(utcDate(2024, 4, 12), utc), 31.0 / 61.0);
    // Once that occurrence has passed, the next span runs from it.
    EXPECT_DOUBLE_EQ(*fresh.progress(utcDate(2024, 11, 12), utc), 184.0 / 365.0);
    // A start date before the previous occurrence does not stretch the span.
    Event started = progressDay(utcDate(2024, 5, 12), Recurrence::yearly, utcDate(2024, 3, 12));
    started.setStartDate(utcDate(2022, 1, 1));
    // The span runs from 12 May 2023 to 12 May 2024, 366 days with the leap day, and 30 remain. A
    // start date also takes precedence over the creation day, which would have given 31/61.
    EXPECT_DOUBLE_EQ(*started.progress(utcDate(2024, 4, 12), utc), 336.0 / 366.0);

    Event text = progressDay(utcDate(2024, 5, 12), Recurrence::yearly, utcDate(2024, 3, 12));
    text.setDisplayStyle(DisplayStyle::text);
    EXPECT_EQ(text.progress(utcDate(2024, 4, 12), utc), std::nullopt);
    EXPECT_EQ(text.progress(utcDate(2024, 5, 12), utcDate(2024, 4, 12), utc), std::nullopt);
}

TEST(EventDatesTests, ProgressOfAOneOffDayFromItsStartDate) {
    const TimeZone utc = TimeZone::utc();
    // Started on 1 January in Shanghai, read in UTC: the start keeps its calendar day.
    Event trip = progressDay(utcDate(2024, 1, 11), Recurrence::none, utcDate(2020, 1, 1));
    trip.setDateTimeZoneID("Asia/Shanghai");
    // This instant is 31 December in UTC. Kept as 1 January, the span to 11 January is 10 days,
    // and 5 January gives 4/10 = 0.4; taken as 31 December it would give 5/11. Dates before the
    // start stay at 0 and dates after the occurrence at 1.
    trip.setStartDate(offsetDate(8, 2024, 1, 1));
    trip.setTargetDate(offsetDate(8, 2024, 1, 11));
    const Date occurrence = utcDate(2024, 1, 11);
    const struct {
        Date now;
        double expected;
    } cases[] = {
        {utcDate(2024, 1, 5, 23), 0.4},  {utcDate(2024, 1, 1), 0.0},   {utcDate(2023, 12, 1), 0.0},
        {utcDate(2024, 1, 11), 1.0},     {utcDate(2024, 3, 1), 1.0},
    };
    for (const auto& [now, expected] : cases) {
        // One overload is given the occurrence and the other finds it itself; for a one-off day
        // the two must agree.
        EXPECT_DOUBLE_EQ(*trip.progress(occurrence, now, utc), expected);
        EXPECT_DOUBLE_EQ(*trip.progress(now, utc), expected);
    }
    // A span that begins on the occurrence's day or later is empty: 0 before that day, 1 from it.
    trip.setStartDate(offsetDate(8, 2024, 1, 20));
    // With the start on 20 January and the occurrence on 11 January, dividing by the span's length
    // would make no sense, so the result steps from 0 to 1.
    EXPECT_EQ(trip.progress(occurrence, utcDate(2024, 1, 10, 23), utc), 0.0);
    EXPECT_EQ(trip.progress(occurrence, utcDate(2024, 1, 11), utc), 1.0);
    EXPECT_EQ(trip.progress(occurrence, utcDate(2024, 1, 25), utc), 1.0);
}

TEST(EventDatesTests, RecurrenceLabels) {
    const TimeZone systemZone = TimeZone::utc();
    // The event is taken by value, so setting the recurrence changes a copy and the shared days
    // below stay as built.
    const auto labelOf = [&](Event event, const std::string& raw) {
        event.setRecurrenceRaw(raw);
        return event.recurrenceLabel(systemZone);
    };
    const Event on31st = makeDay(utcDate(2024, 1, 31), Recurrence::none);
    const Event leapDay = makeDay(utcDate(2024, 2, 29), Recurrence::none);
    // The day number comes from the target, and the default policy reads the same whether or not
    // it is written out.
    EXPECT_EQ(labelOf(on31st, "monthly"), "每月31日");
    EXPECT_EQ(labelOf(on31st, "monthly:fixedDay"), "每月31日");
    EXPECT_EQ(labelOf(on31st, "monthly:monthEnd"), "每月最后一天");
    EXPECT_EQ(labelOf(leapDay, "yearly:februaryEnd"), "每年 2 月末");
    // Only a target on 29 February gets the longer yearly wording; the same string on 31 January
    // gives the plain label.
    EXPECT_EQ(labelOf(leapDay, "yearly"), "每年 · 仅在 2 月 29 日");
    EXPECT_EQ(labelOf(on31st, "yearly"), "每年");
    EXPECT_EQ(labelOf(on31st, "solarTerm:qingming"), "每年按清明节气");
    EXPECT_EQ(labelOf(on31st, "yearlyWeekday:5:2:1"), "每年 5 月第二个星期日");
    EXPECT_EQ(labelOf(on31st, "none"), "不重复");
    EXPECT_EQ(labelOf(on31st, "weekly"), "每周");
    EXPECT_EQ(labelOf(on31st, "lunarYearly"), "每年农历");
    EXPECT_EQ(labelOf(on31st, "yearlyWeekday"), "每年按星期");
    EXPECT_EQ(labelOf(on31st, "solarTerm"), "每年按节气");
    // An unrecognised string is labelled as not repeating, although such a day has no next date.
    EXPECT_EQ(labelOf(on31st, "Weekly"), "不重复");

    // 29 February in Shanghai is still the 28th in the system zone, UTC.
    Event shanghaiLeapDay = makeDay(offsetDate(8, 2024, 2, 29), Recurrence::yearly);
    shanghaiLeapDay.setLeapDayPolicy(LeapDayPolicy::februaryEnd);
    // The policy is set, but it shows only when the target is read as 29 February. Giving the day
    // its own zone in the next step makes that true.
    EXPECT_EQ(shanghaiLeapDay.recurrenceLabel(systemZone), "每年");
    shanghaiLeapDay.setDateTimeZoneID("Asia/Shanghai");
    EXPECT_EQ(shanghaiLeapDay.recurrenceLabel(systemZone), "每年 2 月末");
}

TEST(EventDatesTests, ShortRecurrenceLabels) {
    const struct {
        Recurrence recurrence;
        const char* label;
    } cases[] = {
        {Recurrence::none, ""},           {Recurrence::weekly, "每周"},        {Recurrence::monthly, "每月"},
        {Recurrence::yearly, "每年"},     {Recurrence::lunarYearly, "每年农历"}, {Recurrence::yearlyWeekday, "每年"},
        {Recurrence::solarTerm, "每年节气"},
    };
    // The label depends on the kind alone, so the weekday and solar term rows work without a rule
    // or a term. A one-off day gets an empty string, and weekday days share the label of yearly
    // ones.
    for (const auto& [recurrence, label] : cases) {
        EXPECT_EQ(makeDay(utcDate(2024, 1, 1), recurrence).shortRecurrenceLabel(), label) << recurrence.rawValue();
    }
}

}  // namespace
}  // namespace kelvo
