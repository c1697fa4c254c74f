#pragma once

#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/AppBootstrap.hpp"

namespace kelvo {

// The start-up gate of the running application: the account guard's preparation behind
// AppBootstrap, which opens the store only once the account and its folder are settled.
class AccountStartupGate : public StartupGate {
    Q_OBJECT

public:
    AccountStartupGate(AppBootstrap& bootstrap, AccountGuard& guard, QObject* parent = nullptr);

    bool ready() const override { return bootstrap_.ready(); }
    void prepare() override { bootstrap_.prepare(); }
    void openOffline() override;
    void retryAccountVerificationIfNeeded() override { guard_.retryAccountVerificationIfNeeded(); }
    bool requiresRestart() const override { return guard_.requiresRestart(); }

private:
    AppBootstrap& bootstrap_;
    AccountGuard& guard_;
};

}  // namespace kelvo
