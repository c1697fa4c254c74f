#pragma once

#include "KelvoPlatform/Desktop/LoginItemService.hpp"

namespace kelvo {

// The simulated login item of the preview, test runs and other identities: starts off at every
// launch, never fails, never touches the user's autostart folder.
class PreviewLoginItemService : public LoginItemService {
public:
    LoginItemStatus status() const override { return status_; }
    Failure registerItem() override;
    // Completes on a later turn of the event loop, as the system service would.
    void unregisterItem(std::function<void(Failure)> completion) override;
    void openSystemSettings() override {}

private:
    LoginItemStatus status_ = LoginItemStatus::notRegistered;
};

}  // namespace kelvo
