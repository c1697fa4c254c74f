#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kelvo {

// The registration of Kelvo as a program that starts when the user logs in.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The login-item service the controller talks to; main thread only.
class LoginItemService {
public:
    // Why a change failed, as the user reads it.
    using Failure = std::optional<std::string>;

    virtual ~LoginItemService() = default;

    virtual LoginItemStatus status() const = 0;
    // Completes before it returns.
    virtual Failure registerItem() = 0;
    // Calls `completion` once, now or on a later turn of the event loop.
    virtual void unregisterItem(std::function<void(Failure)> completion) = 0;
    virtual void openSystemSettings() = 0;
};

}  // namespace kelvo
