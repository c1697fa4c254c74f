#pragma once

#include <vector>

#include "KelvoCore/Engine/ReminderPlan.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo::testing {

// The planner as first written, occurrence by occurrence through the day's next date and the
// calendar: slow, but plainly what a reminder plan means. The planner must give the same plans.
std::vector<ReminderPlan> referenceReminderPlans(const Event& event, Date now, const TimeZone& timeZone, int limit);

}  // namespace kelvo::testing
