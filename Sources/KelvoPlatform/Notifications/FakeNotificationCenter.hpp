#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KelvoPlatform/Notifications/NotificationCenter.hpp"

namespace kelvo {

// A notification centre for tests: requests live in memory and every call is recorded.
class FakeNotificationCenter : public NotificationCenter {
public:
    NotificationAuthorizationStatus status = NotificationAuthorizationStatus::authorized;
    // What requestAuthorization answers, or the error it throws.
    bool grants = true;
    std::optional<std::string> authorizationError;
    // The addition (counted from 1 over the centre's life) that throws "refused".
    std::optional<int> failingAddition;

    std::vector<NotificationRequest> pending;
    int deliveredCount = 0;
    int additions = 0;
    int authorizationRequests = 0;
    // Every removal call's identifiers, in order.
    std::vector<std::vector<std::string>> removals;
    int removeAllPendingCalls = 0;
    int removeAllDeliveredCalls = 0;
    NotificationCenterDelegate* delegate = nullptr;

    NotificationAuthorizationStatus authorizationStatus() override { return status; }
    bool requestAuthorization() override;
    std::vector<NotificationRequest> pendingRequests() override { return pending; }
    void add(const NotificationRequest& request) override;
    void removePendingRequests(const std::vector<std::string>& identifiers) override;
    void removeAllPendingRequests() override;
    void removeAllDeliveredNotifications() override;
    void setDelegate(NotificationCenterDelegate* newDelegate) override { delegate = newDelegate; }

    std::vector<std::string> pendingIdentifiers() const;
};

}  // namespace kelvo
