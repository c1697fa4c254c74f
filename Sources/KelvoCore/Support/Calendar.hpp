#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include <unicode/uversion.h>

#include "KelvoCore/Support/CivilDate.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace kelvo {

enum class CalendarIdentifier { gregorian, chinese };

std::string_view calendarIdentifierName(CalendarIdentifier identifier);

enum class CalendarUnit { era, year, month, weekOfYear, day, hour, minute, second, weekday };

// Calendar fields; each is absent unless read or requested. `weekday` counts 1 = Sunday.
struct DateComponents {
    std::optional<int> era;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> weekOfYear;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> weekday;
    std::optional<bool> isLeapMonth;

    std::optional<int> value(CalendarUnit unit) const;
    bool operator==(const DateComponents&) const = default;
};

// Half-open range of day numbers in a month, such as [1, 32).
struct DayRange {
    int lowerBound = 1;
    int upperBound = 1;
    int count() const { return upperBound - lowerBound; }
    bool operator==(const DayRange&) const = default;
};

// A calendar in one time zone: a value, copied by cloning. One instance must not be used
// from two threads at once; hand each thread its own copy.
//
// The Gregorian calendar is proleptic (no Julian switch). Wall times that a zone skips resolve
// to the first instant after the gap; wall times it repeats resolve to the earlier instant.
class Calendar {
public:
    Calendar(CalendarIdentifier identifier, TimeZone timeZone);
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    CalendarIdentifier identifier() const { return identifier_; }
    const TimeZone& timeZone() const { return timeZone_; }
    const icu::Calendar& icuCalendar() const { return *calendar_; }

    // Every field of the instant; all absent when the instant is not finite or out of range.
    DateComponents components(Date date) const;
    std::optional<int> component(CalendarUnit unit, Date date) const;

    // The instant the fields name. Missing fields read as the first era of the common reckoning,
    // year 1, month 1, day 1, 00:00:00; overflowing fields roll over (day 30 of February is in
    // March). `weekday` and `weekOfYear` are ignored.
    std::optional<Date> date(const DateComponents& components) const;

    // The first instant of the local day; the date itself when it cannot be computed.
    Date startOfDay(Date date) const;
    bool isDate(Date date, Date inSameDayAs) const;

    // Calendar arithmetic; months and years keep the day where it exists, else the month's last day.
    std::optional<Date> adding(CalendarUnit unit, int amount, Date date) const;

    std::optional<DayRange> rangeOfDaysInMonth(Date date) const;

    // The number of the local calendar day on which the instant falls (Julian day); consecutive
    // days have consecutive numbers, whatever the zone does to their length.
    std::optional<int> dayNumber(Date date) const;
    // The local calendar day on which the instant falls, as plain numbers to count days and
    // months on; absent where `dayNumber` is.
    std::optional<CivilDate> civilDate(Date date) const;
    // The first instant of that local day in the Gregorian calendar (01:00 where the zone skipped its midnight). A day the
    // zone left out altogether reads as the day after it.
    std::optional<Date> startOfDay(const CivilDate& day) const;
    // The same for a day the zone has: absent for a day it left out (or that cannot be computed),
    // as the date of the day's fields read back as another day.
    std::optional<Date> startOfExistingDay(const CivilDate& day) const;

    // Differences taken from the largest unit to the smallest, each after the larger ones.
    DateComponents difference(std::initializer_list<CalendarUnit> units, Date from, Date to) const;

private:
    // The local day and time of an instant, for the Gregorian answers read from the zone's table
    // of offsets instead of ICU (CalendarGregorian.cpp). Those answer nothing where ICU must.
    struct LocalTime {
        double utcMillis = 0;
        std::int64_t day = 0;  // days since 1970-01-01
        std::int32_t millisInDay = 0;
        std::int32_t offset = 0;
    };

    // Milliseconds since 1970 for ICU; absent when not finite or past what ICU represents.
    static std::optional<double> millisOf(Date date);
    bool setTime(Date date) const;

    std::optional<LocalTime> localTime(Date date) const;
    std::optional<LocalTime> localTime(double utcMillis) const;
    DateComponents fieldsOf(const LocalTime& time) const;
    std::optional<Date> instantOfWallTime(std::int64_t day, double millisInDay) const;
    std::optional<Date> instantOfFields(const DateComponents& components) const;
    std::optional<Date> addingLocalDays(const LocalTime& time, int amount) const;
    std::optional<Date> addingLocalMonths(const LocalTime& time, std::int64_t months) const;

    CalendarIdentifier identifier_;
    TimeZone timeZone_;
    std::unique_ptr<icu::Calendar> calendar_;
    // ICU's week settings for the root locale, read once for the week of the year.
    int firstWeekday_ = 1;
    int minimalDaysInFirstWeek_ = 1;
};

}  // namespace kelvo
