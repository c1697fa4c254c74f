#pragma once

#include <string>
#include <string_view>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// The time zone the application counts and shows dates in: the zone the setting
// timeZoneIdentifier names, else the system's. Nothing is cached: every call reads the setting.
class AppTimeZone {
public:
    AppTimeZone() = delete;

    static TimeZone current(const UserDefaults& defaults = UserDefaults::standard());
    // The same with the system zone already read, for a caller that keeps it between notices.
    static TimeZone current(const UserDefaults& defaults, const TimeZone& system);

    // The zone the identifier names; otherwise the system zone as it is now (it does not follow
    // later changes of the system). The empty identifier names no zone.
    static TimeZone resolve(std::string_view identifier, const TimeZone& system);

    // The empty identifier (follow the system) or one the time-zone database knows.
    static bool isValid(std::string_view identifier);

    // "UTC+08:00", "UTC−04:30" (U+2212 MINUS SIGN), "UTC+00:00": the offset at that instant,
    // leftover seconds dropped.
    static std::string offsetLabel(const TimeZone& zone, Date at);

    // The Chinese name of the zone: a city label of our own for the common zones, else the
    // generic name the time-zone data gives for zh_CN, else the identifier.
    static std::string name(const TimeZone& zone);

    // The styles in zh_CN with the application's Gregorian calendar and zone.
    static DateFormatStyle dateStyle(DateFormatStyle::DateStyle date, DateFormatStyle::TimeStyle time,
                                     const UserDefaults& defaults = UserDefaults::standard());
};

}  // namespace kelvo
