/*
 * Checks that the gate leaves opening the store to the event loop and announces readiness once,
 * however prepare and openOffline are combined. The counter stands in for opening the store, and
 * the spy counts becameReady.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "Kelvo/KelvoApp/ImmediateStartupGate.hpp"

namespace kelvo {
namespace {

TEST(ImmediateStartupGateTests, PreparingOpensTheStoreOnceOnALaterTurnThenTheGateIsReady) {
    int opened = 0;
    ImmediateStartupGate gate([&] { ++opened; });
    QSignalSpy ready(&gate, &StartupGate::becameReady);
    gate.prepare();
    // A second call before the loop turns must not queue a second opening.
    gate.prepare();
    EXPECT_FALSE(gate.ready());
    QCoreApplication::processEvents();
    EXPECT_TRUE(gate.ready());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ready.count(), 1);
}

TEST(ImmediateStartupGateTests, OpeningOfflineIsReadyAtOnceAndOnlyOnce) {
    int opened = 0;
    ImmediateStartupGate gate([&] { ++opened; });
    QSignalSpy ready(&gate, &StartupGate::becameReady);
    gate.prepare();
    // Ready comes within this call, while the opening queued by prepare is still pending; the next
    // turn runs it without a second signal.
    gate.openOffline();
    EXPECT_TRUE(gate.ready());
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 1) << "the gate never opens twice";
    EXPECT_EQ(opened, 1) << "the preparation still goes on";
    EXPECT_FALSE(gate.requiresRestart());
}

}  // namespace
}  // namespace kelvo
