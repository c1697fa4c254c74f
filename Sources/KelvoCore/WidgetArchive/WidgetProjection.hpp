#pragma once

#include <optional>
#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoCore/WidgetArchive/WidgetDay.hpp"

namespace kelvo {

// Turns the widget archive into what the widgets show over time.
class WidgetProjection {
public:
    WidgetProjection() = delete;

    // The rows a widget draws at `now`, at most `limit` of them, computed in the archive's zone
    // (WidgetArchive::timeZone, falling back to the reader's `systemTimeZone`) from the records'
    // dates, read as the days read their own, so that they show what the application's list would.
    // Without `selectedID`: the days in the application's list order with its featured day moved
    // first, days already past left out unless `includePast`. With it: only that day, past or not.
    // A day without a next date never yields a row.
    static std::vector<WidgetDay> days(const WidgetArchive& archive, Date now, const TimeZone& systemTimeZone,
                                       const std::optional<UUID>& selectedID, bool includePast, int limit);
    // The rows of `days` for each of `moments`, in their order, with every record read once for
    // the whole timeline rather than once per moment.
    static std::vector<std::vector<WidgetDay>> timeline(const WidgetArchive& archive, const std::vector<Date>& moments,
                                                        const TimeZone& systemTimeZone,
                                                        const std::optional<UUID>& selectedID, bool includePast,
                                                        int limit);

    // The moments a widget timeline is drawn for: `start` itself, then the start of each of the
    // next `days` local days (at most 31), by calendar days in the zone, so that days made
    // shorter or longer by daylight saving still count whole. Fewer than 1 day gives `start` only.
    static std::vector<Date> timelineDates(Date start, const TimeZone& timeZone, int days);

    static constexpr int maximumTimelineDays = 31;
};

}  // namespace kelvo
