#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "KelvoCore/Dates/CalendarMonth.hpp"
#include "KelvoCore/Engine/EventCalendarDay.hpp"
#include "KelvoCore/Engine/EventOccurrence.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// One month of the calendar view frozen for a list of days, a search and an instant: the grid of
// whole weeks from Monday and every occurrence inside the month.
class EventCalendarSnapshot {
public:
    // Days in the trash are left out, and with a search (trimmed) so are days whose name and note
    // do not hold it regardless of case. A day never shows an occurrence before its anchor date.
    EventCalendarSnapshot(const std::vector<EventReference>& events, const CalendarMonth& month, std::string_view search,
                          Date now, const TimeZone& timeZone, const std::optional<UUID>& pinnedID);

    // Row by row, Monday first: 28, 35 or 42 cells. Cells of neighbouring months are empty.
    const std::vector<EventCalendarDay>& days() const { return days_; }
    // Every occurrence of the month by date; on one date the pinned day first, then by name in
    // natural order, then by id.
    const std::vector<EventOccurrence>& occurrences() const { return occurrences_; }

    // Distinct days among the occurrences.
    int eventCount() const;
    // Distinct dates among the occurrences.
    int occupiedDayCount() const;

private:
    std::vector<EventCalendarDay> days_;
    std::vector<EventOccurrence> occurrences_;
};

}  // namespace kelvo
