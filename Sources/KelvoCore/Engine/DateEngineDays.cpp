/*
 * Day and month arithmetic done on calendar components in an explicit calendar or zone. When
 * components are missing or give no date, the input date is returned.
 */
#include "KelvoCore/Engine/DateEngine.hpp"

namespace kelvo {

Date DateEngine::monthStart(Date date, const Calendar& calendar) {
    const DateComponents components = calendar.components(date);
    if (!components.year || !components.month) return date;
    DateComponents first;
    first.era = components.era;
    first.year = components.year;
    first.month = components.month;
    // Keeps a leap month apart from the ordinary month of the same number.
    first.isLeapMonth = components.isLeapMonth;
    return calendar.date(first).value_or(date);
}

// Between different zones only the calendar day survives, not the time; with equal identifiers the
// date returns untouched.
Date DateEngine::preservingDay(Date date, const TimeZone& from, const TimeZone& to) {
    if (from.identifier() == to.identifier()) return date;
    const DateComponents read = gregorianCalendar(from).components(date);
    if (!read.year || !read.month || !read.day) return date;
    DateComponents day;
    day.era = read.era;
    day.year = read.year;
    day.month = read.month;
    day.day = read.day;
    return gregorianCalendar(to).date(day).value_or(date);
}

// From 23:00 to 01:00 the next day counts as 1; an earlier end gives a negative count.
int DateEngine::daysBetween(Date from, Date to, const TimeZone& timeZone) {
    const Calendar calendar = gregorianCalendar(timeZone);
    return calendar.difference({CalendarUnit::day}, calendar.startOfDay(from), calendar.startOfDay(to))
        .day.value_or(0);
}

}  // namespace kelvo
