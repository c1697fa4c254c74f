/*
 * Checks how a request to quit is answered: cancelled in favour of the tray, delayed until a flush
 * is done, or carried out at once. The reply depends on the source of the request, the stored
 * setting, the termination flags, the tray item, the gate and whether the services have started.
 * Tests bring the harness into a state, ask the delegate, and then compare the reply with the
 * logged effects, so the log has to be empty before the request.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ShellHarness.hpp"

namespace kelvo {
namespace {

using Reply = AppTermination::Reply;
using testing::ShellHarness;

// One row of the decision table. The reply and the effects are checked together, since a right
// answer with a missing flush or quit would still be wrong.
struct QuitCase {
    const char* name;
    // May be empty, in which case the harness stays as the launch left it.
    std::function<void(ShellHarness&)> arrange;
    bool started;  // the services have started
    QuitSource source;
    Reply reply;
    std::vector<std::string> effects;
};

TEST(AppDelegateQuitTests, TheQuitDecisionFollowsItsTable) {
    const std::vector<QuitCase> cases{
        {"default setting keeps Kelvo in the tray", {}, true, QuitSource::application, Reply::cancel, {}},
        {"a stored text, even \"no\", counts as on",
         [](ShellHarness& h) { h.defaults.set("keepInMenuBarOnQuit", std::string("no")); }, true, QuitSource::application,
         Reply::cancel, {}},
        {"a stored Boolean false quits after the flush",
         [](ShellHarness& h) { h.defaults.set("keepInMenuBarOnQuit", false); }, true, QuitSource::application,
         Reply::terminateLater, {"flush", "quit"}},
        {"the panel's quit sets its flag first",
         [](ShellHarness& h) { h.termination.explicitQuitRequested = true; }, true, QuitSource::application,
         Reply::terminateLater, {"flush", "quit"}},
        {"an update installing", [](ShellHarness& h) { h.termination.installingUpdate = true; }, true,
         QuitSource::application, Reply::terminateLater, {"flush", "quit"}},
        {"an update waiting for the quit", [](ShellHarness& h) { h.termination.updateOnQuitPending = true; }, true,
         QuitSource::application, Reply::terminateLater, {"flush", "quit"}},
        {"a recovered store waiting for the next start, even with keepInMenuBarOnQuit on",
         [](ShellHarness& h) {
             // Keeping the application in the tray is asked for explicitly here, and the pending
             // recovery still wins.
             h.defaults.set("keepInMenuBarOnQuit", true);
             h.termination.recoveryPending = true;
         },
         true, QuitSource::application, Reply::terminateLater, {"flush", "quit"}},
        {"SIGTERM", {}, true, QuitSource::terminationSignal, Reply::terminateLater, {"flush", "quit"}},
        {"the computer shutting down", {}, true, QuitSource::shutdown, Reply::terminateLater, {"flush", "quit"}},
        {"the session ending", {}, true, QuitSource::sessionEnd, Reply::terminateLater, {"flush", "quit"}},
        {"without a tray item there is nothing to return to", [](ShellHarness& h) { h.tray.shown = false; }, true,
         QuitSource::application, Reply::terminateLater, {"flush", "quit"}},
        {"ready but services not started yet", {}, false, QuitSource::application, Reply::terminateLater, {"flush", "quit"}},
        {"restart due quits at once without the flush", [](ShellHarness& h) { h.gate.restartDue = true; }, true,
         QuitSource::application, Reply::terminateNow, {"quit"}},
    };
    for (const QuitCase& quitCase : cases) {
        SCOPED_TRACE(quitCase.name);
        ShellHarness harness;
        // A full launch starts the services; opening the gate alone leaves the delegate ready
        // without them, which is the state of one row.
        if (quitCase.started) harness.launchAndStart();
        else harness.gate.becomeReady();
        // Applied after the launch, so the decision has to read settings and flags at the time of
        // the request.
        if (quitCase.arrange) quitCase.arrange(harness);

        EXPECT_EQ(harness.delegate().requestQuit(quitCase.source), quitCase.reply);
        // The harness's flush finishes at once by default, so both "flush" and "quit" are already
        // logged when a delayed reply is returned.
        EXPECT_EQ(harness.log, quitCase.effects);
        // Returning to the tray is what turns the tray-only setting on; a quit leaves it off.
        EXPECT_EQ(harness.defaults.boolean("menuBarOnly"), quitCase.reply == Reply::cancel);
    }
}

TEST(AppDelegateQuitTests, BeforeTheGateIsReadyEvenTheDefaultQuitsAtOnceWithoutFlush) {
    ShellHarness harness;
    harness.delegate().applicationDidFinishLaunching();
    harness.log.clear();
    // The stored setting is untouched and would keep a started application in the tray, but before
    // the gate is ready that choice is not offered.
    EXPECT_EQ(harness.delegate().requestQuit(QuitSource::application), Reply::terminateNow);
    EXPECT_EQ(harness.log, (std::vector<std::string>{"quit"}));
}

TEST(AppDelegateQuitTests, WithoutAWidgetGroupAQuitDoesNotWaitForTheFlush) {
    ShellHarness harness(testing::bundleWithWidgetGroup(false));
    harness.launchAndStart();
    harness.defaults.set("keepInMenuBarOnQuit", false);
    // With a widget group the same setting gives a delayed reply and a flush; without one the quit
    // follows directly.
    EXPECT_EQ(harness.delegate().requestQuit(QuitSource::application), Reply::terminateNow);
    EXPECT_EQ(harness.log, (std::vector<std::string>{"quit"}));
}

TEST(AppDelegateQuitTests, AFlushThatNeverReturnsStillQuitsAfterTheLimitAndOnlyOnce) {
    ShellHarness harness;
    harness.launchAndStart();
    // The flush starts but never reports back, which leaves the time limit as the way to the quit.
    harness.flushFinishes = false;
    harness.defaults.set("keepInMenuBarOnQuit", false);

    EXPECT_EQ(harness.delegate().requestQuit(QuitSource::application), Reply::terminateLater);
    // A second source while waiting starts no second flush.
    harness.delegate().requestQuit(QuitSource::terminationSignal);
    EXPECT_EQ(harness.log, (std::vector<std::string>{"flush"}));

    // Waits past the limit with 2 s to spare, and returns as soon as a second entry is logged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.log.size() == 2; }, AppDelegate::flushLimitMilliseconds + 2000));
    EXPECT_EQ(harness.log, (std::vector<std::string>{"flush", "quit"}));
}

TEST(AppDelegateQuitTests, TheTerminatorSeamTakesTheSameDecision) {
    ShellHarness harness;
    harness.launchAndStart();
    // Uses the delegate through its interface, where the log shows which decision was taken.
    ApplicationTerminator& terminator = harness.delegate();
    terminator.requestTermination();
    EXPECT_TRUE(harness.log.empty()) << "returned to the tray";

    // The same delegate is asked again, so an earlier return to the tray must not block a later
    // quit.
    harness.gate.restartDue = true;
    terminator.requestTermination();
    EXPECT_EQ(harness.log, (std::vector<std::string>{"quit"}));
}

}  // namespace
}  // namespace kelvo
