/*
 * Maps the monthly day choice to its Chinese texts and to its stored repetition string and back,
 * and tests whether a date ends its month.
 */
#include "KelvoCore/Dates/MonthlyPolicy.hpp"

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"

namespace kelvo {

std::string_view MonthlyPolicy::displayName() const {
    return *this == fixedDay ? "固定日期" : "每月最后一天";
}

std::string_view MonthlyPolicy::explanation() const {
    return *this == fixedDay ? "" : "从所选日期起，每个月的最后一天发生，随当月天数自动调整。";
}

std::string_view MonthlyPolicy::recurrenceRaw() const {
    return *this == fixedDay ? "monthly:fixedDay" : "monthly:monthEnd";
}

MonthlyPolicy MonthlyPolicy::fromRecurrenceRaw(std::string_view raw) {
    // Plain "monthly", like an unknown string, reads as fixedDay; nothing is rejected here.
    return raw == MonthlyPolicy(monthEnd).recurrenceRaw() ? monthEnd : fixedDay;
}

bool MonthlyPolicy::isLastDay(Date date, const TimeZone& timeZone) {
    if (!EventDateRange::contains(date, timeZone)) return false;
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const auto days = calendar.rangeOfDaysInMonth(date);
    const auto day = calendar.component(CalendarUnit::day, date);
    // The upper bound is exclusive: a 30-day month gives 31, so day 30 matches.
    return days && day && *day == days->upperBound - 1;
}

}  // namespace kelvo
