#pragma once

#include <functional>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"

namespace kelvo {

// What the service start sets going, in its order, and the few service calls the shell makes
// elsewhere. Filled by the composition root; an entry left empty does nothing.
struct AppServices {
    std::function<void()> startMenuBar;
    std::function<void()> startClock;
    std::function<void()> startNotifications;
    std::function<void()> startWidgets;
    std::function<void(const CloudSyncMode&)> startSyncStatus;
    // Linux has no remote notifications; the condition is kept, the call does nothing.
    std::function<void()> registerForRemoteNotifications;
    std::function<void(const CloudSyncMode&)> startConflicts;
    std::function<void(const CloudSyncMode&)> startPreferencesSync;
    std::function<void()> startUpdates;

    // Publishes the widget archive before the process ends; calls `done` when finished.
    std::function<void(std::function<void()> done)> flushWidgetsBeforeExit;
    std::function<void()> closePanel;
    std::function<void()> showPanel;
};

}  // namespace kelvo
