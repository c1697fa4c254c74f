#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"

#include <algorithm>

#include "KelvoCore/Engine/DateEngine.hpp"

namespace kelvo {

std::vector<Date> WidgetProjection::timelineDates(Date start, const TimeZone& timeZone, int days) {
    std::vector<Date> dates{start};
    if (days < 1) return dates;
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const Date today = calendar.startOfDay(start);
    const int count = std::min(days, maximumTimelineDays);
    dates.reserve(static_cast<std::size_t>(count) + 1);
    for (int day = 1; day <= count; ++day) {
        if (auto date = calendar.adding(CalendarUnit::day, day, today)) dates.push_back(*date);
    }
    return dates;
}

}  // namespace kelvo
