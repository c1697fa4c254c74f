#include "KelvoCore/Dates/DateEngine.hpp"

#include <map>
#include <string>

namespace kelvo {
namespace {

// One calendar per identifier, zone and thread: an ICU calendar may not be used by two threads at
// once, and making or copying one costs more than most of the arithmetic done with it. Asked for
// on every date question, so a lookup neither allocates nor locks.
const Calendar& cachedCalendar(CalendarIdentifier identifier, const TimeZone& timeZone) {
    using Calendars = std::map<std::string, Calendar, std::less<>>;
    thread_local Calendars gregorian;
    thread_local Calendars chinese;
    Calendars& calendars = identifier == CalendarIdentifier::gregorian ? gregorian : chinese;
    auto found = calendars.find(timeZone.identifier());
    if (found == calendars.end()) found = calendars.emplace(timeZone.identifier(), Calendar(identifier, timeZone)).first;
    return found->second;
}

}  // namespace

const Calendar& DateEngine::gregorianCalendar(const TimeZone& timeZone) {
    return cachedCalendar(CalendarIdentifier::gregorian, timeZone);
}

const Calendar& DateEngine::chineseCalendar(const TimeZone& timeZone) {
    return cachedCalendar(CalendarIdentifier::chinese, timeZone);
}


Date DateEngine::monthStart(Date date, const Calendar& calendar) {
    const DateComponents components = calendar.components(date);
    if (!components.year || !components.month) return date;
    DateComponents first;
    first.era = components.era;
    first.year = components.year;
    first.month = components.month;
    first.isLeapMonth = components.isLeapMonth;
    return calendar.date(first).value_or(date);
}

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

int DateEngine::daysBetween(Date from, Date to, const TimeZone& timeZone) {
    // Local day numbers rather than stepping day by day: constant time, and a day that starts at
    // 01:00 (its midnight skipped) still counts as a whole day.
    const Calendar& calendar = gregorianCalendar(timeZone);
    const auto first = calendar.dayNumber(from);
    const auto second = calendar.dayNumber(to);
    if (!first || !second) return 0;
    return *second - *first;
}

}  // namespace kelvo
