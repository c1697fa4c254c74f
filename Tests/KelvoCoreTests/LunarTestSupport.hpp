/*
 * Prints lunar components readably in test failures and builds dates from local clock fields
 * through the engine's Gregorian calendar.
 */
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "TestSupport.hpp"

namespace kelvo {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LunarComponents.
inline void PrintTo(const LunarComponents& lunar, std::ostream* out) {
    *out << "{year " << lunar.year << ", era " << (lunar.era ? std::to_string(*lunar.era) : "none") << ", month "
         << (lunar.isLeapMonth ? "leap " : "") << lunar.month << ", day " << lunar.day << "}";
}

}  // namespace kelvo

namespace kelvo::testing {

// A wall-clock time in the zone's own Gregorian calendar, including its historical offsets.
inline Date localTime(const TimeZone& timeZone, int year, int month, int day, int hour = 0, int minute = 0) {
    DateComponents components;
    components.year = year;
    components.month = month;
    components.day = day;
    components.hour = hour;
    components.minute = minute;
    auto date = DateEngine::gregorianCalendar(timeZone).date(components);
    // Throwing stops a test whose own date is wrong before it can compare anything.
    if (!date) throw std::invalid_argument("unformable date");
    return *date;
}

}  // namespace kelvo::testing
