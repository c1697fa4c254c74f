/*
 * Turns a fixed table of sample days into events. The dates are worked out first, from `now` and
 * the Gregorian calendar of `timeZone`; the table then pairs them with names, units and styles; a
 * final loop copies each entry into an Event and adds the fields that the samples share. An
 * entry's position in the table fixes its id.
 */
#include "Kelvo/Services/Store/PreviewSamples.hpp"

#include <string>

#include "KelvoCore/Dates/DateEngine.hpp"

namespace kelvo {
namespace {

// Holds just the values that differ between samples. Reminder, icon and time zone fields are the
// same for each one and are set in the loop of `days`.
struct Sample {
    const char* name;
    CalendarKind calendarKind;
    Date targetDate;
    std::optional<Date> startDate;
    Recurrence recurrence;
    DisplayUnit displayUnit;
    DisplayStyle displayStyle;
    const char* note;
};

}  // namespace

std::vector<Event> PreviewSamples::days(Date now, const TimeZone& timeZone) {
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    // Offsets keep the time of day of `now`; a date the calendar cannot reach stays `now`.
    const auto offset = [&](int days) { return calendar.adding(CalendarUnit::day, days, now).value_or(now); };
    // The year is the one `now` falls in within `timeZone`. For a `now` in 2025 the countdown
    // below targets 1 January 2026.
    const int year = calendar.component(CalendarUnit::year, now).value_or(2001);
    DateComponents newYear;
    newYear.year = year + 1;
    newYear.month = 1;
    newYear.day = 1;
    // 15 February 1991 is the first day of the first lunar month, matching the month 1 and day 1
    // that the loop gives a lunar sample. Change them together.
    DateComponents lunarNewYear1991;
    lunarNewYear1991.year = 1991;
    lunarNewYear1991.month = 2;
    lunarNewYear1991.day = 15;

    // Append new samples at the end, because inserting one shifts the ids after it. The start and
    // target offsets fix how much of a span has passed: 9 of 12 days for the ring, 21 of 28 for
    // the percentage, 28 of 42 for the last bar.
    const std::vector<Sample> samples{
        {"秋日旅行", CalendarKind::solar, offset(12), offset(-20), Recurrence::none, DisplayUnit::day, DisplayStyle::text,
         "收拾心情，准备出发。"},
        {"好友生日", CalendarKind::solar, offset(25), std::nullopt, Recurrence::yearly, DisplayUnit::day,
         DisplayStyle::text, "又一个值得期待的日子。"},
        {"新年倒计时", CalendarKind::solar, calendar.date(newYear).value_or(now), offset(-120), Recurrence::yearly,
         DisplayUnit::day, DisplayStyle::bar, ""},
        {"搬进新家", CalendarKind::solar, offset(-30), std::nullopt, Recurrence::none, DisplayUnit::day, DisplayStyle::text,
         "慢慢把这里，过成喜欢的样子。"},
        {"圆环进度示例", CalendarKind::solar, offset(3), offset(-9), Recurrence::none, DisplayUnit::day, DisplayStyle::ring,
         ""},
        {"百分比进度示例", CalendarKind::solar, offset(7), offset(-21), Recurrence::none, DisplayUnit::day,
         DisplayStyle::percent, ""},
        {"进度条示例", CalendarKind::solar, offset(14), offset(-28), Recurrence::none, DisplayUnit::day, DisplayStyle::bar,
         ""},
        {"农历生日", CalendarKind::lunar, calendar.date(lunarNewYear1991).value_or(now), std::nullopt, Recurrence::none,
         DisplayUnit::year, DisplayStyle::text, ""},
    };

    std::vector<Event> days;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const Sample& sample = samples[index];
        const bool lunar = sample.calendarKind == CalendarKind::lunar;
        // The index completes the last group of the id with its twelfth digit, so index 7 ends in
        // 107. This works for indexes 0 to 9; the parse must succeed, since its result is
        // dereferenced.
        days.emplace_back(Event::Arguments{
            .id = *UUID::parse("00000000-0000-4000-8000-00000000010" + std::to_string(index)),
            .name = sample.name,
            .calendarKind = sample.calendarKind,
            .targetDate = sample.targetDate,
            .lunarMonth = lunar ? std::optional<std::int64_t>(1) : std::nullopt,
            .lunarDay = lunar ? std::optional<std::int64_t>(1) : std::nullopt,
            .isLeapMonth = std::nullopt,
            .recurrence = sample.recurrence,
            .startDate = sample.startDate,
            .reminderEnabled = false,
            .reminderHour = 9,
            .reminderMinute = 0,
            .reminderAdvanceDays = 0,
            .note = sample.note,
            .iconFile = std::nullopt,
            .presetIcon = std::nullopt,
            .dateTimeZoneID = timeZone.identifier(),
            .displayUnit = sample.displayUnit,
            .displayStyle = sample.displayStyle,
            .createdAt = now,
            .deletedAt = std::nullopt,
        });
    }
    return days;
}

}  // namespace kelvo
