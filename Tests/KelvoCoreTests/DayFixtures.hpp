#pragma once

#include <cstdio>
#include <memory>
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

inline EventReference shared(Event event) { return std::make_shared<const Event>(std::move(event)); }

// A date far beyond the supported range: a day on it has no next date.
constexpr Date beyondRange = utcDate(2150, 1, 1);

inline std::vector<std::string> namesOf(const std::vector<EventReference>& days) {
    std::vector<std::string> names;
    for (const EventReference& day : days) names.push_back(day->name());
    return names;
}

}  // namespace kelvo::testing
