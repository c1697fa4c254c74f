#pragma once

#include <optional>
#include <vector>

#include "KelvoCore/Engine/ReminderPlan.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Which notifications a day should have and when they fire. Pure: it schedules nothing.
class ReminderPlanner {
public:
    ReminderPlanner() = delete;

    // The day's upcoming reminders in occurrence order, at most `limit`: for each occurrence, the
    // reminder time on the day `reminderAdvanceDays` before it, when that lies after `now`. None
    // with reminders off or settings out of range. The walk gives up after 60 occurrences whose
    // reminders have already passed.
    static std::vector<ReminderPlan> plans(const Event& event, Date now, const TimeZone& timeZone, int limit);

    // At most `capacity` plans from the per-day lists: every day's first plan before any day's
    // second, each group by fire date; equal fire dates keep the order of the lists.
    static std::vector<ReminderPlan> budgeted(const std::vector<std::vector<ReminderPlan>>& plans, int capacity);

private:
    // hour:minute:00 on the calendar day of `day` in the calendar's zone. A time the zone skips
    // fires at the moment of the jump; a repeated time at its first instant.
    static std::optional<Date> reminderDate(Date day, int hour, int minute, const Calendar& calendar);
};

}  // namespace kelvo
