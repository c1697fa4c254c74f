#pragma once

#include <functional>

#include "Kelvo/KelvoApp/StartupGate.hpp"

namespace kelvo {

// The gate until the account guard's start-up preparation takes its place: preparing opens the
// store on the next turn of the event loop and is ready then; there is no account to check.
class ImmediateStartupGate : public StartupGate {
    Q_OBJECT

public:
    explicit ImmediateStartupGate(std::function<void()> openStore, QObject* parent = nullptr);

    bool ready() const override { return ready_; }
    void prepare() override;
    void openOffline() override { setReady(); }
    void retryAccountVerificationIfNeeded() override {}
    bool requiresRestart() const override { return false; }

private:
    void setReady();

    std::function<void()> openStore_;
    bool preparing_ = false;
    bool ready_ = false;
};

}  // namespace kelvo
