/*
 * Checks how LoginItemController turns requests and service answers into isOn, isUpdating and
 * lastError. A scripted service, driven through a Script the test keeps, stands in for the system
 * in the first tests; the last two use the simulated service. Registration answers at once, while
 * unregistration stays pending until its completion runs, and requests made in between are
 * dropped.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "Kelvo/Services/Shell/LoginItemController.hpp"
#include "Kelvo/Services/Shell/PreviewLoginItemService.hpp"

namespace kelvo {
namespace {

// A service whose status the test sets, whose changes can fail, and whose unregistration waits
// until the test completes it.
class ScriptedLoginItemService : public LoginItemService {
public:
    // Kept outside the service, because the controller takes ownership of the service and the test
    // still has to set answers and read counts afterwards.
    struct Script {
        LoginItemStatus status = LoginItemStatus::notRegistered;
        // What registerItem leaves as the status, also when failure is set, so a test of a failure
        // has to set both.
        LoginItemStatus afterChange = LoginItemStatus::enabled;
        // Empty means success.
        Failure failure;
        int registrations = 0;
        int unregistrations = 0;
        // The completion of the latest unregistration. A test may call it only after
        // unregisterItem has run, as an empty std::function throws.
        std::function<void(Failure)> pendingUnregistration;
        int settingsOpened = 0;
    };

    explicit ScriptedLoginItemService(Script& script) : script_(script) {}

    LoginItemStatus status() const override { return script_.status; }
    Failure registerItem() override {
        ++script_.registrations;
        script_.status = script_.afterChange;
        return script_.failure;
    }
    // Neither calls the completion nor touches the status. The test does both, status first, which
    // gives it a span in which the change is pending.
    void unregisterItem(std::function<void(Failure)> completion) override {
        ++script_.unregistrations;
        script_.pendingUnregistration = std::move(completion);
    }
    void openSystemSettings() override { ++script_.settingsOpened; }

private:
    Script& script_;
};

// script is declared before controller and so destroyed after it, because the service inside the
// controller refers to it.
struct ControllerHarness {
    explicit ControllerHarness(LoginItemStatus initial) {
        // Set before the controller is built, so that the controller starts from this status
        // without a refresh.
        script.status = initial;
        controller = std::make_unique<LoginItemController>(std::make_unique<ScriptedLoginItemService>(script), false);
    }
    ScriptedLoginItemService::Script script;
    std::unique_ptr<LoginItemController> controller;
};

// An item waiting for approval counts as on, just like an enabled one.
TEST(LoginItemControllerTests, WhatCountsAsOn) {
    for (const auto& [status, on] : std::vector<std::pair<LoginItemStatus, bool>>{
             {LoginItemStatus::notRegistered, false},
             {LoginItemStatus::enabled, true},
             {LoginItemStatus::requiresApproval, true},
             {LoginItemStatus::notFound, false}}) {
        ControllerHarness harness(status);
        EXPECT_EQ(harness.controller->isOn(), on) << static_cast<int>(status);
    }
}

// Since requiresApproval already counts as on, asking for on must not register again.
TEST(LoginItemControllerTests, ARequestForTheStateAlreadyHeldChangesNothing) {
    ControllerHarness harness(LoginItemStatus::requiresApproval);
    harness.controller->setEnabled(true);
    EXPECT_EQ(harness.script.registrations, 0);
    harness.controller->openSystemSettings();
    EXPECT_EQ(harness.script.settingsOpened, 1);
}

TEST(LoginItemControllerTests, AFailedRegistrationKeepsThePrefixedMessageAndPublishesTheStatusRead) {
    ControllerHarness harness(LoginItemStatus::notFound);
    // Without this the failing registration would still leave the status at enabled, the default
    // of afterChange.
    harness.script.afterChange = LoginItemStatus::notFound;
    harness.script.failure = "找不到程序。";
    harness.controller->setEnabled(true);
    EXPECT_EQ(harness.script.registrations, 1);
    // The message is a fixed prefix followed by the service's own text.
    EXPECT_EQ(harness.controller->lastError(), QStringLiteral("未能更改开机自启动：找不到程序。"));
    EXPECT_EQ(harness.controller->status(), LoginItemStatus::notFound);
    EXPECT_FALSE(harness.controller->isUpdating());

    harness.controller->refresh();
    EXPECT_TRUE(harness.controller->lastError()) << "an unchanged status keeps the message";
    // Changes the service behind the controller's back; refresh is what notices it.
    harness.script.status = LoginItemStatus::notRegistered;
    harness.controller->refresh();
    EXPECT_EQ(harness.controller->lastError(), std::nullopt) << "a changed status clears it";
}

TEST(LoginItemControllerTests, ASecondRequestDuringAPendingUnregistrationIsDropped) {
    ControllerHarness harness(LoginItemStatus::enabled);
    harness.controller->setEnabled(true);  // held already: nothing
    harness.controller->setEnabled(false);
    EXPECT_TRUE(harness.controller->isUpdating());
    // Both directions are dropped while the unregistration is pending, the repeated request as
    // well as the opposite one.
    harness.controller->setEnabled(false);
    harness.controller->setEnabled(true);
    EXPECT_EQ(harness.script.unregistrations, 1);
    EXPECT_EQ(harness.script.registrations, 0);

    // Has to precede the completion, as the controller takes the new status from the service when
    // that runs. isOn being false afterwards also shows that the dropped request for on was not
    // made up for there, since a registration would have set enabled.
    harness.script.status = LoginItemStatus::notRegistered;
    harness.script.pendingUnregistration(std::nullopt);
    EXPECT_FALSE(harness.controller->isUpdating());
    EXPECT_FALSE(harness.controller->isOn());
    EXPECT_EQ(harness.controller->lastError(), std::nullopt);
}

TEST(LoginItemControllerTests, TheSimulatedServiceStartsOffAndTurnsOnAndOffWithoutFailing) {
    LoginItemController controller(std::make_unique<PreviewLoginItemService>(), true);
    EXPECT_TRUE(controller.isSimulated());
    EXPECT_FALSE(controller.isOn());
    controller.setEnabled(true);
    EXPECT_TRUE(controller.isOn());

    QSignalSpy changed(&controller, &LoginItemController::changed);
    controller.setEnabled(false);
    EXPECT_TRUE(controller.isUpdating()) << "the unregistration completes on a later turn";
    // wait runs the event loop and returns true only for a signal sent while it waits, so a signal
    // sent within setEnabled does not satisfy it. The 1000 ms are an upper limit.
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_FALSE(controller.isUpdating());
    EXPECT_FALSE(controller.isOn());
    EXPECT_EQ(controller.lastError(), std::nullopt);
}

// No flag is passed here: shared() has to pick the simulated service by itself. The object is
// shared by the whole process, so a test that turned it on would break the second check.
TEST(LoginItemControllerTests, ATestRunUsesTheSimulatedService) {
    EXPECT_TRUE(LoginItemController::shared().isSimulated());
    EXPECT_FALSE(LoginItemController::shared().isOn());
}

}  // namespace
}  // namespace kelvo
