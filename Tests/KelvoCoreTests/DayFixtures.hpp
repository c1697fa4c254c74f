#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "NumberedID.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "TestSupport.hpp"

namespace kelvo::testing {

// A solar day without reminders, zone, icon or note, counted in days and drawn as text: the day
// most tests start from, changing the fields they care about through the setters.
inline Event plainDay(const UUID& id, std::string name, Date target, Recurrence recurrence, Date createdAt) {
    return Event({
        .id = id,
        .name = std::move(name),
        .calendarKind = CalendarKind::solar,
        .targetDate = target,
        .lunarMonth = std::nullopt,
        .lunarDay = std::nullopt,
        .isLeapMonth = std::nullopt,
        .recurrence = recurrence,
        .startDate = std::nullopt,
        .reminderEnabled = false,
        .reminderHour = 9,
        .reminderMinute = 0,
        .reminderAdvanceDays = 0,
        .note = "",
        .iconFile = std::nullopt,
        .presetIcon = std::nullopt,
        .dateTimeZoneID = std::nullopt,
        .displayUnit = DisplayUnit::day,
        .displayStyle = DisplayStyle::text,
        .createdAt = createdAt,
        .deletedAt = std::nullopt,
    });
}

// A plain day with a numbered id on `target`, repeating as given.
inline Event makeDay(int number, std::string name, Date target, Recurrence recurrence = Recurrence::none,
                     Date createdAt = utcDate(2020, 1, 1)) {
    return plainDay(numberedID(number), std::move(name), target, recurrence, createdAt);
}

// Days of every kind of date and repetition, stored ones and odd ones: in their own zone or none,
// lunar with and without a leap month, repetition strings in plain, qualified, bare and unknown
// forms, with a progress span from a start date or from the creation date.
inline std::vector<Event> daysOfEveryKind() {
    const auto day = [](const char* recurrenceRaw, Date target, std::optional<std::string> zoneID) {
        Event event = plainDay(numberedID(1), "纪念日", target, Recurrence::none, utcDate(2024, 3, 1));
        event.setRecurrenceRaw(recurrenceRaw);
        event.setDateTimeZoneID(std::move(zoneID));
        event.setDisplayStyle(DisplayStyle::ring);
        return event;
    };
    const auto lunar = [&](const char* recurrenceRaw, Date target, int month, std::optional<int> day,
                           std::optional<bool> isLeapMonth) {
        Event event = plainDay(numberedID(2), "农历", target, Recurrence::none, utcDate(2020, 1, 1));
        event.setRecurrenceRaw(recurrenceRaw);
        event.setCalendarKind(CalendarKind::lunar);
        event.setLunarMonth(month);
        event.setLunarDay(day);
        event.setIsLeapMonth(isLeapMonth);
        event.setDisplayStyle(DisplayStyle::bar);
        return event;
    };
    std::vector<Event> days{
        day("none", offsetDate(8, 2025, 3, 1), "Asia/Shanghai"),
        day("weekly", utcDate(2024, 1, 1, 16), std::nullopt),
        day("monthly", utcDate(2024, 1, 31), "UTC"),
        day("monthly:fixedDay", utcDate(2024, 1, 31), "UTC"),
        day("monthly:monthEnd", utcDate(2024, 1, 31), "America/New_York"),
        day("yearly", offsetDate(8, 2024, 2, 29), "Asia/Shanghai"),
        day("yearly:februaryEnd", offsetDate(8, 2024, 2, 29), "Asia/Shanghai"),
        day("yearlyWeekday:5:2:1", utcDate(2024, 1, 1), std::nullopt),
        day("solarTerm:qingming", utcDate(2024, 6, 1), "Mars/Olympus"),
        day("solarTerm", utcDate(2024, 6, 1), std::nullopt),
        day("Weekly", utcDate(2024, 6, 1), std::nullopt),
        lunar("lunarYearly", utcDate(2025, 3, 1), 6, 1, true),
        lunar("lunarYearly", utcDate(2024, 2, 20), 1, 30, std::nullopt),
        lunar("none", utcDate(2024, 2, 20), 1, 1, false),
        lunar("none", utcDate(2024, 2, 20), 8, std::nullopt, false),
    };
    days[1].setStartDate(utcDate(2023, 12, 1));
    days[11].setStartDate(offsetDate(8, 2025, 1, 1));
    return days;
}

inline EventReference shared(Event event) { return std::make_shared<const Event>(std::move(event)); }

// A date far beyond the supported range: a day on it has no next date.
constexpr Date beyondRange = utcDate(2150, 1, 1);

inline std::vector<std::string> namesOf(std::span<const EventReference> days) {
    std::vector<std::string> names;
    for (const EventReference& day : days) names.push_back(day->name());
    return names;
}

}  // namespace kelvo::testing
