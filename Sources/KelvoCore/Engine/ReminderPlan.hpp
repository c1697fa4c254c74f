#pragma once

#include <string>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// One notification planned for a day.
struct ReminderPlan {
    UUID eventID;
    // The occurrence announced, as the day's next date gives it.
    Date occurrence;
    Date fireDate;
    // The day's name.
    std::string title;
    // The countdown sentence from the fire date's day to the occurrence's day.
    std::string body;

    // The notification request's identifier: "kelvo-event-", the day's id, "-" and the fire date in
    // whole seconds since 1970.
    std::string id() const;

    bool operator==(const ReminderPlan&) const = default;
};

}  // namespace kelvo
