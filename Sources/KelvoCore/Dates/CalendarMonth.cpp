#include "KelvoCore/Dates/CalendarMonth.hpp"

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"

namespace kelvo {

std::optional<CalendarMonth> CalendarMonth::make(int year, int month) {
    if (year < 1 || year > 2100 || month < 1 || month > 12) return std::nullopt;
    return CalendarMonth(year, month);
}

CalendarMonth CalendarMonth::containing(Date date, const TimeZone& timeZone) {
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    DateComponents components = calendar.components(EventDateRange::clamped(date, timeZone));
    // An instant the calendar cannot place (not finite) reads as the last month shown.
    if (!components.year || !components.month) components = calendar.components(EventDateRange::lastDay(timeZone));
    return CalendarMonth(components.year.value_or(2100), components.month.value_or(12));
}

Date CalendarMonth::start(const TimeZone& timeZone) const {
    // Every month of years 1 to 2100 can be formed.
    return DateEngine::gregorianCalendar(timeZone).startOfDay(CivilDate{year_, month_, 1}).value();
}

Date CalendarMonth::end(const TimeZone& timeZone) const {
    // December 2100 ends with the first day of 2101, which can be formed as well.
    return DateEngine::gregorianCalendar(timeZone).startOfDay(addingMonths(CivilDate{year_, month_, 1}, 1)).value();
}

std::optional<CalendarMonth> CalendarMonth::adding(int months, const TimeZone& timeZone) const {
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const auto moved = calendar.adding(CalendarUnit::month, months, start(timeZone));
    if (!moved) return std::nullopt;
    const DateComponents components = calendar.components(*moved);
    if (components.era != 1 || !components.year || !components.month) return std::nullopt;
    return make(*components.year, *components.month);
}

}  // namespace kelvo
