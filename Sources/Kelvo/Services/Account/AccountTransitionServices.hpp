#pragma once

#include <functional>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"

namespace kelvo {

// What an account transition stops and starts besides the guard itself: the preference sync, the
// conflict collection, the sync status and the reminders. The application fills these in; an empty
// one is skipped.
struct AccountTransitionServices {
    std::function<void()> stopPreferencesSync;
    std::function<void()> stopConflictCenter;
    std::function<void()> stopSyncStatus;
    std::function<void(const CloudSyncMode&)> startPreferencesSync;
    std::function<void(const CloudSyncMode&)> startConflictCenter;
    std::function<void(const CloudSyncMode&)> startSyncStatus;
    // The mode the store owner opened the store with.
    std::function<CloudSyncMode()> storeSyncMode;
    std::function<void()> rescheduleReminders;
    // No more scheduling, and every pending and delivered reminder removed.
    std::function<void()> suspendRemindersForAccountTransition;
};

}  // namespace kelvo
