/*
 * Decides whether a version may be offered, from a single deferred version and its end time in the
 * user defaults.
 */
#include "Kelvo/Services/Updates/UpdateReminderPolicy.hpp"

namespace kelvo {

bool UpdateReminderPolicy::shouldRemind(const std::string& version, double now, bool userInitiated) const {
    if (userInitiated) return true;
    const std::optional<std::string> deferred = defaults_.string(deferredVersionKey);
    if (!deferred || *deferred != version) return true;
    // A version dismissed at 1000 is held back until 87400, and offered again from that second on.
    return now >= defaults_.number(deferredUntilKey);
}

void UpdateReminderPolicy::deferReminder(const std::string& version, double now) const {
    defaults_.set(deferredVersionKey, version);
    defaults_.set(deferredUntilKey, now + deferral);
}

}  // namespace kelvo
