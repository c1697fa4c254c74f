#pragma once

#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Turns the widget archive into what the widgets show over time.
class WidgetProjection {
public:
    WidgetProjection() = delete;

    // The moments a widget timeline is drawn for: `start` itself, then the start of each of the
    // next `days` local days (at most 31), by calendar days in the zone, so that days made
    // shorter or longer by daylight saving still count whole. Fewer than 1 day gives `start` only.
    static std::vector<Date> timelineDates(Date start, const TimeZone& timeZone, int days);

    static constexpr int maximumTimelineDays = 31;
};

}  // namespace kelvo
