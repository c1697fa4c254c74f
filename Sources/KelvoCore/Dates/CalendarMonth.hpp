#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// A month of the Gregorian calendar as the month calendar shows it, within years 1 to 2100.
class CalendarMonth {
public:
    // Absent unless `year` is 1...2100 and `month` 1...12 (1 = January).
    static std::optional<CalendarMonth> make(int year, int month);
    // The month of the date in the zone; a date after 2100 gives December 2100.
    static CalendarMonth containing(Date date, const TimeZone& timeZone);

    int year() const { return year_; }
    int month() const { return month_; }

    // The start of the month's first day in the zone: midnight, or 01:00 where it was skipped.
    Date start(const TimeZone& timeZone) const;
    // The start of the next month's first day: the month's exclusive end.
    Date end(const TimeZone& timeZone) const;
    // The month `months` later (earlier when negative); absent outside years 1...2100.
    std::optional<CalendarMonth> adding(int months, const TimeZone& timeZone) const;

    bool operator==(const CalendarMonth&) const = default;

private:
    CalendarMonth(int year, int month) : year_(year), month_(month) {}

    int year_;
    int month_;
};

}  // namespace kelvo

template <>
struct std::hash<kelvo::CalendarMonth> {
    std::size_t operator()(const kelvo::CalendarMonth& month) const noexcept {
        return std::hash<int>{}(month.year() * 12 + month.month());
    }
};
