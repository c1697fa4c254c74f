/*
 * Generates the sample days for benchmarks, either as plain values or as shared read-only
 * references. The fields set here are derived from the index, so a longer list begins with the
 * same settings as a shorter one.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KelvoCore/Model/Event.hpp"

namespace kelvo::benchmarks {

// Days of every kind on dates spread over 1950-2049, as a large list holds them: named, with a
// note now and then, created over four years, reminded at varied times and advances.
inline std::vector<Event> mixedDays(int count) {
    std::vector<Event> days;
    days.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        // The multiplier shares no factor with 1461, so all 1461 days come up before one repeats;
        // index 1 lands on day 614. The product is an int, so the index must stay at or below
        // 271,181.
        Event day(Date::fromSecondsSince1970(1577836800.0 + (index * 7919 % 1461) * 86400.0));
        day.setName("日子 " + std::to_string(index));
        if (index % 5 == 0) day.setNote("Note for day " + std::to_string(index));
        day.setTargetDate(Date::fromSecondsSince1970(-631152000.0 + (index * 3659 % 36500) * 86400.0));
        day.setDateTimeZoneID("Asia/Shanghai");
        day.setReminderEnabled(true);
        day.setReminderHour(index % 24);
        day.setReminderMinute(index % 4 * 15);
        day.setReminderAdvanceDays(index % 3 == 0 ? 0 : index % 8);
        switch (index % 8) {
            case 0: day.setRecurrence(Recurrence::none); break;
            case 1: day.setRecurrence(Recurrence::weekly); break;
            case 2: day.setRecurrence(Recurrence::monthly); break;
            case 3: day.setRecurrence(Recurrence::yearly); break;
            case 4:
                day.setCalendarKind(CalendarKind::lunar);
                // The month moves on every 8 indices and the day every 96, once all twelve months
                // are used: index 4 gives month 1 day 1, index 100 gives month 1 day 2.
                day.setLunarMonth(index / 8 % 12 + 1);
                day.setLunarDay(index / 96 % 30 + 1);
                day.setRecurrence(Recurrence::lunarYearly);
                break;
            case 5: day.setWeekdayRule(YearlyWeekdayRule{index / 8 % 12 + 1, index / 96 % 4 + 1, 1}); break;
            case 6: day.setSolarTerm(SolarTerm::allCases()[static_cast<std::size_t>(index / 8 % 24)]); break;
            default:
                day.setRecurrence(Recurrence::yearly);
                day.setDisplayUnit(DisplayUnit::month);
                break;
        }
        days.push_back(day);
    }
    return days;
}

inline std::vector<EventReference> sharedMixedDays(int count) {
    std::vector<EventReference> days;
    days.reserve(static_cast<std::size_t>(count));
    // The loop keeps the temporary vector alive, so its days can be moved out instead of copied.
    for (Event& day : mixedDays(count)) days.push_back(std::make_shared<const Event>(std::move(day)));
    return days;
}

}  // namespace kelvo::benchmarks
