#pragma once

#include <filesystem>
#include <string>

#include "KelvoPlatform/Notifications/FreedesktopNotifier.hpp"

namespace kelvo {

// What `Kelvo --deliver-reminder <id>` does when its timer fires: no window, no running instance.
class ReminderDelivery {
public:
    ReminderDelivery() = delete;

    // Under the pending file's lock: shows the request when it is still pending and marks it
    // delivered, so the running application does not show it again. True when it was shown.
    static bool deliver(const std::filesystem::path& file, const FreedesktopNotifier& notifier,
                        const std::string& identifier);
};

}  // namespace kelvo
