#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "TestSupport.hpp"

namespace kelvo::testing {

// The id 00000000-0000-0000-0000-<number in twelve digits>, so that ids order as their numbers.
inline UUID numberedID(int number) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", number);
    return *UUID::parse(text);
}

// A solar day without reminders, counted in days, drawn as text, on `target`, repeating as given.
inline Event makeDay(int number, std::string name, Date target, Recurrence recurrence = Recurrence::none,
                     Date createdAt = utcDate(2020, 1, 1)) {
    return Event({
        .id = numberedID(number),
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

inline EventReference shared(Event event) { return std::make_shared<const Event>(std::move(event)); }

// A date far beyond the supported range: a day on it has no next date.
constexpr Date beyondRange = utcDate(2150, 1, 1);

inline std::vector<std::string> namesOf(const std::vector<EventReference>& days) {
    std::vector<std::string> names;
    for (const EventReference& day : days) names.push_back(day->name());
    return names;
}

}  // namespace kelvo::testing
