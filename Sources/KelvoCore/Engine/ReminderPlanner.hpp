#pragma once

#include <vector>

#include "KelvoCore/Engine/ReminderPlan.hpp"
#include "KelvoCore/Model/Event.hpp"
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
    // reminders have already passed. A reminder time the zone skips fires at the moment of the
    // jump; a repeated one at its first instant.
    static std::vector<ReminderPlan> plans(const Event& event, Date now, const TimeZone& timeZone, int limit);

    // At most `capacity` plans from the per-day lists: every day's first plan before any day's
    // second, each group by fire date; equal fire dates keep the order of the lists.
    static std::vector<ReminderPlan> budgeted(const std::vector<std::vector<ReminderPlan>>& plans, int capacity);

    // The same as `budgeted` over `plans` of every day, in the order of `events`, but planning
    // only the reminders that can still make the cut: each day's first, then, day by day in
    // fire-date order, as many more as the capacity leaves room for.
    static std::vector<ReminderPlan> budgetedPlans(const std::vector<EventReference>& events, Date now,
                                                   const TimeZone& timeZone, int limit, int capacity);
};

}  // namespace kelvo
