#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Failure messages show an instant as its UTC wall time, with the seconds since 1970.
inline void PrintTo(Date date, std::ostream* stream) {
    const double seconds = date.timeIntervalSince1970();
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13) {
        *stream << seconds << " s since 1970";
        return;
    }
    const auto whole = static_cast<long long>(std::floor(seconds));
    const auto day = std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(whole)));
    const std::chrono::year_month_day civil(day);
    const long long secondOfDay = whole - day.time_since_epoch().count() * 86400;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ (%.3f s since 1970)",
                  static_cast<int>(civil.year()), static_cast<unsigned>(civil.month()),
                  static_cast<unsigned>(civil.day()), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60,
                  seconds);
    *stream << text;
}

}  // namespace kelvo

namespace kelvo::testing {

inline TimeZone zone(const std::string& identifier) { return *TimeZone::named(identifier); }

// Seconds since 1970 of a UTC wall time, by the days-from-civil formula (proleptic Gregorian),
// so fixtures do not depend on the calendar code under test.
constexpr long long daysFromCivil(long long year, unsigned month, unsigned day) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

constexpr Date utcDate(long long year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
    return Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(year, month, day) * 86400 + hour * 3600 +
                                                          minute * 60 + second));
}

// A wall time in a zone with a fixed offset from UTC, in hours.
constexpr Date offsetDate(double offsetHours, long long year, unsigned month, unsigned day, int hour = 0,
                          int minute = 0) {
    return utcDate(year, month, day, hour, minute).addingTimeInterval(-offsetHours * 3600);
}

}  // namespace kelvo::testing
