#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "KelvoPlatform/Notifications/NotificationRequest.hpp"

namespace kelvo {

// The private file (mode 0600) that holds the application's pending and delivered notifications
// and the authorization status. Every read and change takes an exclusive lock on a file beside it,
// so the running application and a timer-started delivery never both take one request.
class NotificationFile {
public:
    struct Pending {
        NotificationRequest request;
        Date fireDate;
    };
    struct Delivered {
        std::string identifier;
        Date fireDate;
    };
    struct State {
        NotificationAuthorizationStatus status = NotificationAuthorizationStatus::notDetermined;
        std::vector<Pending> pending;
        std::vector<Delivered> delivered;
    };

    // The folder is created (0700) when missing.
    explicit NotificationFile(std::filesystem::path file);

    const std::filesystem::path& path() const { return file_; }

    // A file that is missing or cannot be read reads as the empty state.
    State read() const;
    // Runs `change` under the lock on the state as stored; writes it back when `change` returns
    // true. Throws NotificationCenterError when the write fails.
    void update(const std::function<bool(State&)>& change) const;

private:
    State readUnlocked() const;

    std::filesystem::path file_;
};

}  // namespace kelvo
