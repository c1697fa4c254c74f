/*
 * Raises real signals in the test process and checks that they come out as Qt signals once the
 * event loop runs, and that SIGTERM has its default action back after the watcher is gone.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include <QSignalSpy>
#include <QTest>

#include "KelvoPlatform/Desktop/TerminationSignals.hpp"

namespace kelvo {
namespace {

TEST(TerminationSignalsTests, EachWatchedSignalArrivesOnTheEventLoopAndTheDefaultsReturnAfterwards) {
    {
        TerminationSignals watched;
        QSignalSpy received(&watched, &TerminationSignals::received);
        // All three are raised before the loop turns, so none may be lost or merged and their
        // order has to hold.
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) ASSERT_EQ(::raise(signalNumber), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 3; }, 2000));
        EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(received.at(1).at(0).toInt(), SIGINT);
        EXPECT_EQ(received.at(2).at(0).toInt(), SIGHUP);
        EXPECT_THROW(TerminationSignals second, std::logic_error) << "one per process";
    }
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace kelvo
