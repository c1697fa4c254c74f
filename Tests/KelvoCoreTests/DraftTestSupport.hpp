#pragma once

#include <optional>

#include "DayFixtures.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"
#include "StringEnumerationPrinting.hpp"
#include "TestSupport.hpp"

namespace kelvo::testing {

inline TimeZone shanghai() {
    return zone("Asia/Shanghai");
}

// Midnight of a day in Shanghai (UTC+8 throughout the years these tests use).
constexpr Date shanghaiDay(long long year, unsigned month, unsigned day, int hour = 0) {
    return offsetDate(8, year, month, day, hour);
}

// A stored solar day that does not repeat, dated in Shanghai, with every other field at its default.
inline Event storedDay(Date targetDate, Recurrence recurrence = Recurrence::none,
                       CalendarKind calendarKind = CalendarKind::solar) {
    Event day = plainDay(*UUID::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301"), "纪念日", targetDate, recurrence,
                         utcDate(2020, 1, 1));
    day.setCalendarKind(calendarKind);
    day.setDateTimeZoneID("Asia/Shanghai");
    return day;
}

}  // namespace kelvo::testing
