#pragma once

#include <functional>

#include "KelvoPlatform/Updates/StandardUserDriver.hpp"

namespace kelvo {

// The standard driver, asking the update controller before an offer is shown: an offer it holds
// back reaches the updater as a dismissal at once, and an offer on screen can be withdrawn the
// same way. The hooks are set once, by the controller, before the first offer.
class UpdateUserDriver : public StandardUserDriver {
    Q_OBJECT

public:
    using PreparePresentation = std::function<bool(const UpdateItem&, const UpdateState&)>;
    using DeferredPresentation = std::function<void(const UpdateItem&)>;

    explicit UpdateUserDriver(StandardUserDriverDelegate* delegate, QObject* parent = nullptr);

    void setHooks(PreparePresentation prepare, DeferredPresentation deferred, std::function<void()> positionWindows);

    // Whether an offer waits for the user's answer.
    bool hasSuspendChoice() const { return static_cast<bool>(suspendChoice_); }
    // Withdraws that offer as a deferral.
    void suspendChoice();

    void showUpdateFound(const UpdateItem& item, const UpdateState& state, ChoiceReply reply) override;
    void dismissUpdateInstallation() override;

private:
    PreparePresentation preparePresentation_;
    DeferredPresentation deferredPresentation_;
    std::function<void()> positionWindows_;
    std::function<void()> suspendChoice_;
};

}  // namespace kelvo
