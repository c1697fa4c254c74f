/*
 * Imitates a notification centre in memory, with public fields that set its answers and record the
 * calls made. Nothing falls due here: a request stays in `pending` until a call or the test itself
 * takes it out.
 */
#include "KelvoPlatform/Notifications/FakeNotificationCenter.hpp"

#include <algorithm>

namespace kelvo {

bool FakeNotificationCenter::requestAuthorization() {
    ++authorizationRequests;
    if (authorizationError) throw NotificationCenterError(*authorizationError);
    // A refusal leaves `status` as it was; it is not set to a denied value.
    if (grants) status = NotificationAuthorizationStatus::authorized;
    return grants;
}

void FakeNotificationCenter::add(const NotificationRequest& request) {
    ++additions;
    // The counter has already moved, so with failingAddition at 2 the second call throws, its
    // request is not stored, and the third call succeeds.
    if (failingAddition == additions) throw NotificationCenterError("refused");
    const auto same = std::find_if(pending.begin(), pending.end(),
                                   [&](const NotificationRequest& held) { return held.identifier == request.identifier; });
    // A request with a known identifier replaces the old one in its place, so pendingIdentifiers()
    // keeps its order.
    if (same != pending.end()) {
        *same = request;
    } else {
        pending.push_back(request);
    }
}

void FakeNotificationCenter::removePendingRequests(const std::vector<std::string>& identifiers) {
    // Recorded even when no pending request matches.
    removals.push_back(identifiers);
    std::erase_if(pending, [&](const NotificationRequest& held) {
        return std::find(identifiers.begin(), identifiers.end(), held.identifier) != identifiers.end();
    });
}

void FakeNotificationCenter::removeAllPendingRequests() {
    ++removeAllPendingCalls;
    pending.clear();
}

void FakeNotificationCenter::removeAllDeliveredNotifications() {
    ++removeAllDeliveredCalls;
    deliveredCount = 0;
}

std::vector<std::string> FakeNotificationCenter::pendingIdentifiers() const {
    std::vector<std::string> identifiers;
    for (const NotificationRequest& request : pending) identifiers.push_back(request.identifier);
    return identifiers;
}

}  // namespace kelvo
