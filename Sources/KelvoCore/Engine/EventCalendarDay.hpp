#pragma once

#include <optional>
#include <vector>

#include "KelvoCore/Engine/EventOccurrence.hpp"
#include "KelvoCore/Support/CivilDate.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// One cell of the month grid.
struct EventCalendarDay {
    // The cell's local calendar day.
    CivilDate localDate;
    // The start of the cell's day; also its identity. Absent for a day the zone left out
    // altogether (its clocks jumped over it), which holds no occurrences either.
    std::optional<Date> date;
    // Day of the month, 1...31.
    int day = 1;
    // The cell belongs to the month shown, not to a neighbouring one.
    bool isInMonth = false;
    bool isToday = false;
    // The days falling on this date, in display order.
    std::vector<EventOccurrence> occurrences;

    std::optional<Date> id() const { return date; }
};

}  // namespace kelvo
