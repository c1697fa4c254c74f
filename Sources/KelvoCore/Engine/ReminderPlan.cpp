#include "KelvoCore/Engine/ReminderPlan.hpp"

namespace kelvo {

std::string ReminderPlan::id() const {
    // Fire dates come from the calendar and are always finite.
    return "kelvo-event-" + eventID.uuidString() + "-" + std::to_string(fireDate.wholeSecondsSince1970().value_or(0));
}

}  // namespace kelvo
