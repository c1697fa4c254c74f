/*
 * Turns a trigger into the instant it fires: an interval counts from addedAt, while a calendar
 * trigger is resolved in its own calendar and zone.
 */
#include "KelvoPlatform/Notifications/NotificationRequest.hpp"

namespace kelvo {

std::optional<Date> fireDate(const NotificationTrigger& trigger, Date addedAt) {
    if (const auto* interval = std::get_if<TimeIntervalNotificationTrigger>(&trigger)) {
        return addedAt.addingTimeInterval(interval->interval);
    }
    const auto& calendarTrigger = std::get<CalendarNotificationTrigger>(trigger);
    const std::optional<TimeZone> zone = TimeZone::named(calendarTrigger.timeZoneIdentifier);
    // A zone name that cannot be resolved gives no instant.
    if (!zone) return std::nullopt;
    return Calendar(calendarTrigger.calendar, *zone).date(calendarTrigger.components);
}

}  // namespace kelvo
