#pragma once

#include <string>

#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Gentle reminders: a dismissed update is not offered again for a day, unless the user asks.
class UpdateReminderPolicy {
public:
    static constexpr const char* deferredVersionKey = "updateReminderDeferredVersion";
    static constexpr const char* deferredUntilKey = "updateReminderDeferredUntil";
    static constexpr double deferral = 86400;

    // What the application is doing when an update would be offered.
    struct PresentationContext {
        bool appIsActive = false;
        bool regularActivation = false;
        bool mainWindowVisible = false;
        bool mainWindowMiniaturized = false;
        bool mainWindowOnActiveSpace = false;
        bool interactionInProgress = false;

        bool allowsPresentation() const {
            return appIsActive && regularActivation && mainWindowVisible && mainWindowOnActiveSpace &&
                   !mainWindowMiniaturized && !interactionInProgress;
        }
    };

    explicit UpdateReminderPolicy(UserDefaults& defaults) : defaults_(defaults) {}

    // `now` in seconds since 1970.
    bool shouldRemind(const std::string& version, double now, bool userInitiated) const;
    // Only one version is remembered, so a newer one is offered at once.
    void deferReminder(const std::string& version, double now) const;

private:
    UserDefaults& defaults_;
};

}  // namespace kelvo
