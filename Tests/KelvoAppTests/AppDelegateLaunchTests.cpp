/*
 * Follows the application delegate from launch until its services run, and then through changes of
 * tray and settings. Launching registers defaults and prepares the gate; once the gate is ready,
 * preservation, reconciliation and the services run in that order, spread over turns of the event
 * loop. The harness's fakes write each step to a shared log, which tests clear between phases to
 * isolate what one phase did. Because much of the work is queued, a test has to process events
 * before it looks for deferred effects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QWidget>

#include "ShellHarness.hpp"

namespace kelvo {
namespace {

using testing::ShellHarness;
using Log = std::vector<std::string>;

// Log entries are compared with these texts literally, and the position here is the required
// starting order. The list also serves to tell services from other entries when turns are counted,
// so a new service belongs here at its place in the start.
const Log servicesInOrder{"menu bar", "clock", "notifications", "widgets", "sync status local", "conflicts local",
                          "preferences local", "updates"};

TEST(AppDelegateLaunchTests, ServicesStartOnceInOrderOnATurnAfterTheGateOpens) {
    ShellHarness harness;
    // Two entries make two preservation steps, logged as "preserve 0" and "preserve 1".
    harness.store.preservationFailures = {"", ""};
    harness.delegate().applicationDidFinishLaunching();
    EXPECT_EQ(harness.gate.prepareCalls, 1);
    EXPECT_EQ(harness.log, (Log{"register defaults"}));
    harness.log.clear();

    harness.gate.becomeReady();
    EXPECT_TRUE(harness.log.empty()) << "not inside the turn in which the gate opened";
    harness.finishStart();
    Log expected{"preserve 0", "preserve 1", "reconcile"};
    expected.insert(expected.end(), servicesInOrder.begin(), servicesInOrder.end());
    EXPECT_EQ(harness.log, expected);
    EXPECT_TRUE(harness.delegate().servicesStarted());

    harness.log.clear();
    // Repeats the signal by hand, as a gate that reports readiness twice would, to show that the
    // start does not run again.
    emit harness.gate.becameReady();
    QCoreApplication::processEvents();
    EXPECT_TRUE(harness.log.empty());
}

TEST(AppDelegateLaunchTests, AReconciliationInPartsRunsOnePartPerTurnUntilItIsDoneBeforeTheServices) {
    ShellHarness harness;
    harness.store.reconcileParts = 3;
    harness.delegate().applicationDidFinishLaunching();
    harness.gate.becomeReady();
    std::vector<Log> turns;
    // The bound of 100 turns makes a start that never finishes fail at the assertion below instead
    // of hanging the test.
    while (!harness.delegate().startHasFinished() && turns.size() < 100) {
        harness.log.clear();
        QCoreApplication::processEvents();
        turns.push_back(harness.log);
    }
    ASSERT_TRUE(harness.delegate().startHasFinished());
    // Compares entire turns: a turn with two parts, or with a part and some other entry, equals no
    // Log{"reconcile"} and would bring the count below 3.
    EXPECT_EQ(std::count(turns.begin(), turns.end(), Log{"reconcile"}), 3) << "each part in a turn of its own";
    const auto firstService = std::find_if(turns.begin(), turns.end(), [](const Log& turn) {
        return std::find(turn.begin(), turn.end(), "menu bar") != turn.end();
    });
    ASSERT_NE(firstService, turns.end());
    // The range begins with the turn that started the menu bar, the first service, so a part of
    // the reconciliation in a turn of its own from there on would be counted.
    EXPECT_EQ(std::count(firstService, turns.end(), Log{"reconcile"}), 0) << "the services start after the last part";
}

TEST(AppDelegateLaunchTests, TheStartRunsAStepPerTurnSoInputWaitingMeanwhileIsAnsweredBetweenTheServices) {
    ShellHarness harness;
    harness.store.preservationFailures = {"", ""};
    harness.delegate().applicationDidFinishLaunching();
    harness.gate.becomeReady();
    std::vector<Log> turns;
    while (!harness.delegate().startHasFinished() && turns.size() < 100) {
        harness.log.clear();
        // Input that arrives while the start runs.
        QMetaObject::invokeMethod(&harness.router, [&harness] { harness.log.push_back("input"); }, Qt::QueuedConnection);
        // The input was queued before this turn and has to be answered within it, however much of
        // the start is still to come.
        QCoreApplication::processEvents();
        turns.push_back(harness.log);
    }
    ASSERT_TRUE(harness.delegate().startHasFinished());
    for (const Log& turn : turns) {
        const auto services = std::count_if(turn.begin(), turn.end(), [](const std::string& entry) {
            return std::find(servicesInOrder.begin(), servicesInOrder.end(), entry) != servicesInOrder.end();
        });
        // Zero is allowed because maintenance takes turns of its own before the services. The
        // pointer difference is the turn's index in the vector.
        EXPECT_LE(services, 1) << "turn " << &turn - turns.data() << " started " << services << " services";
        EXPECT_EQ(std::count(turn.begin(), turn.end(), "input"), 1) << "turn " << &turn - turns.data();
    }
}

// Here readiness comes before the launch, so the delegate cannot rely on a later signal alone and
// has to notice a gate that is already open.
TEST(AppDelegateLaunchTests, AGateReadyBeforeLaunchStillStartsTheServices) {
    ShellHarness harness;
    harness.gate.becomeReady();
    harness.delegate().applicationDidFinishLaunching();
    QCoreApplication::processEvents();
    EXPECT_TRUE(harness.delegate().servicesStarted());
}

TEST(AppDelegateLaunchTests, AFailedDayIsSkippedTheRestOfTheMaintenanceRunsAndTheFirstErrorIsShown) {
    ShellHarness harness;
    // The steps at index 1 and 3 fail, and so does the reconciliation after them. The message of
    // index 1 stays in the router; the later two do not replace it.
    harness.store.preservationFailures = {"", "图片超过大小上限。", "", "第二个错误。"};
    harness.store.reconcileFailure = "整理失败。";
    harness.launchAndStart();
    // launchAndStart clears the log; the start's record is in the router and the services.
    EXPECT_EQ(harness.router.error(), QStringLiteral("图片超过大小上限。"));
    EXPECT_TRUE(harness.delegate().servicesStarted());

    // A second harness started step by step, because the order of the maintenance can be read only
    // while the log is still there.
    ShellHarness again;
    again.store.preservationFailures = {"坏图片。", ""};
    again.delegate().applicationDidFinishLaunching();
    again.gate.becomeReady();
    // Drops what the launch itself logged, so the comparison below begins with the first
    // preservation step.
    again.log.clear();
    again.finishStart();
    Log expected{"preserve 0", "preserve 1", "reconcile"};
    expected.insert(expected.end(), servicesInOrder.begin(), servicesInOrder.end());
    EXPECT_EQ(again.log, expected) << "the other days, the reconciliation and every service still run";
    EXPECT_EQ(again.router.error(), QStringLiteral("坏图片。"));
}

TEST(AppDelegateLaunchTests, RemoteNotificationsAreRegisteredOnlyForCloudSyncWithTheBooleanSet) {
    struct Case {
        bool cloud;
        bool flag;
        bool registers;
    };
    // Both conditions have to hold: cloud with the flag registers once, while either one alone
    // registers nothing. A trace of "10" means cloud sync without the flag.
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.cloud) + std::to_string(c.flag));
        ShellHarness harness(testing::bundleWithWidgetGroup(false, c.flag));
        if (c.cloud) harness.store.mode = CloudSyncMode::privateDatabase("iCloud.com.kelvo.test");
        harness.delegate().applicationDidFinishLaunching();
        harness.gate.becomeReady();
        harness.finishStart();
        EXPECT_EQ(std::count(harness.log.begin(), harness.log.end(), "remote notifications"), c.registers ? 1 : 0);
    }
}

TEST(AppDelegateLaunchTests, TheTrayOnlySettingDrivesThePolicyOnlyWhenItChanges) {
    ShellHarness harness;
    harness.defaults.set("menuBarOnly", true);
    harness.delegate().applicationDidFinishLaunching();
    EXPECT_EQ(harness.policy.current(), ActivationPolicy::Kind::accessory);

    // Someone else sets the policy; an unrelated change of the settings leaves it alone.
    harness.policy.set(ActivationPolicy::Kind::regular);
    harness.defaults.set("themeId", std::string("ink"));
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.policy.current(), ActivationPolicy::Kind::regular);

    harness.defaults.set("menuBarOnly", false);
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.policy.current(), ActivationPolicy::Kind::regular);
    // The setting goes from false to true, a real change, so the policy follows it again.
    harness.defaults.set("menuBarOnly", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.policy.current(), ActivationPolicy::Kind::accessory);
}

TEST(AppDelegateLaunchTests, TheWindowComesBackWheneverNoTrayCouldShowTheItem) {
    struct Case {
        const char* name;
        bool trayOnly;
        // Three states: a tray is present, a tray is absent, or no value while that is still
        // unknown. The unknown state leaves the window hidden until an answer arrives.
        std::optional<bool> trayAtLaunch;
        // Applied after the launch's turns.
        std::function<void(testing::ShellHarness&)> later;
        // The expected visibility at the end, after the later change if there is one.
        bool shown;
    };
    // Builds the later step from the wanted tray state, capturing it by value so the returned
    // function can be kept in the table.
    const auto trayTo = [](std::optional<bool> present) {
        return [present](testing::ShellHarness& h) { h.tray.setTray(present); };
    };
    const std::vector<Case> cases{
        {"tray-only on a desktop without a tray", true, false, nullptr, true},
        {"tray-only with a tray", true, true, nullptr, false},
        {"tray-only while the tray is not known yet", true, std::nullopt, nullptr, false},
        {"the tray turns out to be missing", true, std::nullopt, trayTo(false), true},
        {"the tray goes away later", true, true, trayTo(false), true},
        {"the tray comes back", true, false, trayTo(true), true},
        {"hidden by the launch argument alone: a second launch is the way back", false, false, nullptr, false},
        {"tray-only turned on without a tray",
         false,
         false,
         [](testing::ShellHarness& h) { h.defaults.set("menuBarOnly", true); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ShellHarness harness;
        QWidget window;
        // The window is never shown by the test, so finding it visible at the end means that the
        // delegate brought it back.
        harness.windows.setMainWindow(&window);
        harness.defaults.set("menuBarOnly", c.trayOnly);
        harness.tray.tray = c.trayAtLaunch;
        harness.delegate().applicationDidFinishLaunching();
        QCoreApplication::processEvents();
        if (c.later) {
            c.later(harness);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(window.isVisible(), c.shown);
        // Showing the window also clears the setting. Tray-only with a tray stays hidden and keeps
        // true; once the window is back the value is false, even if the tray returns later or the
        // setting was turned on after the launch.
        EXPECT_EQ(harness.defaults.boolean("menuBarOnly"), !c.shown && c.trayOnly);
        if (c.shown) {
            EXPECT_EQ(harness.policy.current(), ActivationPolicy::Kind::regular);
        }
    }
}

TEST(AppDelegateLaunchTests, ReopeningShowsTheMainWindowAndBecomingActiveRetriesTheAccountCheckLater) {
    ShellHarness harness;
    harness.defaults.set("menuBarOnly", true);
    harness.delegate().applicationDidFinishLaunching();
    harness.delegate().reopen();
    // No events are processed after reopening, so setting and policy have to change within the
    // call itself.
    EXPECT_FALSE(harness.defaults.boolean("menuBarOnly"));
    EXPECT_EQ(harness.policy.current(), ActivationPolicy::Kind::regular);

    harness.delegate().didBecomeActive();
    // The retry is put off to a later turn: none has happened when the call returns, and exactly
    // one has after the events are processed.
    EXPECT_EQ(harness.gate.retries, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.gate.retries, 1);
}

TEST(AppDelegateLaunchTests, TheSettingsOpenerShowsTheMainWindowWithTheSettings) {
    ShellHarness harness;
    harness.defaults.set("menuBarOnly", true);
    harness.delegate().applicationDidFinishLaunching();
    ASSERT_TRUE(harness.router.openPreferences());
    // The first pair of parentheses fetches the stored opener, the second calls it; the assertion
    // above guards against calling an empty one.
    harness.router.openPreferences()();
    EXPECT_TRUE(harness.router.showingSettings());
    EXPECT_FALSE(harness.defaults.boolean("menuBarOnly"));
}

}  // namespace
}  // namespace kelvo
