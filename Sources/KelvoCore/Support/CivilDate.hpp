#pragma once

#include <compare>
#include <cstdint>

#include "KelvoCore/Support/GregorianYear.hpp"

namespace kelvo {

// A day of the proleptic Gregorian calendar as plain numbers (year 0 is 1 BC). Arithmetic on
// these counts calendar days, whatever a zone does to the length of a day or to its midnight.
struct CivilDate {
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;

    auto operator<=>(const CivilDate&) const = default;
};

// The Julian day number of 1970-01-01, to read the calendar's day numbers as civil dates.
constexpr std::int64_t julianDayOf1970 = 2440588;

// Days since 1970-01-01, and back (the civil-from-days algorithms).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

constexpr std::int64_t daysFromCivil(const CivilDate& date) {
    return daysFromCivil(date.year, date.month, date.day);
}

constexpr CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

constexpr int daysInMonth(std::int64_t year, int month) {
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

constexpr CivilDate addingDays(const CivilDate& date, std::int64_t days) {
    return civilFromDays(daysFromCivil(date) + days);
}

// Months and years keep the day where the month has it, else take the month's last day.
constexpr CivilDate addingMonths(const CivilDate& date, std::int64_t months) {
    const std::int64_t total = date.year * 12 + (date.month - 1) + months;
    const std::int64_t year = (total >= 0 ? total : total - 11) / 12;
    const int month = static_cast<int>(total - year * 12) + 1;
    const int length = daysInMonth(year, month);
    return {year, month, date.day < length ? date.day : length};
}

// Whole years, then whole months, then days from `from` to a day not before it, each counted
// after the larger ones as the calendar adds them: from 31 January, 29 February is one month.
struct CivilDifference {
    std::int64_t years = 0;
    std::int64_t months = 0;
    std::int64_t days = 0;

    bool operator==(const CivilDifference&) const = default;
};

namespace civil_detail {

// The most whole steps of `stepMonths` months from `from` that do not pass `to`.
constexpr std::int64_t wholeSteps(const CivilDate& from, const CivilDate& to, int stepMonths) {
    const std::int64_t monthSpan = (to.year * 12 + to.month) - (from.year * 12 + from.month);
    std::int64_t steps = monthSpan / stepMonths;
    if (steps > 0 && addingMonths(from, steps * stepMonths) > to) --steps;
    return steps > 0 ? steps : 0;
}

}  // namespace civil_detail

constexpr CivilDifference monthsAndDays(const CivilDate& from, const CivilDate& to) {
    const std::int64_t months = civil_detail::wholeSteps(from, to, 1);
    return {0, months, daysFromCivil(to) - daysFromCivil(addingMonths(from, months))};
}

constexpr CivilDifference yearsMonthsAndDays(const CivilDate& from, const CivilDate& to) {
    const std::int64_t years = civil_detail::wholeSteps(from, to, 12);
    const CivilDate afterYears = addingMonths(from, years * 12);
    const std::int64_t months = civil_detail::wholeSteps(afterYears, to, 1);
    return {years, months, daysFromCivil(to) - daysFromCivil(addingMonths(afterYears, months))};
}

}  // namespace kelvo
