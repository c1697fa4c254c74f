#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KelvoPlatform/Notifications/NotificationRequest.hpp"

namespace kelvo {

// A refusal of the notification centre; `what()` is the sentence the user reads.
class NotificationCenterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers the centre about the application's own notifications. Called on the main thread.
class NotificationCenterDelegate {
public:
    virtual ~NotificationCenterDelegate() = default;

    // A notification fell due while the application is in front; the completion says how to show it.
    virtual void willPresent(const NotificationRequest& request,
                             std::function<void(NotificationPresentation)> completion) = 0;
    // The user clicked the notification.
    virtual void didReceive(const NotificationRequest& request, std::function<void()> completion) = 0;
};

// The application's pending and delivered notifications. Main thread only.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    virtual NotificationAuthorizationStatus authorizationStatus() = 0;
    // True when granted; throws NotificationCenterError when it cannot be asked.
    virtual bool requestAuthorization() = 0;

    virtual std::vector<NotificationRequest> pendingRequests() = 0;
    // Replaces a pending request of the same identifier. Throws NotificationCenterError.
    virtual void add(const NotificationRequest& request) = 0;
    virtual void removePendingRequests(const std::vector<std::string>& identifiers) = 0;
    // Withdraws `identifiers`, then adds `requests` in order, as one change where the centre can.
    // The first refused addition ends it, with what came before kept. Throws NotificationCenterError.
    virtual void changePendingRequests(const std::vector<std::string>& identifiers,
                                       const std::vector<NotificationRequest>& requests) {
        if (!identifiers.empty()) removePendingRequests(identifiers);
        for (const NotificationRequest& request : requests) add(request);
    }
    virtual void removeAllPendingRequests() = 0;
    virtual void removeAllDeliveredNotifications() = 0;

    // Not owned; null detaches.
    virtual void setDelegate(NotificationCenterDelegate* delegate) = 0;
};

}  // namespace kelvo
